// The walk of a formula's references: the two lists of the plain interface,
// the look-up of one target, bytecode the walk cannot read, and ordering of
// formulas with more references than the lists hold.
#include <cstring>
#include <string>
#include <vector>

#include "quire_test.h"

namespace {

short read16(const char *p) {
    short v;
    std::memcpy(&v, p, 2);
    return v;
}

void put(CQuire &q, int col, int row, const std::string &code) {
    ASSERT_EQ(q.ssPutCellFormulaBin(short(col), short(row), code.data()), 1);
}

}  // namespace

using References = EngineTest;

TEST_F(References, ListsHoldCellsAndOrderedRangesInBytecodeOrder) {
    // In C3: B2 (relative), $A$1, the range D9..B5 (corners swapped), E1.
    std::string code = Bytecode()
                           .cell(1, 1, true, true, 2, 2)
                           .cell(0, 0)
                           .op(0x09)
                           .range(3, 8, 1, 4)
                           .fn(0x50, 1)
                           .op(0x09)
                           .cell(4, 0)
                           .op(0x09)
                           .code();
    put(q, 2, 2, code);
    char cells[1024], ranges[1024];
    cells[0] = ranges[0] = 'x';
    short nc = -1, nr = -1;
    ASSERT_EQ(q.ssGetReferedCells(2, 2, cells, ranges, &nc, &nr), 1);
    EXPECT_EQ(cells[0], 'x');  // the lists start one byte in
    ASSERT_EQ(nc, 3);
    ASSERT_EQ(nr, 1);
    EXPECT_EQ(read16(cells + 1), 1);
    EXPECT_EQ(read16(cells + 3), 1);
    EXPECT_EQ(read16(cells + 5), 0);
    EXPECT_EQ(read16(cells + 9), 4);
    EXPECT_EQ(read16(ranges + 1), 1);
    EXPECT_EQ(read16(ranges + 3), 4);
    EXPECT_EQ(read16(ranges + 5), 3);
    EXPECT_EQ(read16(ranges + 7), 8);

    EXPECT_EQ(q.ssIsCellRefered(2, 2, 1, 1), 1);
    EXPECT_EQ(q.ssIsCellRefered(2, 2, 2, 6), 1);  // inside the range
    EXPECT_EQ(q.ssIsCellRefered(2, 2, 4, 8), 0);
    EXPECT_EQ(q.ssIsCellRefered(9, 9, 0, 0), 0);  // no formula there
    EXPECT_EQ(q.ssGetReferedCells(9, 9, cells, ranges, &nc, &nr), 0);
}

TEST_F(References, UnreadableBytecodeStopsTheWalk) {
    ErrorRecorder errors;
    // A reference before an unknown opcode is still found by the target
    // look-up, but the lists of such a formula are refused.
    put(q, 0, 0, Bytecode().cell(5, 5).byte(0x07).code());
    char cells[1024], ranges[1024];
    short nc = 0, nr = 0;
    EXPECT_EQ(q.ssGetReferedCells(0, 0, cells, ranges, &nc, &nr), 0);
    ASSERT_FALSE(errors.messages.empty());
    EXPECT_EQ(errors.messages.back(), "ssIsCellRefered: Illegal opcode `7'");
    EXPECT_EQ(q.ssIsCellRefered(0, 0, 5, 5), 1);

    // Bytecode whose length ends inside an operand or a string is refused
    // without reading past its length.
    std::string cut = Bytecode().cell(1, 1).code();
    cut[0] = 3;  // the program now ends inside the cell operand
    put(q, 1, 0, cut);
    EXPECT_EQ(q.ssGetReferedCells(1, 0, cells, ranges, &nc, &nr), 0);
    std::string text = Bytecode().string("abc").code();
    text[0] = 3;  // ends before the string's terminator
    put(q, 2, 0, text);
    EXPECT_EQ(q.ssGetReferedCells(2, 0, cells, ranges, &nc, &nr), 0);
}

TEST_F(References, ListsAreBoundedButOrderingSeesEveryReference) {
    // 300 cell references: the plain lists hold 255 of them, ordering all.
    Bytecode b;
    for (int i = 0; i < 300; ++i) {
        b.cell(1, i);
        if (i) b.op(0x09);
    }
    for (int i = 0; i < 300; ++i) put(q, 1, i, Bytecode().integer(1).code());
    put(q, 0, 0, b.code());  // A1 reads B1..B300, listed first
    char cells[1024], ranges[1024];
    short nc = 0, nr = 0;
    ASSERT_EQ(q.ssGetReferedCells(0, 0, cells, ranges, &nc, &nr), 1);
    EXPECT_EQ(nc, 255);
    q.ssOrderCalcTbl();
    const CalcEntry *t = q.Recalc->CalcTable;
    std::vector<short> list;
    for (short i = t[0].next; i; i = t[i].next) list.push_back(i);
    ASSERT_EQ(list.size(), 301u);
    EXPECT_EQ(list.back(), q.ssGetRecalcIndex(0, 0));  // after everything it reads
    EXPECT_EQ(t[q.ssGetRecalcIndex(1, 299)].parent, q.ssGetRecalcIndex(0, 0));
}
