// Programs of one arithmetic operator between two plain operands take a
// path of their own, without the stack. Appending "neg neg" leaves a result
// bit for bit as it was but sends the program down the stack, so the two
// paths are compared on every operand kind and operator.
#include <cstring>
#include <string>

#include "postfix.h"

namespace {

class SmallPrograms : public EvalTest {
protected:
    void SetUp() override {
        EvalTest::SetUp();
        q.ssPutValue(9, 0, -0.0);                       // J1
        q.ssPutValue(10, 0, 1e308);                     // K1
        q.ssPutCellFormulaStr(11, 0, 127, "+B1");       // L1: a formula giving a text
        q.ssPutCellFormulaStr(12, 0, 127, "+C1/A1");    // M1: a formula giving ERR
    }
};

bool sameOutcome(const Outcome &a, const Outcome &b) {
    return a.ret == b.ret && a.type == b.type && a.text == b.text &&
           std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

// The kinds of operand: blank, label, number, ERR and NA cells, -0, a huge
// number, formula cells with a text and an ERR result, the last cell of the
// sheet (blank), integers and numbers, and a constant too large to be one.
const char *const kOperands[] = {"A1", "B1", "C1", "D1", "E1", "H1", "J1", "K1", "L1",
                                 "M1", "IV8192", "0", "-3", "7", "0.0", "0.5", "1e308", "1e400"};
const char *const kOperators[] = {"+", "-", "*", "/", "^"};

TEST_F(SmallPrograms, GiveWhatTheStackGivesForEveryOperandAndOperator) {
    for (const char *a : kOperands)
        for (const char *b : kOperands)
            for (const char *op : kOperators) {
                const std::string program = std::string(a) + " " + b + " " + op;
                const Outcome quick = evaluate(q, program);
                const Outcome stacked = evaluate(q, program + " neg neg");
                EXPECT_TRUE(sameOutcome(quick, stacked))
                    << program << ": " << quick.ret << "/" << int(quick.type) << "/" << quick.value
                    << " against " << stacked.ret << "/" << int(stacked.type) << "/"
                    << stacked.value;
            }
}

// The shapes next to the small one: no-effect opcodes anywhere, a third
// operand, a missing operator, a unary operator, a string.
TEST_F(SmallPrograms, NeighbouringShapesKeepTheirResults) {
    const Row rows[] = {
        {"unary plus after the cell", "C1 plus 1 +", num(3)},
        {"parentheses around everything", "plus C1 paren H1 paren * paren", num(10)},
        {"a third operand below", "100 C1 1 +", num(3)},
        {"a third operand after", "C1 1 + 4 *", num(12)},
        {"no operator: the top entry", "C1 7", num(7)},
        {"negate leaves two entries", "C1 H1 neg", num(-5)},
        {"a string operand", "C1 \"x\" +", errResult()},
        {"a one-cell range", "H1..H1 1 +", num(6)},
        {"comparison is no arithmetic", "C1 2 =", num(1)},
        {"an overflow is ERR", "K1 K1 *", errResult()},
        {"a NaN is ERR", "-3 0.5 ^", errResult()},
        {"zero to a negative power is ERR", "0 -1 ^", errResult()},
    };
    run(rows);
}

// A program whose length stops before its operator or its end opcode runs
// out, whatever bytes follow in memory.
TEST_F(SmallPrograms, ProgramsCutShortFail) {
    const std::string whole = postfix::program("C1 1 +");
    for (size_t cut = 1; cut <= 2; ++cut) {
        std::string code = whole;
        const size_t length = code.size() - 2 - cut;
        code[0] = char(length & 0xFF);
        code[1] = char(length >> 8);
        ErrorRecorder errors;
        EXPECT_EQ(evaluateCode(q, code).ret, 1) << "cut " << cut;
    }
}

// Recalculation stores what evaluation gives, relative references included.
TEST_F(SmallPrograms, RecalculationStoresTheResults) {
    // N1 = +M1+1 (ERR), N2 = +E1*2 (NA), N3 = +N4-1.5 typed relative, N4 = 0.5+H1.
    q.ssPutCellFormulaStr(13, 0, 127, "+M1+1");
    q.ssPutCellFormulaStr(13, 1, 127, "+E1*2");
    q.ssPutCellFormulaStr(13, 2, 127, "+N4-1.5");
    q.ssPutCellFormulaStr(13, 3, 127, "0.5+H1");
    q.ssPutValue(7, 0, 9);
    q.sslib_recalc(1);
    double value;
    char *label;
    EXPECT_EQ(q.ssGetCellValue(13, 0, &value, &label), TYPE_ERR);
    EXPECT_EQ(q.ssGetCellValue(13, 1, &value, &label), TYPE_NA);
    ASSERT_EQ(q.ssGetCellValue(13, 3, &value, &label), TYPE_NUMBER);
    EXPECT_EQ(value, 9.5);
    ASSERT_EQ(q.ssGetCellValue(13, 2, &value, &label), TYPE_NUMBER);
    EXPECT_EQ(value, 8.0);
}

}  // namespace
