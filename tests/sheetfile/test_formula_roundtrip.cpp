// Text -> bytecode -> text -> bytecode is stable: the writer's text compiles
// to exactly the code it was written from, parenthesis opcodes included, for
// hand-written formulas and for formulas generated from the grammar.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formula_helpers.h"
#include "sheetfile.h"
#include "wk1/functions.h"
#include "wk1/opcodes.h"

using formula_test::compile;
using formula_test::hex;
using formula_test::write;

namespace {

constexpr int32_t kContext = 4303;

// The names cover a range (TOTAL, A1..B2), a single cell (Rate_2, F10) and a name that begins like
// an address (A1X), which must not be read as cell A1 followed by something else.
class RoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(wkslr_define(kContext, "TOTAL", 0, 0, 1, 1), 0);
        ASSERT_EQ(wkslr_define(kContext, "Rate_2", 5, 9, 5, 9), 0);
        ASSERT_EQ(wkslr_define(kContext, "A1X", 10, 10, 12, 20), 0);
    }
    void TearDown() override { wkslr_clear(kContext); }

    // Compiles, writes, compiles again; the two codes must agree and the
    // second text must equal the first (the writer has one text per code).
    void expectStable(const std::string &text, int col, int row) {
        auto first = compile(text, col, row, kContext);
        ASSERT_TRUE(first) << "does not compile: " << text;
        // This text may differ from the input in blanks, letter case or number spelling. Stability
        // is therefore judged on the code and on the text written the second time.
        std::string written = write(*first, col, row, kContext);
        // The cell has to be the same in all four calls, since relative references are stored as
        // offsets from it.
        auto second = compile(written, col, row, kContext);
        ASSERT_TRUE(second) << text << "\n  written as " << written;
        EXPECT_EQ(hex(*second), hex(*first)) << text << "\n  written as " << written;
        EXPECT_EQ(write(*second, col, row, kContext), written) << text;
    }
};

TEST_F(RoundTripTest, HandWrittenFormulas) {
    const char *formulas[] = {
        "1", "-1", "+A1*2", "5.0", "1E3", "100.0", ".5", "1.", "32767", "32768", "32767.0",
        "1E999", "1E-999", "0.1+0.2", "2.5e-3", "007", "99999999999999999999",
        "A1", "$A$1", "a$1", "$A1", "IV8192", "$IV$8192", "A1..B2", "A1.B2", "$A$1..$B$2",
        "B5..A1", "A1..A1", "TOTAL", "total", "rate_2", "A1X", "@SUM(TOTAL,A1X)",
        "(1+2)*3", "((A1))", "2^3^2", "-2^2", "2^-3", "2^-3^2", "2^(-3)", "(-2)^2", "--1",
        "-(1)", "9-(4-2)", "1--2", "#NOT#A1=1#AND#B1", "#NOT#(A1#OR#B1)", "#NOT##NOT#1",
        "1#AND##NOT#2", "(#NOT#1)=2", "1=2=3", "1=(2=3)", "1&\"x\"&A1", "\"\"", "\"a;b,c\"",
        "@PI", "@PI()", "@TRUE+@FALSE", "@SUM()", "@sum(1;2,3)", "@IF(A1>1,\"x\",\"y\")",
        "@TODAY", "@TODAY()+1", "@@(\"B2\")", "@CHOOSE(2,A1,B1,C1)", "@DDB(1,2,3,4)",
        "@ROUND(@AVG(A1..A10)*1.05,2)", "@VLOOKUP(A1,$D$1..$F$20,2)", "@NA", "@ERR",
        "@CELL(\"type\",B2..B2)", "@STRING(@PI^2,3)&\" \"&@UPPER(\"x\")",
        " 1 + 2 * ( 3 - A1 ) ",
    };
    // The cells are C4, A1 and IV8192. The two opposite corners of the sheet give relative offsets
    // their largest positive and negative values: A1 seen from IV8192 is -255 columns and -8191
    // rows.
    for (const char *text : formulas) {
        expectStable(text, 2, 3);
        expectStable(text, 0, 0);
        expectStable(text, 255, 8191);
    }
}

// At the nesting limit the written text must not nest deeper than the
// text it came from, or it would no longer compile.
TEST_F(RoundTripTest, FormulasAtTheNestingLimit) {
    auto nested = [](int depth, const char *open, const std::string &inner) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        return s + inner + std::string(size_t(depth), ')');
    };
    // The limit is 100 levels. @TODAY takes one more level than its text shows, so the formulas
    // that contain it use 99. The signs and powers in the innermost argument need no parentheses,
    // and if the writer added a pair there it would open level 101.
    const std::string formulas[] = {
        nested(100, "(", "1"),
        nested(100, "@ABS(", "-2^-3^2"),
        nested(99, "@SUM(1,", "@TODAY"),
        nested(99, "(", "@TODAY()+@PI()"),
        nested(100, "@IF(#NOT#A1,2,", "TOTAL"),
    };
    for (const std::string &text : formulas) expectStable(text, 7, 9);
}

// Formula text drawn at random from the grammar, with blanks, letter case,
// both range separators and both argument separators varied.
class FormulaGenerator {
public:
    // The same seed gives the same formulas with one standard library. The results of
    // uniform_int_distribution are not fixed by the standard, so another library may draw
    // different ones.
    explicit FormulaGenerator(unsigned seed) : rng_(seed) {}

    std::string formula() { return expression(0); }

private:
    // Yields 0 to n - 1, so n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return pick(100) < percent; }
    std::string blank() { return chance(15) ? (chance(80) ? " " : "\t") : ""; }
    // About a third of the strings are touched, and in those each capital is lowered with even
    // odds, which gives mixed case such as "@sUm".
    std::string cased(const std::string &s) {
        std::string r = s;
        if (chance(30))
            for (char &c : r)
                if (c >= 'A' && c <= 'Z' && chance(50)) c = char(c - 'A' + 'a');
        return r;
    }

    // Generation descends one precedence level per call, from the loosest operators to a primary,
    // and comes back here for parentheses and call arguments. The depth grows on the way and ends
    // the recursion.
    std::string expression(int depth) { return binary(0, depth); }

    // Binary levels loosest first, each with its spellings.
    std::string binary(int level, int depth) {
        // The index is the precedence level. The empty entry holds the place of #NOT#, a prefix
        // operator with its own method, so that the levels after it keep their numbers.
        static const std::vector<std::vector<std::string>> ops = {
            {"#AND#", "#OR#", "&"}, {}, {"=", "<>", "<", ">", "<=", ">="}, {"+", "-"},
            {"*", "/"}};
        if (level == 1) return notLevel(depth);
        // Level 5 lies past the table: operands of * and / are signed powers.
        if (level == 5) return signs(depth, false);
        std::string s = binary(level + 1, depth);
        // An operator appears at a level with a chance of 1/3 * 2/3 = 2/9, and then once or twice.
        // Past depth 3 there are none, which keeps the text short.
        int more = depth > 3 ? 0 : pick(3) == 0 ? pick(3) : 0;
        for (int i = 0; i < more; ++i)
            s += blank() + cased(ops[level][pick(int(ops[level].size()))]) + blank() +
                 binary(level + 1, depth + 1);
        return s;
    }

    // Sits between the logical operators and the comparisons, so #NOT# can precede a whole
    // comparison but never follows "=" directly; there the grammar needs parentheses.
    std::string notLevel(int depth) {
        std::string s;
        while (chance(8)) s += cased("#NOT#") + blank();
        return s + binary(2, depth);
    }

    // With primaryOnly set it produces an exponent, where a sign applies to the next primary and
    // not to a further power.
    std::string signs(int depth, bool primaryOnly) {
        std::string s;
        while (chance(15)) s += (chance(60) ? "-" : "+") + blank();
        return s + (primaryOnly ? primary(depth) : power(depth));
    }

    // The loop builds chains such as 2^3^2 without parentheses; the depth limit stops exponents
    // from nesting calls without end.
    std::string power(int depth) {
        std::string s = primary(depth);
        while (depth < 4 && chance(12)) s += blank() + "^" + blank() + signs(depth + 1, true);
        return s;
    }

    std::string primary(int depth) {
        // Kinds 0 to 4 hold no subexpression, so choosing among just those past depth 4 makes the
        // recursion end. Above that, parentheses have one chance in eight and calls two.
        int kind = depth > 4 ? pick(5) : pick(8);
        switch (kind) {
            case 0: return number();
            case 1: return string();
            case 2: return reference();
            case 3: return range();
            case 4: return nameOrConstantCall();
            case 5: return "(" + blank() + expression(depth + 1) + blank() + ")";
            default: return call(depth + 1);
        }
    }

    std::string number() {
        switch (pick(8)) {
            // Reaches 39999, so both sides of the step from integer to number after 32767 occur.
            case 0: return std::to_string(pick(40000));
            case 1: return std::to_string(pick(100)) + "." + std::to_string(pick(1000));
            case 2: return "." + std::to_string(pick(100));
            // Exponents go up to 319, beyond what a double can hold, so infinity, tiny values and
            // zero turn up: 9E319 overflows.
            case 3: return std::to_string(pick(10)) + (chance(50) ? "E" : "e") +
                           (chance(50) ? "-" : chance(50) ? "+" : "") + std::to_string(pick(320));
            case 4: return std::to_string(pick(1000)) + ".";
            case 5: return "0" + std::to_string(pick(100));
            case 6: return std::to_string(pick(100000000)) + std::to_string(pick(100000000));
            default: return std::to_string(pick(10));
        }
    }

    std::string string() {
        static const char alphabet[] = "abcXYZ 019;,.()@#$&+-*/^<>=";
        std::string s = "\"";
        // 255 characters is the longest string the compiler takes, so the limit itself is tested
        // now and then.
        int n = chance(2) ? 255 : pick(8);
        // The - 1 leaves out the array's terminator. The alphabet has no quote, which would end
        // the literal.
        for (int i = 0; i < n; ++i) s += alphabet[pick(int(sizeof alphabet) - 1)];
        return s + "\"";
    }

    std::string reference() {
        // One draw in ten is forced to the first or last column, and likewise for rows, because a
        // plain draw would rarely reach the edges.
        int col = chance(10) ? (chance(50) ? 0 : 255) : pick(256);
        int row = chance(10) ? (chance(50) ? 0 : 8191) : pick(8192);
        std::string letters;
        // Two-letter columns have a first digit that counts from 1: column 26 gives 26 / 26 = 1
        // and remainder 0, so AA, and column 255 gives 9 and 21, so IV.
        if (col / 26 > 0) letters += char('A' + col / 26 - 1);
        letters += char('A' + col % 26);
        return (chance(30) ? "$" : "") + cased(letters) + (chance(30) ? "$" : "") +
               std::to_string(row + 1);
    }

    std::string range() {
        return reference() + blank() + (chance(50) ? ".." : ".") + blank() + reference();
    }

    std::string nameOrConstantCall() {
        static const char *names[] = {"TOTAL", "Rate_2", "A1X"};
        switch (pick(4)) {
            case 0: return cased(names[pick(3)]);
            case 1: return cased(chance(50) ? "@TODAY" : "@TODAY()");
            case 2: return cased(chance(50) ? "@NA" : "@ERR");
            default: return cased(chance(50) ? "@PI" : "@RAND()");
        }
    }

    std::string call(int depth) {
        const wk1::FunctionInfo &f = wk1::kFunctions[pick(wk1::kFunctionCount)];
        int count = f.argc == WK1_VARARGS ? pick(5) : f.argc;
        std::string s = cased(std::string("@") + f.name);
        // The parentheses may be dropped only when the function never takes arguments. A
        // variable-argument function called with none still needs "()".
        if (count == 0 && f.argc == 0 && chance(50)) return s;
        s += "(" + blank();
        for (int i = 0; i < count; ++i) {
            if (i) s += blank() + (chance(70) ? "," : ";") + blank();
            s += expression(depth + 1);
        }
        return s + blank() + ")";
    }

    std::mt19937 rng_;
};

TEST_F(RoundTripTest, RandomFormulasOfTheGrammar) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        FormulaGenerator gen(seed);
        // The cells come from a generator of their own, so the choice of cells does not shift the
        // sequence of formulas.
        std::mt19937 cells(seed);
        for (int i = 0; i < 500; ++i) {
            std::string text = gen.formula();
            // Compiling at A1 first separates a generated text that is no valid formula from a
            // problem tied to one cell.
            auto code = compile(text, 0, 0, kContext, 32000);
            ASSERT_TRUE(code) << "seed " << seed << ": generated text does not compile: " << text;
            int col = int(cells() % 256), row = int(cells() % 8192);
            auto first = compile(text, col, row, kContext, 32000);
            ASSERT_TRUE(first) << text;
            std::string written = write(*first, col, row, kContext, nullptr, 32000);
            auto second = compile(written, col, row, kContext, 32000);
            ASSERT_TRUE(second) << text << "\n  written as " << written;
            ASSERT_EQ(hex(*second), hex(*first)) << text << "\n  written as " << written;
        }
    }
}

// Bytecode written elsewhere holds no parenthesis opcodes. Random trees of
// every opcode, written and compiled again, must give the same tree: the
// same code once the parenthesis opcodes the added parentheses bring are
// taken out.
class TreeGenerator {
public:
    // The cell is needed to turn a chosen column or row into an offset, and the caller must write
    // and compile the code at that same cell.
    TreeGenerator(unsigned seed, int col, int row) : rng_(seed), col_(col), row_(row) {}

    std::string code() {
        program_.clear();
        // Each node emits its operands before its own opcode, so the finished program is postfix
        // and leaves one value before the end opcode.
        node(0);
        return formula_test::withLength(program_ + char(wk1::OP_END));
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    void put16(int v) {
        program_ += char(v & 0xFF);
        program_ += char((v >> 8) & 0xFF);
    }
    void corner() {
        // The target is chosen on the sheet before it is encoded, so a relative corner seen from
        // the formula's cell never points off the sheet.
        int col = pick(256), row = pick(8192);
        put16(pick(2) ? col : wk1::encodeRelative(col - col_));
        put16(pick(2) ? row : wk1::encodeRelative(row - row_));
    }

    void leaf() {
        switch (pick(8)) {
            // Only non-negative values: the text -1 compiles to the integer 1 and a negate opcode,
            // so a negative operand could not come back as it was.
            case 0: program_ += char(wk1::OP_INTEGER), put16(pick(32768)); break;
            case 1: {
                program_ += char(wk1::OP_NUMBER);
                // Half are whole values, which the writer must spell so that they compile to a
                // number again and not to an integer; the rest are fractions with long decimal
                // expansions.
                double v = pick(2) ? double(pick(40000)) : pick(1000000) / double(1 + pick(999));
                char raw[8];
                std::memcpy(raw, &v, 8);
                program_.append(raw, 8);
                break;
            }
            case 2: program_ += char(wk1::OP_CELL), corner(); break;
            case 3: program_ += char(wk1::OP_RANGE), corner(), corner(); break;
            // The exact absolute corners of TOTAL. Whether the writer uses the name or the
            // addresses, the text must give this range again.
            case 4: program_ += char(wk1::OP_RANGE), put16(0), put16(0), put16(1), put16(1); break;
            case 5: program_ += char(wk1::OP_STRING), program_ += "t", program_ += '\0'; break;
            case 6: program_ += char(pick(2) ? wk1::OP_NA : wk1::OP_ERR); break;
            default: program_ += char(0x26); break;  // @PI
        }
    }

    void node(int depth) {
        static const unsigned char unary[] = {wk1::OP_NEGATE, wk1::OP_PLUS, wk1::OP_NOT};
        // Of the six kinds, 0 is a leaf, 1 a unary operator, 5 a call, and 2 to 4 are binary
        // operators. Past depth 5 only leaves are made, which ends the recursion.
        int kind = depth > 5 ? 0 : pick(6);
        if (kind == 0) return leaf();
        if (kind == 1) {
            node(depth + 1);
            program_ += char(unary[pick(3)]);
            return;
        }
        if (kind == 5) {
            const wk1::FunctionInfo &f = wk1::kFunctions[pick(wk1::kFunctionCount)];
            int count = f.argc == WK1_VARARGS ? pick(4) : f.argc;
            for (int i = 0; i < count; ++i) node(depth + 1);
            program_ += char(f.opcode);
            // The count byte comes after the opcode and is present only for variable-argument
            // functions, here with 0 to 3 arguments.
            if (f.argc == WK1_VARARGS) program_ += char(count);
            return;
        }
        node(depth + 1);
        node(depth + 1);
        // The binary opcodes have a gap, so the draw takes one value beyond OP_OR to stand for
        // OP_CONCAT: 0x15 - 0x09 + 2 = 14 choices, the last of which, 0x16, is replaced on the
        // next line.
        int op = wk1::OP_ADD + pick(wk1::OP_OR - wk1::OP_ADD + 2);  // 0x09-0x15, then 0x18
        program_ += char(op == wk1::OP_OR + 1 ? wk1::OP_CONCAT : op);
    }

    std::mt19937 rng_;
    int col_, row_;
    std::string program_;
};

// The program of `code` without its parenthesis opcodes, and with the NA
// and ERR constants as the functions @NA and @ERR, which is how their text
// compiles.
std::string withoutParens(const std::string &code) {
    std::string out;
    // Skips the length prefix and leaves it out of the result, as it would differ once opcodes are
    // removed.
    size_t pos = 2;
    while (pos < code.size()) {
        unsigned char op = (unsigned char)code[pos];
        // The program has to be walked opcode by opcode with the right operand sizes; otherwise an
        // operand byte that equals OP_PAREN would be removed as if it were an opcode.
        size_t size = 1 + size_t(wk1::fixedOperandSize(op));
        // A string runs up to its terminator, so its size is the opcode, the text and the zero
        // byte.
        if (op == wk1::OP_STRING) size = 1 + std::strlen(code.c_str() + pos + 1) + 1;
        const wk1::FunctionInfo *f = wk1::functionByOpcode(op);
        if (f && f->argc == WK1_VARARGS) size = 2;
        if (op == wk1::OP_NA || op == wk1::OP_ERR) {
            // The 2 and 3 are the lengths of the names passed along with them.
            out += wk1::functionByName(op == wk1::OP_NA ? "NA" : "ERR", op == wk1::OP_NA ? 2 : 3)
                       ->opcode;
        } else if (op != wk1::OP_PAREN) {
            out += code.substr(pos, size);
        }
        pos += size;
    }
    return out;
}

TEST_F(RoundTripTest, RandomBytecodeWithoutParenthesisOpcodesKeepsItsTree) {
    for (unsigned seed = 1; seed <= 20000; ++seed) {
        // Both factors are odd and the moduli are powers of two, so successive seeds pass through
        // all columns and rows before repeating. Seed 1 uses column 37 and row 101.
        int col = int(seed * 37 % 256), row = int(seed * 101 % 8192);
        std::string code = TreeGenerator(seed, col, row).code();
        short rc = 1;
        std::string text = write(code, col, row, kContext, &rc, 32000);
        // Each generated tree is a complete program, so the writer has to accept it.
        ASSERT_EQ(rc, 0) << hex(code);
        auto again = compile(text, col, row, kContext, 32000);
        ASSERT_TRUE(again) << hex(code) << "\n  written as " << text;
        // Both sides are stripped because the writer adds parentheses where the tree needs them.
        // The code for 1, 2, add, 3, multiply has to be written as (1+2)*3, which compiles with an
        // extra parenthesis opcode after the add.
        ASSERT_EQ(hex(withoutParens(*again)), hex(withoutParens(code))) << "written as " << text;
    }
}

}  // namespace
