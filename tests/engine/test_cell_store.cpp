// The sparse cell store: finding, creating and deleting cells, the one-cell
// cache and the used ranges.
#include "engine/alloc.h"
#include "quire_test.h"

using CellStore = EngineTest;

TEST_F(CellStore, LookupInAnUntouchedRegionAllocatesNothing) {
    // Blocks are counted against a baseline because the engine already holds some; a look-up that
    // built a directory level on its way down would raise the count.
    long before = quireAllocLive();
    EXPECT_EQ(q.ssGetCellAddr(100, 4000), nullptr);
    EXPECT_EQ(q.sslib_get_row_ptr(q.sheet, 100, 4000), nullptr);
    EXPECT_EQ(quireAllocLive(), before);
}

TEST_F(CellStore, InvalidAddressesAreRefusedEverywhere) {
    struct Case {
        // Columns run 0..255 and rows 0..8191, so 256 and 8192 are the first values past each end.
        // The negative pairs catch a check that tests only the upper bounds.
        short col, row;
    } cases[] = {{256, 0}, {0, 8192}, {-1, 0}, {0, -1}, {-32768, -32768}, {32767, 32767}};
    for (const Case &c : cases) {
        EXPECT_EQ(q.sslib_col_row_ok(c.col, c.row), 0);
        EXPECT_EQ(q.ssGetCellAddr(c.col, c.row), nullptr);
        EXPECT_EQ(q.ssCreateCell(c.col, c.row), nullptr);
        // The raw look-ups and creation must not index outside the directory.
        EXPECT_EQ(q.sslib_get_cell_ptr(q.sheet, c.col, c.row), nullptr);
        EXPECT_EQ(q.sslib_create_cell(c.col, c.row), nullptr);
    }
    EXPECT_EQ(q.sslib_col_row_ok(255, 8191), 1);
    EXPECT_NE(q.ssCreateCell(255, 8191), nullptr);
}

TEST_F(CellStore, NewCellHasItsInitialValues) {
    MemCell *c = q.ssCreateCell(3, 7);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->value, 0.0);
    // Formula slot 0 is a real slot, so "no formula" is -1 here, while calcIndex uses 0 for a cell
    // that is not in the recalculation table.
    EXPECT_EQ(c->formIndex, -1);
    EXPECT_EQ(c->calcIndex, 0);
    EXPECT_EQ(c->format, 0xFF);
    EXPECT_EQ(c->Flag, 0);
    EXPECT_EQ(c->attr.decimals, 2);
    EXPECT_EQ(c->attr.hostWordA, 0);
    EXPECT_EQ(q.ssGetCellAddr(3, 7), c);
}

TEST_F(CellStore, DeletedCellAnswersNullFromTheCacheUntilRecreated) {
    q.ssPutValue(2, 2, 1.0);
    ASSERT_NE(q.ssGetCellAddr(2, 2), nullptr);
    q.sslib_del_one_cell(2, 2);
    // A pointer left in the cache would be handed out by the next look-up after its cell is gone.
    EXPECT_EQ(q.cacheCell, nullptr);
    EXPECT_EQ(q.ssGetCellAddr(2, 2), nullptr);
    // Creation has to refresh the cache too, or the null remembered for this address would hide
    // the new cell.
    MemCell *again = q.ssCreateCell(2, 2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(q.cacheCell, again);
    EXPECT_EQ(q.ssGetCellAddr(2, 2), again);
}

TEST_F(CellStore, CreatingOverAnExistingCellGivesAFreshOne) {
    q.ssPutLabel(1, 1, "old");
    q.ssPutDecimal(1, 1, 5);
    MemCell *fresh = q.sslib_create_cell(1, 1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Flag, 0);
    EXPECT_EQ(fresh->attr.decimals, 2);
    EXPECT_EQ(q.sslib_get_cell_addr(1, 1), fresh);
}

TEST_F(CellStore, UsedRangesWidenAsCellsAreCreated) {
    q.ssCreateCell(5, 10);
    // The range starts at column 0, row 0, so a single cell at (5, 10) gives 0..5 by 0..10 and not
    // a one-cell range.
    RangeType expect{0, 0, 5, 10};
    for (const RangeType *r : {&q.usedRange, q.sheet->sheetRange}) {
        EXPECT_EQ(r->col1, expect.col1);
        EXPECT_EQ(r->row1, expect.row1);
        EXPECT_EQ(r->col2, expect.col2);
        EXPECT_EQ(r->row2, expect.row2);
    }
    // A cell inside the range leaves the bounds alone: 3 is below 5 and 2 below 10, yet both last
    // bounds stay.
    q.ssCreateCell(3, 2);
    EXPECT_EQ(q.usedRange.col2, 5);
    EXPECT_EQ(q.usedRange.row2, 10);
}

TEST_F(CellStore, WideningMovesOneBoundPerAxis) {
    // A coordinate below the first bound lowers it and leaves the last alone.
    q.usedRange = RangeType{10, 10, 20, 20};
    q.sslib_update_range(5, 30);
    EXPECT_EQ(q.usedRange.col1, 5);
    EXPECT_EQ(q.usedRange.col2, 20);
    EXPECT_EQ(q.usedRange.row1, 10);
    EXPECT_EQ(q.usedRange.row2, 30);
}

TEST(CellStoreEnd, EndCellIsBeforeTheLastUsedColumn) {
    CQuire q;
    ASSERT_NE(q.sslib_new(), nullptr);
    q.ssCreateCell(1, 2);  // B3
    char text[16];
    q.sslib_get_end_cell(text);
    EXPECT_STREQ(text, "A3");
    short row = 0, col = 0;
    // This overload takes the row first, unlike the col, row order of the cell methods. Its
    // numbers count from 1, so row 3 and column 1 name the same A3.
    q.sslib_get_end_cell(&row, &col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 1);
    q.sslib_close();
}

TEST(CellStoreEnd, DeleteAllThenNewKeepsTheUsedRange) {
    CQuire q;
    ASSERT_NE(q.sslib_new(), nullptr);
    q.ssPutValue(7, 9, 1.0);
    EXPECT_EQ(q.ssDelAllCells(), 1);
    // The sheet itself goes with its cells, so sslib_new must run before cells are used again. A
    // cacheCol of -1 matches no valid column, so the cache cannot answer for a deleted cell.
    EXPECT_EQ(q.sheet, nullptr);
    EXPECT_EQ(q.cacheCol, -1);
    ASSERT_NE(q.sslib_new(), nullptr);
    EXPECT_EQ(q.ssGetCellAddr(7, 9), nullptr);
    // usedRange belongs to the engine and outlives the sheet, whereas the new sheet's own range
    // starts again from 0.
    EXPECT_EQ(q.usedRange.col2, 7);
    EXPECT_EQ(q.usedRange.row2, 9);
    EXPECT_EQ(q.sheet->sheetRange->col2, 0);
    q.sslib_close();
}

TEST(CellStoreRelease, ClosingReleasesEveryBlock) {
    long before = quireAllocLive();
    {
        CQuire q;
        ASSERT_NE(q.sslib_new(), nullptr);
        // The steps spread 16 columns by 28 rows, 448 labels, over the whole address space, up to
        // column 255 and row 8127.
        for (short c = 0; c < 256; c += 17)
            for (short r = 0; r < 8192; r += 301) q.ssPutLabel(c, r, "text");
        q.sslib_close();
    }
    EXPECT_EQ(quireAllocLive(), before);
}
