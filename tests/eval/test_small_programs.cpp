// Programs of plain operands and arithmetic operators take a path of their
// own, without the stack. Each program here is evaluated both ways, by
// ssEvalForm (which takes the small path) and by the stack alone, and the
// two must agree bit for bit: on every operand kind and operator, on the
// shapes next to the small one, and on random programs.
#include <cstring>
#include <random>
#include <string>

#include "eval/evaluator.h"
#include "eval/small_programs.h"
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

Outcome onStack(CQuire &q, const std::string &program) {
    const std::string code = postfix::program(program);
    char text[256] = "untouched";
    ResultType result{0xEE, -99.0, text};
    const short ret = evalOnStack(q, 0, 0, code.data(), &result);
    return {ret, result.type, result.value, text};
}

bool takesSmallPath(CQuire &q, const std::string &program) {
    const std::string code = postfix::program(program);
    char text[256] = "";
    ResultType result{0xEE, -99.0, text};
    return evalSmallArithmetic(q, 0, 0, code.data(), &result);
}

std::string describe(const Outcome &o) {
    return std::to_string(o.ret) + "/" + std::to_string(int(o.type)) + "/" + std::to_string(o.value);
}

void expectBothPathsAgree(CQuire &q, const std::string &program) {
    const Outcome quick = evaluate(q, program), stacked = onStack(q, program);
    EXPECT_TRUE(sameOutcome(quick, stacked))
        << program << ": " << describe(quick) << " against " << describe(stacked);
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
                ASSERT_TRUE(takesSmallPath(q, program)) << program;
                expectBothPathsAgree(q, program);
                expectBothPathsAgree(q, program + " neg");
            }
}

// Random programs of operands, operators and no-op opcodes, as deep as the
// small path goes and one deeper: the same outcome either way.
TEST_F(SmallPrograms, RandomArithmeticProgramsGiveWhatTheStackGives) {
    std::mt19937 random(20270102);
    auto pick = [&](auto &list) { return list[random() % std::size(list)]; };
    int small = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string program;
        int depth = 0;
        const int steps = 1 + int(random() % 40);
        for (int i = 0; i < steps; ++i) {
            const unsigned choice = random() % 8;
            if (choice < 3 || depth < 2) {
                program += std::string(pick(kOperands)) + " ";
                ++depth;
            } else if (choice < 6) {
                program += std::string(pick(kOperators)) + " ";
                --depth;
            } else {
                program += choice == 6 ? "neg " : (random() % 2 ? "paren " : "plus ");
            }
        }
        while (depth-- > 1) program += std::string(pick(kOperators)) + " ";
        if (takesSmallPath(q, program)) ++small;
        expectBothPathsAgree(q, program);
    }
    EXPECT_GT(small, 1000) << "most of these programs are small";
}

// The shapes next to the small one: no-effect opcodes anywhere, a third
// operand, a missing operator, a unary operator, a string.
TEST_F(SmallPrograms, NeighbouringShapesKeepTheirResults) {
    const char *const deep = "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 + + + + + + + + + + + + + + + +";
    EXPECT_FALSE(takesSmallPath(q, deep)) << "seventeen entries deep";
    EXPECT_TRUE(takesSmallPath(q, "C1 1 + 4 * neg paren")) << "a chain of operators";
    EXPECT_FALSE(takesSmallPath(q, "C1 7")) << "no operator";
    EXPECT_FALSE(takesSmallPath(q, "C1 H1 neg")) << "two entries left";
    const Row rows[] = {
        {"unary plus after the cell", "C1 plus 1 +", num(3)},
        {"parentheses around everything", "plus C1 paren H1 paren * paren", num(10)},
        {"a third operand below", "100 C1 1 +", num(3)},
        {"a third operand after", "C1 1 + 4 *", num(12)},
        {"seventeen entries deep", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 + + + + + + + + + + + + + + + +",
         num(17)},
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
