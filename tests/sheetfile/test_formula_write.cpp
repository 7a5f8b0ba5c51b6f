// Bytecode written back as formula text by wksfr: references for the
// formula's cell, names for ranges, the parentheses the operators need, the
// shortest faithful numbers; unreadable bytecode gives an empty text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formula_helpers.h"
#include "quire_test.h"
#include "sheetfile.h"
#include "wk1/opcodes.h"

using formula_test::hex;
using formula_test::withLength;
using formula_test::write;
using namespace wk1;

namespace {

// Both numbers count from zero, so column 2 and row 3 make C4, the cell the formulas are written
// for unless a test passes another.
constexpr int32_t kContext = 4202;
constexpr int kCol = 2, kRow = 3;

class WriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The corners go in as column, row, column, row from zero: TOTAL covers A1..B2 and ONE is
        // the single cell D4.
        ASSERT_EQ(wkslr_define(kContext, "TOTAL", 0, 0, 1, 1), 0);
        ASSERT_EQ(wkslr_define(kContext, "ONE", 3, 3, 3, 3), 0);
    }
    // The names are kept under the context number, outside the fixture, so they have to be removed
    // after each test.
    void TearDown() override { wkslr_clear(kContext); }
};

// Appends a range operand to the given program and returns that same program. The four words
// follow the opcode with the low byte first, as column, row, column, row. A word with the top bit
// set is an offset from the formula's cell, a plain one is an absolute coordinate, and one corner
// may mix the two.
Bytecode &rawRange(Bytecode &b, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    b.op(OP_RANGE);
    for (uint16_t w : {c1, r1, c2, r2}) b.byte(uint8_t(w)).byte(uint8_t(w >> 8));
    return b;
}

// The text pointer is borrowed, so a computed string must outlive the check that uses it.
struct Case {
    Bytecode code;
    const char *text;
};

// Programs are postfix: operands are pushed first and an operator takes the ones before it, so
// I(9).integer(4).op(OP_SUBTRACT) stands for 9-4.
Bytecode I(int16_t v) { return Bytecode().integer(v); }
Bytecode N(double v) { return Bytecode().number(v); }

// The return code starts at -1, so the 0 expected below has to come from the call and not from the
// variable's first value.
void expectText(const Case &c, int col = kCol, int row = kRow) {
    short rc = -1;
    EXPECT_EQ(write(c.code.code(), col, row, kContext, &rc), c.text) << hex(c.code.code());
    EXPECT_EQ(rc, 0) << c.text;
}

TEST_F(WriteTest, ReferencesAreWrittenForTheFormulasCell) {
    // Worked from C4: 0xBFFF is the offset -1, giving B3. In the short form the offsets are 255
    // and 8191, and 2+255 = 257 wraps at 256 columns to 1 (B), while 3+8191 = 8194 wraps at 8192
    // rows to 2 (row 3). With 0x8001 and 4 the column is relative and the row absolute, hence D$5.
    const Case cases[] = {
        {Bytecode().rawCell(0x8000, 0x8000), "C4"},
        {Bytecode().rawCell(0xBFFF, 0xBFFF), "B3"},
        {Bytecode().rawCell(0x80FF, 0x9FFF), "B3"},  // the short form of "one back"
        {Bytecode().rawCell(0, 0), "$A$1"},
        {Bytecode().rawCell(0x8001, 4), "D$5"},
        {Bytecode().rawCell(25, 0x8000), "$Z4"},
        {Bytecode().rawCell(255, 8191), "$IV$8192"},
        {Bytecode().rawCell(0x8000 | 24, 0x8000), "AA4"},
    };
    for (const Case &c : cases) expectText(c);
    // Offsets wrap around the sheet, as the evaluator reads them.
    expectText({Bytecode().rawCell(0x80FF, 0x9FFF), "IV8192"}, 0, 0);
    // From A1 one step back leaves the sheet on both axes and comes in again at the last column
    // and row, whether the offset is spelled as -1 or as 255 and 8191.
    expectText({Bytecode().rawCell(0xBFFF, 0xBFFF), "IV8192"}, 0, 0);
    // The same relative words give another text in another cell: from D5, two columns on is F and
    // the row stays 5. The absolute reference after it does not depend on the cell.
    expectText({Bytecode().rawCell(0x8002, 0x8000), "F5"}, 3, 4);
    expectText({Bytecode().rawCell(2, 4), "$C$5"}, 3, 4);
}

TEST_F(WriteTest, RangesAreWrittenWithTwoCornersOrAsTheNameOfExactlyTheirCorners) {
    Bytecode rel, named, one, half, reversed, relativeAtName;
    // From C4 the first corner is 2-2 = 0 and 3-3 = 0, so A1, and the second has zero offsets, so
    // C4 itself.
    rawRange(rel, 0xBFFE, 0xBFFD, 0x8000, 0x8000);
    rawRange(named, 0, 0, 1, 1);
    rawRange(one, 3, 3, 3, 3);
    rawRange(half, 0, 0, 1, 0x8000);
    rawRange(reversed, 1, 1, 0, 0);
    rawRange(relativeAtName, 0xBFFE, 0xBFFD, 0xBFFF, 0xBFFE);  // A1..B2 from C4
    // A name replaces a range when all four words are absolute and equal its corners in their
    // order. So the reversed corners keep their addresses although they cover the same cells as
    // TOTAL, and so do the relative words that happen to land on A1..B2, because a name there
    // would lose the relative offsets.
    const Case cases[] = {
        {rel, "A1..C4"},
        {named, "TOTAL"},
        {one, "ONE"},
        {half, "$A$1..$B4"},
        {reversed, "$B$2..$A$1"},
        {relativeAtName, "A1..B2"},
        {Bytecode().rawCell(3, 3), "$D$4"},  // a cell is never a name
    };
    for (const Case &c : cases) expectText(c);
}

TEST_F(WriteTest, ParenthesesComeBackFromTheirOpcodeAndWhereverPrecedenceNeedsThem) {
    // Operators of equal rank group from the left, so a right operand of the same rank needs
    // parentheses: 9-(4-2) is 7 but 9-4-2 is 3, and 2^(3^2) is 512 but 2^3^2 is 64. Power binds
    // tighter than a leading minus, so -2^2 negates the power and a negated base has to be
    // wrapped. Where OP_PAREN already supplies the pair, no second one is added.
    const Case cases[] = {
        {I(1).integer(2).op(OP_ADD).op(OP_PAREN).integer(3).op(OP_MULTIPLY), "(1+2)*3"},
        {I(1).op(OP_PAREN).op(OP_PAREN), "((1))"},
        // bytecode written elsewhere, without the parenthesis opcode
        {I(1).integer(2).op(OP_ADD).integer(3).op(OP_MULTIPLY), "(1+2)*3"},
        {I(9).integer(4).integer(2).op(OP_SUBTRACT).op(OP_SUBTRACT), "9-(4-2)"},
        {I(9).integer(4).op(OP_SUBTRACT).integer(2).op(OP_SUBTRACT), "9-4-2"},
        {I(2).integer(3).integer(2).op(OP_POWER).op(OP_POWER), "2^(3^2)"},
        {I(2).integer(3).op(OP_POWER).integer(2).op(OP_POWER), "2^3^2"},
        {I(2).integer(2).op(OP_POWER).op(OP_NEGATE), "-2^2"},
        {I(2).op(OP_NEGATE).integer(2).op(OP_POWER), "(-2)^2"},
        {I(2).integer(3).op(OP_NEGATE).op(OP_POWER), "2^-3"},
        {I(2).integer(3).integer(2).op(OP_POWER).op(OP_NEGATE).op(OP_POWER), "2^-(3^2)"},
        {I(2).integer(3).op(OP_MULTIPLY).op(OP_NEGATE), "-(2*3)"},
        {I(2).integer(3).op(OP_NEGATE).op(OP_MULTIPLY), "2*-3"},
        {I(1).op(OP_PLUS).op(OP_NEGATE), "-+1"},
        {I(1).integer(2).op(OP_AND).op(OP_NOT), "#NOT#(1#AND#2)"},
        {I(1).op(OP_NOT).integer(2).op(OP_EQUAL), "(#NOT#1)=2"},
        {I(1).integer(2).op(OP_EQUAL).op(OP_NOT), "#NOT#1=2"},
        {I(1).integer(2).op(OP_NOT).op(OP_AND), "1#AND##NOT#2"},
        {I(1).integer(2).integer(3).op(OP_OR).op(OP_AND), "1#AND#(2#OR#3)"},
        {I(1).integer(2).integer(3).op(OP_EQUAL).op(OP_EQUAL), "1=(2=3)"},
        {I(1).integer(2).op(OP_CONCAT).integer(3).op(OP_LESS), "(1&2)<3"},
        {I(1).integer(2).op(OP_ADD).fn(0x21).integer(3).op(OP_MULTIPLY), "@ABS(1+2)*3"},
        // constants written with a minus bind like a negation
        {I(-5).integer(2).op(OP_POWER), "(-5)^2"},
        {I(2).integer(-5).op(OP_POWER), "2^-5"},
        {I(1).integer(-5).op(OP_SUBTRACT), "1--5"},
        {N(-0.5).integer(2).op(OP_POWER), "(-0.5)^2"},
    };
    for (const Case &c : cases) expectText(c);
}

TEST_F(WriteTest, DoublesGetTheShortestTextThatCompilesBackToTheSameDouble) {
    const double inf = std::numeric_limits<double>::infinity();
    // A whole double that would fit a 16-bit integer needs a mark, or its text would read as an
    // integer constant: 5 becomes 5.0, and 1000 becomes 1E3, which is shorter than 1000.0. From
    // 32768 on the plain digits are enough. Infinity is written as 1E999, which is too large for a
    // double, and NaN has no number text, so it becomes @ERR.
    const Case cases[] = {
        {N(5), "5.0"},
        {N(0), "0.0"},
        {N(32767), "32767.0"},
        {N(32768), "32768"},
        {N(1000), "1E3"},
        {N(100), "1E2"},
        {N(0.1), "0.1"},
        {N(0.5), "0.5"},
        {N(1.5), "1.5"},
        {N(0.0015), "0.0015"},
        {N(1.5e-7), "1.5E-7"},
        {N(1e300), "1E300"},
        {N(123456), "123456"},
        {N(1.0 / 3), "0.3333333333333333"},
        {N(5e-324), "5E-324"},
        {N(inf), "1E999"},
        {N(-inf), "-1E999"},
        {N(-2.5), "-2.5"},
        {N(-0.0), "-0.0"},
        {N(std::nan("")), "@ERR"},
        {I(7), "7"},
        {I(-32768), "-32768"},
    };
    for (const Case &c : cases) expectText(c);
}

TEST_F(WriteTest, StringsCallsAndErrorConstants) {
    std::string over(300, 'q');
    // A quote cannot stand inside a string constant, so the text is split there and joined with
    // @CHAR(34), in parentheses so that the whole stays one operand. Function 0x50 carries a count
    // of its arguments, which may be zero, while 0x3B has no count in its bytecode and takes
    // three.
    const Case cases[] = {
        {Bytecode().string("abc"), "\"abc\""},
        {Bytecode().string(""), "\"\""},
        {Bytecode().string("say \"hi\""), "(\"say \"&@CHAR(34)&\"hi\"&@CHAR(34))"},
        {Bytecode().string("\""), "(@CHAR(34))"},
        {Bytecode().op(OP_NA), "@NA"},
        {Bytecode().op(OP_ERR), "@ERR"},
        {Bytecode().fn(0x26), "@PI"},
        {Bytecode().fn(0x50, 0), "@SUM()"},
        {I(1).integer(2).fn(0x50, 2), "@SUM(1,2)"},
        {I(1).integer(2).integer(3).fn(0x3B), "@IF(1,2,3)"},
        {Bytecode().fn(0x37).fn(0x22), "@INT(@NOW)"},
        {Bytecode().string("A1").fn(0x73), "@@(\"A1\")"},
    };
    for (const Case &c : cases) expectText(c);
    // A string constant holds at most 255 characters in the text, so 300 are written as pieces of
    // 255 and 45.
    std::string joined = "(\"" + std::string(255, 'q') + "\"&\"" + std::string(45, 'q') + "\")";
    expectText({Bytecode().string(over), joined.c_str()});
}

TEST_F(WriteTest, UnreadableBytecodeGivesAnEmptyText) {
    using formula_test::withLength;
    const std::string end(1, char(OP_END));
    // The explicit sizes keep zero bytes inside the strings, which would otherwise end at the
    // first one. The literal after \x06 is split because a hex escape would swallow the letters a,
    // b and c as further digits.
    const std::string cases[] = {
        withLength(""),                                          // no program at all
        withLength(end),                                         // nothing to return
        withLength(std::string("\x05\x01\x00\x05\x02\x00", 6) + end),  // two results
        withLength(std::string("\x05\x01\x00", 3)),              // no end opcode
        withLength(std::string("\x05\x01\x00\x09", 4) + end),    // operator short of operands
        withLength(std::string("\x04", 1) + end),                // parenthesis around nothing
        withLength(std::string("\x05\x01\x00\x50\x02", 5) + end),  // more arguments than pushed
        withLength(std::string("\x05\x01\x00\x50\x80", 5) + end),  // negative count
        withLength(std::string("\x05\x01\x00\x50", 4)),          // count byte missing
        withLength(std::string("\x05\x01", 2)),                  // integer cut short
        withLength(std::string("\x00\x01\x02\x03\x04\x05\x06", 7)),  // double cut short
        withLength(std::string("\x01\x00\x00\x00", 4)),          // cell cut short
        withLength(std::string("\x02\x00\x00\x00\x00\x00\x00\x00", 8)),  // range cut short
        withLength(std::string("\x06" "abc", 4)),                // string without terminator
        withLength(std::string("\x07", 1) + end),
        withLength(std::string("\x19", 1) + end),
        withLength(std::string("\x1E", 1) + end),
        withLength(std::string("\x7A", 1) + end),
        withLength(std::string("\xFC", 1) + end),
        withLength(std::string("\xFF", 1) + end),
    };
    for (const std::string &code : cases) {
        // Starting from 0 makes sure that the error code checked below was set by the call.
        short rc = 0;
        EXPECT_EQ(write(code, kCol, kRow, kContext, &rc), "") << hex(code);
        EXPECT_NE(rc, 0) << hex(code);
    }
    // The length bounds the program even when the bytes after it would
    // complete it: the terminator of this string lies past the length.
    std::string text = withLength(std::string("\x06" "ab", 3)) + std::string("\0\x03", 2);
    // The zero and the 0x03 were added after the length had been taken, so a writer that searched
    // for the terminator without looking at the length would accept this program.
    EXPECT_EQ(write(text, kCol, kRow, kContext), "");
}

TEST_F(WriteTest, OutputIsCutToSizeMinusOneAndAlwaysTerminated) {
    const std::string code = I(1234).integer(5678).op(OP_ADD).code();  // "1234+5678"
    // The text has 9 characters, so size 10 is the first that holds it whole and size 1 leaves
    // room for the terminator alone. With a size of zero or less not a single byte may be touched,
    // which the # filling shows.
    for (short size = -1; size <= 12; ++size) {
        std::vector<char> out(16, '#');
        wksfr(kContext, kCol, kRow, code.data(), out.data(), size);
        if (size <= 0) {
            EXPECT_EQ(std::string(out.begin(), out.end()), std::string(16, '#')) << size;
            continue;
        }
        std::string expected = std::string("1234+5678").substr(0, size_t(size - 1));
        EXPECT_EQ(std::string(out.data()), expected) << "size " << size;
        // Bytes from the given size onward must still hold the filling, even when the text was
        // cut.
        for (size_t i = size_t(size); i < out.size(); ++i) ASSERT_EQ(out[i], '#') << size;
    }
    // The buffer starts with other text, so the empty string has to be written by the failing call
    // itself.
    char out[8] = "junk";
    EXPECT_NE(wksfr(kContext, 0, 0, nullptr, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
}

}  // namespace
