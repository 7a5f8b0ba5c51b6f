// The list functions: which arguments and cells each one takes.
#include <cmath>
#include <random>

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
        {"a lone blank reference divides 0 by 0", "A1 @VAR/1", errResult()},
        {"deviation of that", "A1 @STD/1", errResult()},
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

// Ranges are read block by block from the store: ranges crossing the
// boundaries of its 64-row blocks and 32-column bands, over missing blocks,
// missing rows and empty slots, give what reading each cell gives.
TEST_F(ListFunctions, RangesAcrossStoreBlocksReadEveryCell) {
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        const short col = short(26 + rng() % 12), row = short(40 + rng() % 200);
        // Each cell keeps one kind, whenever it is drawn again.
        const int kind = (col * 7 + row) % 8;
        if (kind == 0) {
            q.ssPutLabel(col, row, "t");
        } else if (kind == 1) {
            q.ssPutCellFlag(col, row, row % 2 ? CELL_ERR : CELL_NA);
        } else {
            q.ssPutValue(col, row, double(rng() % 100));
        }
    }
    q.ssPutValue(40, 300, 5);  // a block of its own, far from the rest
    const int ranges[][4] = {{26, 40, 37, 239}, {31, 60, 32, 70}, {30, 0, 33, 400},
                             {36, 127, 36, 129}, {27, 250, 40, 330}, {29, 63, 29, 64}};
    for (const auto &r : ranges) {
        double sum = 0, count = 0;
        bool err = false, na = false;
        for (short c = short(r[0]); c <= r[2]; ++c)
            for (short row = short(r[1]); row <= r[3]; ++row) {
                double v;
                char *text;
                const unsigned char type = q.ssGetCellValue(c, row, &v, &text);
                err |= type == 254;
                na |= type == 253;
                if (type == 128) sum += v;
                if (type != 0) count += 1;
            }
        SCOPED_TRACE(testing::Message() << r[0] << "," << r[1] << ".." << r[2] << "," << r[3]);
        Outcome s = evaluateCode(q, Bytecode().range(r[0], r[1], r[2], r[3]).fn(0x50, 1).code());
        Outcome n = evaluateCode(q, Bytecode().range(r[0], r[1], r[2], r[3]).fn(0x52, 1).code());
        ASSERT_EQ(s.ret, 0);
        EXPECT_EQ(int(s.type), err ? 1 : na ? 2 : 128);
        if (!err && !na) {
            EXPECT_EQ(s.value, sum);
        }
        EXPECT_EQ(n.value, count);
    }
}
