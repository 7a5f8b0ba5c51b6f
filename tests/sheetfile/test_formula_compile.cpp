// Formula text compiled by wksfe: operators, literals, references, ranges,
// names and calls give the bytecode the evaluator reads; everything else is
// refused without a write past the buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formula_helpers.h"
#include "quire_test.h"
#include "sheetfile.h"
#include "wk1/functions.h"
#include "wk1/opcodes.h"

using formula_test::compile;
using formula_test::hex;
using namespace wk1;

namespace {

// Names are defined and looked up under this context number, so the compile calls must pass the
// same one to see "Total".
constexpr int32_t kContext = 4101;
constexpr int kCol = 2, kRow = 3;  // the formula's own cell, C4

// Gives each test one defined name, "Total", covering columns 0 to 1 and rows 0 to 1 (A1..B2), and
// clears the context afterwards so that no name carries over into the next test.
class CompileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(wkslr_define(kContext, "Total", 0, 0, 1, 1), 0); }
    void TearDown() override { wkslr_clear(kContext); }
    // Compares the whole code, length prefix included, as hex so that a mismatch can be read byte
    // by byte. A failed ASSERT_TRUE leaves only this helper, so the remaining cases of a table
    // still run.
    void expectCode(const std::string &text, const Bytecode &expected) {
        auto code = compile(text, kCol, kRow, kContext);
        ASSERT_TRUE(code) << text;
        EXPECT_EQ(hex(*code), hex(expected.code())) << text;
    }
};

// A range with raw corner words.
Bytecode &rawRange(Bytecode &b, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    // The opcode is followed by four words, column before row for each corner, low byte first:
    // 0xBFFE goes out as FE BF. The words are taken as given, so callers encode relative parts
    // themselves.
    b.op(OP_RANGE);
    for (uint16_t w : {c1, r1, c2, r2}) b.byte(uint8_t(w)).byte(uint8_t(w >> 8));
    return b;
}

struct Case {
    const char *text;
    Bytecode code;
};

// Starts a program with an integer operand, so that the expected codes below read as postfix from
// left to right.
Bytecode I(int16_t v) { return Bytecode().integer(v); }

TEST_F(CompileTest, OperatorsBindAndAssociateAsDocumented) {
    // Operators of one level group to the left, the power operator too: 2^3^2 is (2^3)^2, or 64,
    // not 512. A leading sign is looser than a power, so -2^2 negates 4, while a sign inside an
    // exponent covers just the next operand, so 2^-3^2 is (2^-3)^2. #NOT# is looser than a
    // comparison. #AND#, #OR# and & share the loosest level, which makes 1#OR#2#AND#3 group as
    // (1#OR#2)#AND#3. Written parentheses leave an opcode of their own.
    const Case cases[] = {
        {"1+2*3", I(1).integer(2).integer(3).op(OP_MULTIPLY).op(OP_ADD)},
        {"1*2+3", I(1).integer(2).op(OP_MULTIPLY).integer(3).op(OP_ADD)},
        {"(1+2)*3", I(1).integer(2).op(OP_ADD).op(OP_PAREN).integer(3).op(OP_MULTIPLY)},
        {"9-4-2", I(9).integer(4).op(OP_SUBTRACT).integer(2).op(OP_SUBTRACT)},
        {"8/4/2", I(8).integer(4).op(OP_DIVIDE).integer(2).op(OP_DIVIDE)},
        {"2^3^2", I(2).integer(3).op(OP_POWER).integer(2).op(OP_POWER)},
        {"-2^2", I(2).integer(2).op(OP_POWER).op(OP_NEGATE)},
        {"2^-3", I(2).integer(3).op(OP_NEGATE).op(OP_POWER)},
        {"2^-3^2", I(2).integer(3).op(OP_NEGATE).op(OP_POWER).integer(2).op(OP_POWER)},
        {"-2*3", I(2).op(OP_NEGATE).integer(3).op(OP_MULTIPLY)},
        {"2*-3", I(2).integer(3).op(OP_NEGATE).op(OP_MULTIPLY)},
        {"1--2", I(1).integer(2).op(OP_NEGATE).op(OP_SUBTRACT)},
        {"-+1", I(1).op(OP_PLUS).op(OP_NEGATE)},
        {"+1*2", I(1).op(OP_PLUS).integer(2).op(OP_MULTIPLY)},
        {"1+2=3", I(1).integer(2).op(OP_ADD).integer(3).op(OP_EQUAL)},
        {"1=2=3", I(1).integer(2).op(OP_EQUAL).integer(3).op(OP_EQUAL)},
        {"1<>2", I(1).integer(2).op(OP_NOT_EQUAL)},
        {"1<=2", I(1).integer(2).op(OP_LESS_EQUAL)},
        {"1>=2", I(1).integer(2).op(OP_GREATER_EQUAL)},
        {"1<2", I(1).integer(2).op(OP_LESS)},
        {"1>2", I(1).integer(2).op(OP_GREATER)},
        {"1<-2", I(1).integer(2).op(OP_NEGATE).op(OP_LESS)},
        {"#NOT#1=2", I(1).integer(2).op(OP_EQUAL).op(OP_NOT)},
        {"#NOT##NOT#1", I(1).op(OP_NOT).op(OP_NOT)},
        {"#not#1#and#2", I(1).op(OP_NOT).integer(2).op(OP_AND)},
        {"1#AND##NOT#2", I(1).integer(2).op(OP_NOT).op(OP_AND)},
        {"1#OR#2#AND#3", I(1).integer(2).op(OP_OR).integer(3).op(OP_AND)},
        {"1&2#OR#3", I(1).integer(2).op(OP_CONCAT).integer(3).op(OP_OR)},
        {"1=2&3<4", I(1).integer(2).op(OP_EQUAL).integer(3).integer(4).op(OP_LESS).op(OP_CONCAT)},
        {"((1))", I(1).op(OP_PAREN).op(OP_PAREN)},
        {" 1 +\t2 ", I(1).integer(2).op(OP_ADD)},
    };
    for (const Case &c : cases) expectCode(c.text, c.code);
}

TEST_F(CompileTest, NumbersAreIntegersOnlyWithoutPointOrExponentAndWithin16Bits) {
    const double inf = std::numeric_limits<double>::infinity();
    // A point or an exponent forces a floating number even for a whole value, so 5.0 and 5 give
    // different code. Without either, 32767 is the last integer and 32768 becomes a number. Values
    // out of double range are accepted: 1E999 turns into infinity and 1E-999 into 0.
    const Case cases[] = {
        {"0", I(0)},
        {"12", I(12)},
        {"007", I(7)},
        {"32767", I(32767)},
        {"32768", Bytecode().number(32768)},
        {"99999999999999999999", Bytecode().number(1e20)},
        {"5.0", Bytecode().number(5)},
        {"1.", Bytecode().number(1)},
        {"1.5", Bytecode().number(1.5)},
        {".5", Bytecode().number(0.5)},
        {"1E3", Bytecode().number(1000)},
        {"1e+3", Bytecode().number(1000)},
        {"2.5e-3", Bytecode().number(2.5e-3)},
        {"1.E2", Bytecode().number(100)},
        {"1E999", Bytecode().number(inf)},
        {"1E-999", Bytecode().number(0)},
        {"5E-324", Bytecode().number(5e-324)},
    };
    for (const Case &c : cases) expectCode(c.text, c.code);
}

TEST_F(CompileTest, StringsKeepTheirTextUpTo255Characters) {
    expectCode("\"abc\"", Bytecode().string("abc"));
    expectCode("\"\"", Bytecode().string(""));
    // Separators, parentheses and # lose their meaning between quotes.
    expectCode("\"a b;,()\"&\"#\"", Bytecode().string("a b;,()").string("#").op(OP_CONCAT));
    // 255 characters is the longest literal accepted; the same text with one more is refused, not
    // cut.
    std::string longest(255, 'q');
    expectCode("\"" + longest + "\"", Bytecode().string(longest));
    EXPECT_FALSE(compile("\"" + longest + "q\"", kCol, kRow, kContext));
}

TEST_F(CompileTest, ReferencesEncodeRelativePartsAsOffsetsFromTheFormulasCell) {
    // An absolute part is the plain zero-based index. A relative part has the top bit set and the
    // offset from the formula's cell in the low 14 bits. From C4, column A is -2, giving 0x8000 |
    // (-2 & 0x3FFF) = 0xBFFE, and row 1 is -3, giving 0xBFFD. The last cell, IV8192, lies 255 - 2
    // = 253 columns and 8191 - 3 = 8188 rows away.
    const Case cases[] = {
        {"C4", Bytecode().rawCell(0x8000, 0x8000)},
        {"B3", Bytecode().rawCell(0xBFFF, 0xBFFF)},  // one left, one up
        {"D5", Bytecode().rawCell(0x8001, 0x8001)},
        {"A1", Bytecode().rawCell(0xBFFE, 0xBFFD)},
        {"$A$1", Bytecode().rawCell(0, 0)},
        {"A$1", Bytecode().rawCell(0xBFFE, 0)},
        {"$A1", Bytecode().rawCell(0, 0xBFFD)},
        {"$iv$8192", Bytecode().rawCell(255, 8191)},
        {"$AA$10", Bytecode().rawCell(26, 9)},
        {"IV8192", Bytecode().rawCell(0x8000 | (253 & 0x3FFF), 0x8000 | (8188 & 0x3FFF))},
        {"$A$007", Bytecode().rawCell(0, 6)},
    };
    for (const Case &c : cases) expectCode(c.text, c.code);
}

TEST_F(CompileTest, RangesEncodeEachCornerOnItsOwn) {
    Bytecode a1b2, mixed, named;
    rawRange(a1b2, 0xBFFE, 0xBFFD, 0xBFFF, 0xBFFE);
    // The first corner is absolute and the second relative: from C4, B9 is one column left
    // (0xBFFF) and 8 - 3 = 5 rows down (0x8005).
    rawRange(mixed, 0, 0, 0xBFFF, 0x8005);
    // A name compiles to its range with absolute corners, in whatever letter case it is written.
    rawRange(named, 0, 0, 1, 1);
    expectCode("A1..B2", a1b2);
    expectCode("a1.b2", a1b2);
    expectCode("A1 .. B2", a1b2);
    expectCode("$A$1..B9", mixed);
    expectCode("TOTAL", named);
    expectCode("total", named);
    Bytecode backwards;
    rawRange(backwards, 0x8000, 0x8000, 0, 0);
    expectCode("C4..$A$1", backwards);  // corners stay in the order written
}

TEST_F(CompileTest, EveryFunctionOfTheVocabularyCompilesWithItsArgumentCount) {
    for (const FunctionInfo &f : kFunctions) {
        // A function with a variable argument count is tried with three arguments; the others get
        // exactly the count the table gives, and those with none are written without parentheses.
        int count = f.argc == WK1_VARARGS ? 3 : f.argc;
        std::string text = std::string("@") + f.name;
        Bytecode expected;
        if (count > 0) {
            text += "(";
            for (int i = 0; i < count; ++i) {
                text += i ? ";" : "";
                text += std::to_string(i + 1);
                expected.integer(int16_t(i + 1));
            }
            text += ")";
        }
        // A count byte follows the opcode just for variable-argument functions; for the others the
        // opcode alone implies the count.
        if (f.argc == WK1_VARARGS) expected.fn(f.opcode, int8_t(count));
        else expected.fn(f.opcode);
        expectCode(text, expected);
    }
}

// Empty parentheses are optional after a function without arguments, but @SUM needs them and then
// stores a count of 0. @TODAY expands to two function opcodes, the inner call first.
TEST_F(CompileTest, CallsWithoutArgumentsAndTheTodayShorthand) {
    expectCode("@PI", Bytecode().fn(0x26));
    expectCode("@pi()", Bytecode().fn(0x26));
    expectCode("@SUM()", Bytecode().fn(0x50, 0));
    expectCode("@sum( )", Bytecode().fn(0x50, 0));
    expectCode("@TODAY", Bytecode().fn(0x37).fn(0x22));
    expectCode("@TODAY()+1", Bytecode().fn(0x37).fn(0x22).integer(1).op(OP_ADD));
    expectCode("@@(\"A1\")", Bytecode().string("A1").fn(0x73));
    // Commas and semicolons may be mixed in one formula. Seen from C4, B2..B3 is column -1 with
    // rows -2 and -1. The temporary Bytecode passed to rawRange lives until the end of the whole
    // statement, so chaining on the returned reference is valid.
    expectCode("@IF(A1>1,\"x\";@MAX(B2..B3))",
               rawRange(Bytecode().rawCell(0xBFFE, 0xBFFD).integer(1).op(OP_GREATER).string("x"),
                        0xBFFF, 0xBFFE, 0xBFFF, 0xBFFF)
                   .fn(0x54, 1)
                   .fn(0x3B));
    std::string many = "@COUNT(1";
    Bytecode expected = I(1);
    // One argument is already there and the loop adds 126, which makes 127, the largest value of
    // the signed count byte. One more must be refused.
    for (int i = 1; i < 127; ++i) many += ",1", expected.integer(1);
    expectCode(many + ")", expected.fn(0x52, 127));
    EXPECT_FALSE(compile(many + ",1)", kCol, kRow, kContext)) << "128 arguments";
}

TEST_F(CompileTest, TextThatIsNoFormulaIsRefused) {
    // Several entries sit just past a limit that other tests accept: IW1 follows the last column
    // IV, and A8193 follows the last row. "Totals" shows that a defined name must match in full,
    // and TOTAL..B2 that a name cannot serve as a corner.
    const char *refused[] = {
        "", " ", "1 2", "1+", "+", "(1", "1)", "()", "(1))", "1+*2", "1**2", "1 = = 2", "=1",
        "1%", "1E", "1.2.3", "..", "#NOT#", "1#AND#", "#AND#1", "1#XOR#2", "1 # AND # 2",
        // names and addresses
        "xyz", "Totals", "A1B2", "IW1", "ZZ1", "A0", "A8193", "A99999", "$", "$A", "A$", "$1",
        "A1$", "$$A1", "A1..", "A1..B", "A1...B2", "A1..IW1", "A1.5", "A1..5", "TOTAL..B2",
        "B2..TOTAL", "1A",
        // strings
        "\"abc", "\"", "abc\"",
        // calls
        "@", "@ SUM(1)", "@FOO(1)", "@ABS", "@ABS()", "@ABS(1,2)", "@PI(1)", "@IF(1,2)",
        "@SUM", "@SUM(1,,2)", "@SUM(1,)", "@SUM(,1)", "@SUM(1", "@SUM((1)", "@TODAY(1)",
        "@MAX 1", "@@@(1)", "@ABS(1)(2)",
    };
    for (const char *text : refused)
        EXPECT_FALSE(compile(text, kCol, kRow, kContext)) << "'" << text << "' compiled";
}

TEST_F(CompileTest, CodeMustFitTheBufferWithItsPrefixAndEndOpcode) {
    const std::string text = "@SUM(A1..B2,\"text\",1.5)";
    auto full = compile(text, kCol, kRow, kContext);
    ASSERT_TRUE(full);
    // The size of the complete code, so the sweep below meets sizes that are negative, zero, too
    // small, exactly right and one larger.
    const short exact = short(full->size());
    for (short size = -1; size <= exact + 1; ++size) {
        // The buffer is larger than the size passed to the compiler, and its fill pattern shows a
        // write beyond that size.
        std::vector<char> buffer(size_t(exact) + 16, char(0xA5));
        short rc = wksfe(kContext, kCol, kRow, text.c_str(), buffer.data(), size);
        EXPECT_EQ(rc == 0, size >= exact) << "size " << size;
        // Holds for refused calls too: with a size of 0 or less not one byte may change. Bytes
        // below the size are left unchecked after a refusal.
        for (size_t i = size_t(size > 0 ? size : 0); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], char(0xA5)) << "byte " << i << " written with size " << size;
        if (rc == 0) {
            EXPECT_EQ(std::string(buffer.data(), size_t(exact)), *full);
        }
    }
}

TEST_F(CompileTest, NullArgumentsAreRefused) {
    char code[64];
    EXPECT_NE(wksfe(kContext, 0, 0, nullptr, code, sizeof code), 0);
    EXPECT_NE(wksfe(kContext, 0, 0, "1", nullptr, 64), 0);
}

TEST_F(CompileTest, NestingIsBoundedWithoutExhaustingTheStack) {
    // Closes each opening text with a single parenthesis, so an opening text that holds two needs
    // the missing ones added by the caller.
    auto nested = [](int depth, const char *open = "@ABS(", const char *inner = "1") {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        s += inner;
        for (int i = 0; i < depth; ++i) s += ")";
        return s;
    };
    // 100 levels are allowed, the 101st is refused, for calls and parentheses alike.
    EXPECT_TRUE(compile(nested(100), 0, 0, kContext, 4096));
    EXPECT_TRUE(compile(nested(100, "("), 0, 0, kContext, 4096));
    // Fifty pairs of a parenthesis and a call make 100 levels; the appended 50 closers complete
    // what the helper leaves open.
    EXPECT_TRUE(compile(nested(50, "(@ABS(") + std::string(50, ')'), 0, 0, kContext, 4096));
    EXPECT_FALSE(compile(nested(101), 0, 0, kContext, 4096));
    EXPECT_FALSE(compile(nested(101, "("), 0, 0, kContext, 4096));
    // @TODAY stands for @INT(@NOW), one level deeper than it looks.
    EXPECT_TRUE(compile(nested(99, "(", "@TODAY"), 0, 0, kContext, 4096));
    EXPECT_FALSE(compile(nested(100, "(", "@TODAY"), 0, 0, kContext, 4096));
    EXPECT_FALSE(compile(nested(100, "(", "@TODAY()"), 0, 0, kContext, 4096));
    // The code for 20000 calls would fit in 32000 bytes, at one opcode per call, so the refusal
    // comes from the depth limit and not from the buffer size.
    EXPECT_FALSE(compile(nested(20000), 0, 0, kContext, 32000));
    EXPECT_FALSE(compile(std::string(30000, '(') + "1" + std::string(30000, ')'), 0, 0, kContext,
                         32000));
    // A run of signs is no nesting: only the code size bounds it.
    EXPECT_TRUE(compile(std::string(2000, '-') + "1", 0, 0, kContext, 4096));
}

}  // namespace
