// The list functions: which arguments and cells each one takes.
#include <cmath>

#include "eval/special_values.h"
#include "postfix.h"

// Besides the row-1 cells of EvalTest:
//   A3 1      A4 'lbl   A5 blank
//   B3 3      B4 'lbl   B5 blank
//   C3 'x     C4 'y                   (labels only)
//   D3..D5 blank
//   E3 2      E4 'lbl
//   F3 1e16   F4 -1e16  G3 1          (order of addition shows)
//   H3 ERR    H4 NA
class ListFunctions : public EvalTest {
protected:
    void SetUp() override {
        EvalTest::SetUp();
        q.ssPutValue(0, 2, 1);
        q.ssPutLabel(0, 3, "lbl");
        q.ssPutValue(1, 2, 3);
        q.ssPutLabel(1, 3, "lbl");
        q.ssPutLabel(2, 2, "x");
        q.ssPutLabel(2, 3, "y");
        q.ssPutValue(4, 2, 2);
        q.ssPutLabel(4, 3, "lbl");
        q.ssPutValue(5, 2, 1e16);
        q.ssPutValue(5, 3, -1e16);
        q.ssPutValue(6, 2, 1);
        q.ssPutCellFlag(7, 2, CELL_ERR);
        q.ssPutCellFlag(7, 3, CELL_NA);
    }
};

TEST_F(ListFunctions, SumMinMax) {
    const Row rows[] = {
        {"labels and blanks in a range are ignored", "A3..A5 @SUM/1", num(1)},
        {"a label reference is ignored", "5 B1 @SUM/2", num(5)},
        {"no arguments", "@SUM/0", num(0)},
        {"corners in any order", "A5..A3 @SUM/1", num(1)},
        {"ERR outranks an earlier NA", "1 @NA @ERR @SUM/3", errResult()},
        {"ERR outranks a later NA", "@ERR @NA @SUM/2", errResult()},
        {"NA", "1 @NA @SUM/2", naResult()},
        {"ERR and NA cells in a range", "H3..H4 @SUM/1", errResult()},
        {"NA cell in a range", "H4..H4 1 @SUM/2", naResult()},
        {"consumes all after ERR", "1 7 1 @ERR @SUM/2 @IF", num(7)},
        {"consumes all after an ERR cell", "1 7 1 H3..H4 2 @SUM/3 @IF", num(7)},
        // Last argument first: -1e16 + 1e16 + 1, not (1 + 1e16) - 1e16.
        {"adds in walking order", "1 1e16 -1e16 @SUM/3", num(1)},
        // Column by column: F3 + F4 + G3 + G4.
        {"walks a range by columns", "F3..G4 @SUM/1", num(1)},
        {"max of negatives", "-5 -3 @MAX/2", num(-3)},
        {"max of labels only", "C3..C4 @MAX/1", num(0)},
        {"max over a block", "A3..B5 @MAX/1", num(3)},
        {"min", "4 2 9 @MIN/3", num(2)},
        {"min over a block", "A3..B5 5 @MIN/2", num(1)},
        {"min with NA", "4 E1 @MIN/2", naResult()},
    };
    run(rows);
}

TEST_F(ListFunctions, Count) {
    const Row rows[] = {
        {"non-empty cells of a range", "A3..A5 @COUNT/1", num(2)},
        {"a reference to a blank counts", "A1 @COUNT/1", num(1)},
        {"ERR and NA count", "@ERR @NA @COUNT/2", num(2)},
        {"ERR and NA cells count", "H3..H4 @COUNT/1", num(2)},
        {"a range of blanks", "D3..D5 @COUNT/1", num(0)},
        {"texts count", "\"a\" B1 1 @COUNT/3", num(3)},
    };
    run(rows);
}

TEST_F(ListFunctions, AverageVarianceDeviation) {
    const Row rows[] = {
        {"a label in the range counts as 0", "B3..B5 @AVG/1", num(1.5)},
        {"a range of blanks", "D3..D5 @AVG/1", errResult()},
        {"a label reference counts as 0", "B1 4 @AVG/2", num(2)},
        {"a blank reference counts as 0", "A1 4 @AVG/2", num(2)},
        {"then plus one", "2 4 @AVG/2 1 +", num(4)},
        {"one plus", "1 2 4 @AVG/2 +", num(4)},
        {"NA", "2 @NA @AVG/2", naResult()},
        {"variance", "2 4 @VAR/2", num(1)},
        {"deviation", "2 4 @STD/2", num(1)},
        {"a label counts as 0 in the variance", "E3..E4 @VAR/1", num(1)},
        {"a lone blank reference divides 0 by 0", "A1 @VAR/1", num(NAN)},
        {"deviation of that", "A1 @STD/1", num(NAN)},
        {"variance with NA", "1 @NA @VAR/2", naResult()},
        {"deviation with ERR", "@ERR @STD/1", errResult()},
        {"variance consumes all after ERR", "1 7 1 @ERR 3 @VAR/3 @IF", num(7)},
    };
    run(rows);
}

// A range from a file may reach far past the grid; only cells inside it
// exist, and the walk stays there.
TEST_F(ListFunctions, RangeBeyondTheGridWalksOnlyTheGrid) {
    std::string code = Bytecode().range(-32768, -32768, 32767, 32767).fn(0x52, 1).code();
    Outcome o = evaluateCode(q, code);
    ASSERT_EQ(o.ret, 0);
    // Row 1: B1 to I1; rows 3-4: A, B, C, E, F and H twice, G once.
    EXPECT_EQ(o.value, 8 + 13);
}
