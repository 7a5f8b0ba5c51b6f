// The operators, one table per family. The families take the kinds of value
// (number, blank, label, string, one-cell range, ERR, NA) differently, and
// the tables show those differences side by side.
#include <cmath>
#include <vector>

#include "eval/stack.h"
#include "postfix.h"

using Operators = EvalTest;

// Fixture row 1: A1 blank, B1 'abc, C1 2, D1 ERR, E1 NA, F1 'ab, G1 'cd, H1 5.

TEST_F(Operators, Arithmetic) {
    // Rows are in postfix order, so "7 2 -" is 7 - 2. A range of two cells is refused before ERR
    // or NA is considered: "err C1..H1 +" fails instead of giving ERR. A zero divisor likewise
    // beats NA, and since blanks and labels count as 0, dividing by one is ERR as well. A string
    // never counts as 0, although a label does.
    const Row rows[] = {
        {"add", "7 2 +", num(9)},
        {"subtract", "7 2 -", num(5)},
        {"multiply", "3 4 *", num(12)},
        {"divide", "7 2 /", num(3.5)},
        {"negate a cell", "C1 neg", num(-2)},
        {"a label counts as 0", "B1 1 +", num(1)},
        {"a blank counts as 0", "A1 1 +", num(1)},
        {"a string is ERR", "\"x\" 1 +", errResult()},
        {"a string divisor is ERR", "1 \"x\" /", errResult()},
        {"divide by zero", "1 0 /", errResult()},
        {"divide by a blank cell", "1 A1 /", errResult()},
        {"divide by a label cell", "1 B1 /", errResult()},
        {"NA over zero is ERR", "na 0 /", errResult()},
        {"NA over a number", "na 2 /", naResult()},
        {"a number over NA", "1 na /", naResult()},
        {"ERR outranks NA", "na err +", errResult()},
        {"negated NA", "na neg", naResult()},
        {"ERR cell", "D1 1 +", errResult()},
        {"NA cell", "1 E1 *", naResult()},
        {"one-cell range is its cell", "H1..H1 1 +", num(6)},
        {"two-cell range fails", "C1..H1 1 +", fails()},
        {"two-cell range fails over NA", "C1..H1 na +", fails()},
        {"two-cell range fails over ERR", "err C1..H1 +", fails()},
        {"power", "2 0.5 ^", num(std::sqrt(2.0))},
        {"negative base, fractional exponent", "-8 1.0 3 / ^", errResult()},
        {"zero to a negative power", "0 -1 ^", errResult()},
        {"overflow is ERR", "1e308 10 *", errResult()},
        {"negative overflow is ERR, not NA", "-1e308 10 *", errResult()},
        {"ISERR sees an overflow", "1e308 10 * @ISERR", num(1)},
        {"a constant beyond the doubles is ERR", "1e400 @ISERR", num(1)},
        {"so is its product with 0", "1e400 0 * 0 +", errResult()},
        {"ERR outranks an overflow's operand", "na 1e308 10 * +", errResult()},
        // ISERR of ("x" + 1) then + 3: the string took only its own entry.
        {"a string leaves the rest intact", "3 \"x\" 1 + @ISERR +", num(4)},
    };
    run(rows);
}

// Unlike arithmetic, these operators let ERR or NA in one operand decide before a two-cell range
// in the other is refused. Sharing one operand check between the two families would change the
// last two rows.
TEST_F(Operators, ComparisonAndLogic) {
    // Blanks make = and <> both 0, so <> can't be computed as the negation of =. The truth rows
    // guard against narrowing: 65536 has sixteen zero low bits and would turn false if cut to 16
    // bits, as 0.5 would if truncated to an integer. The byte 0xC3 is 195 unsigned and sorts after
    // "a" (97); as a signed char it would be -61 and sort before it.
    const Row rows[] = {
        {"numbers equal", "2 2.0 =", num(1)},
        {"less or equal", "2 2 <=", num(1)},
        {"greater or equal", "2 3 >=", num(0)},
        {"greater", "3 2 >", num(1)},
        {"less", "C1 H1 <", num(1)},
        {"case counts", "\"a\" \"A\" =", num(0)},
        {"texts in order", "\"abc\" \"abd\" <", num(1)},
        {"a prefix sorts first", "\"ab\" \"abc\" <", num(1)},
        {"b not equal to a", "\"b\" \"a\" <>", num(1)},
        {"a not equal to b", "\"a\" \"b\" <>", num(1)},
        {"bytes compare unsigned", "\"\xC3\" \"a\" >", num(1)},
        {"label against string", "B1 \"abc\" =", num(1)},
        {"label against label", "F1 G1 <", num(1)},
        {"blank against 0", "A1 0 =", num(0)},
        {"blank against blank", "A1 A1 =", num(0)},
        {"blank against blank, not equal", "A1 A1 <>", num(0)},
        {"number against text", "5 \"x\" >", num(0)},
        {"not equal with a NaN", "-8 1.0 3 / ^ 1 <>", errResult()},
        {"not of one half", "0.5 not", num(0)},
        {"not of minus 0.9", "-0.9 not", num(0)},
        {"65536 is true", "65536.0 1 and", num(1)},
        {"a fraction is true", "0.5 0 or", num(1)},
        {"65537 is true", "65537.0 1 and", num(1)},
        {"beyond 32 bits is true", "1e10 1 and", num(1)},
        {"or", "2 0 or", num(1)},
        {"not of a text", "\"x\" not", num(0)},
        {"texts ANDed", "B1 F1 and", num(0)},
        {"texts ORed", "\"a\" \"a\" or", num(0)},
        {"not of a blank", "A1 not", num(0)},
        {"NA", "na 1 =", naResult()},
        {"NA cell", "E1 1 <", naResult()},
        {"ERR outranks NA", "na err =", errResult()},
        {"ERR cell", "1 D1 and", errResult()},
        {"one-cell range", "H1..H1 5 =", num(1)},
        {"two-cell range fails", "C1..H1 1 =", fails()},
        {"two-cell range against NA is NA", "C1..H1 na =", naResult()},
        {"two-cell range against ERR is ERR", "err C1..H1 <", errResult()},
    };
    run(rows);
}

// NA does not carry through here as it does in arithmetic: anything but a label or string beside a
// text gives ERR. Ranges fail outright, even F1..F1, whose single cell is a label that would be
// accepted on its own.
TEST_F(Operators, Concatenation) {
    const Row rows[] = {
        {"two strings", "\"ab\" \"cd\" &", text("abcd")},
        {"two labels", "F1 G1 &", text("abcd")},
        {"label and string", "\"x\" B1 &", text("xabc")},
        {"with a number", "\"ab\" 1 &", errResult()},
        {"with a blank cell", "\"ab\" A1 &", errResult()},
        {"with NA", "\"ab\" na &", errResult()},
        {"with an NA cell", "E1 \"ab\" &", errResult()},
        {"two numbers", "1 2 &", errResult()},
        {"with a one-cell range", "\"ab\" F1..F1 &", fails()},
        {"with a larger range", "C1..H1 \"ab\" &", fails()},
    };
    run(rows);
}

// A comparison leaves an integer entry; arithmetic leaves a number entry.
TEST_F(Operators, EntryKindsPushed) {
    using namespace evalstack;
    std::vector<unsigned char> stack(kSize);
    // The stack grows downward: top starts at kEmptyTop and falls by the size of each entry
    // pushed.
    short top = kEmptyTop;
    pushInteger(q, stack.data(), &top, 1);
    pushInteger(q, stack.data(), &top, 2);
    ASSERT_EQ(q.ssFileLogical(stack.data(), &top, 0x12), 0);
    // Both operands are gone and one integer entry remains, 3 bytes long: a kind byte and a 16-bit
    // value.
    EXPECT_EQ(top, kEmptyTop - 3);
    EXPECT_EQ(stack[top], ENTRY_INTEGER);
    // The kind byte sits at top itself, so the value starts one byte above it.
    EXPECT_EQ(readI16(&stack[top + 1]), 1);
    // The comparison's 1 stays on the stack as the left operand, so the addition below is 1 + 2.
    pushInteger(q, stack.data(), &top, 2);
    ASSERT_EQ(q.ssFileArith(stack.data(), &top, 0x09), 0);
    // A number entry takes 9 bytes, the kind byte and an 8-byte double, so a top of kEmptyTop - 9
    // also shows that both integer entries were removed.
    EXPECT_EQ(top, kEmptyTop - 9);
    EXPECT_EQ(stack[top], ENTRY_NUMBER);
    EXPECT_EQ(wk1::readDouble(&stack[top + 1]), 3.0);
}

// A refused operand pushes nothing and leaves the top index.
TEST_F(Operators, UnusableOperandPushesNothing) {
    using namespace evalstack;
    std::vector<unsigned char> stack(kSize);
    short top = kEmptyTop;
    // The range spans more than one cell, so it can't stand in for a single value.
    pushRange(q, stack.data(), &top, 0, 0, 1, 1);
    pushInteger(q, stack.data(), &top, 2);
    // Taken after both pushes, so an unchanged top means both operands are still in place.
    short before = top;
    // The three calls run on the same two operands, which works only because each refusal leaves
    // them there for the next.
    EXPECT_EQ(q.ssFileArith(stack.data(), &top, 0x09), 7);
    EXPECT_EQ(q.ssFileLogical(stack.data(), &top, 0x0E), 7);
    // The number alone would make a concatenation ERR, but the range beside it turns the outcome
    // into a refusal.
    EXPECT_EQ(q.ssFileStrCat(stack.data(), &top, 0x18), 7);
    EXPECT_EQ(top, before);
}
