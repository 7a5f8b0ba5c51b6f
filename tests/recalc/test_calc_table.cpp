// The calc table's entries: added at the front of the order list, removed
// to the free list and reused, every change marking the list for ordering.
#include <vector>

#include "quire_test.h"

using CalcTable = EngineTest;

namespace {

std::vector<short> orderList(const CQuire &q) {
    std::vector<short> list;
    for (short i = q.Recalc->CalcTable[0].next; i != 0; i = q.Recalc->CalcTable[i].next)
        list.push_back(i);
    return list;
}

}  // namespace

TEST_F(CalcTable, StartsWithTheHeadEntryOnly) {
    EXPECT_EQ(q.Recalc->CTblEntrys, 1);
    EXPECT_EQ(q.Recalc->freeHead, 0);
    EXPECT_EQ(q.Recalc->ToOrder, 0);
    EXPECT_EQ(q.Recalc->circular, 0);
    EXPECT_TRUE(orderList(q).empty());
}

TEST_F(CalcTable, AddsAtTheFrontAndResetsTheList) {
    // Ordering leaves flags and parents set; the next add resets them all.
    std::string b1 = Bytecode().cell(0, 0).code(), c1 = Bytecode().cell(1, 0).code();
    q.ssPutCellFormulaBin(2, 0, c1.data());
    q.ssPutCellFormulaBin(1, 0, b1.data());
    q.ssOrderCalcTbl();
    ASSERT_EQ(q.Recalc->CalcTable[q.ssGetRecalcIndex(1, 0)].flag, CALC_DIRTY | CALC_ORDERED);
    q.Recalc->circular = 3;
    EXPECT_EQ(q.ssAddToCalcTbl(300, 5), 3);  // the column keeps its low 8 bits
    EXPECT_EQ(orderList(q).front(), 3);
    EXPECT_EQ(orderList(q).size(), 3u);
    const CalcEntry &e = q.Recalc->CalcTable[3];
    EXPECT_EQ(e.col, 300 & 0xFF);
    EXPECT_EQ(e.row, 5);
    for (short i : orderList(q)) {
        EXPECT_EQ(q.Recalc->CalcTable[i].flag, CALC_DIRTY);
        EXPECT_EQ(q.Recalc->CalcTable[i].parent, 0);
    }
    EXPECT_EQ(q.Recalc->ToOrder, 1);
    EXPECT_EQ(q.Recalc->circular, 0);
    EXPECT_EQ(q.Recalc->CTblEntrys, 4);
}

TEST_F(CalcTable, RemovedEntriesAreReusedFirst) {
    std::string code = Bytecode().integer(1).code();
    q.ssPutCellFormulaBin(0, 0, code.data());
    q.ssPutCellFormulaBin(0, 1, code.data());
    q.ssPutCellFormulaBin(0, 2, code.data());
    short middle = q.ssGetRecalcIndex(0, 1);
    q.ssDelContents(0, 1);
    EXPECT_EQ(q.Recalc->freeHead, middle);
    EXPECT_EQ(q.Recalc->CalcTable[middle].flag, CALC_FREE);
    EXPECT_EQ(orderList(q).size(), 2u);
    q.ssPutCellFormulaBin(5, 5, code.data());
    EXPECT_EQ(q.ssGetRecalcIndex(5, 5), middle);
    EXPECT_EQ(q.Recalc->CTblEntrys, 4);
    EXPECT_EQ(q.Recalc->freeHead, 0);
}

TEST_F(CalcTable, RemovalFollowsTheHint) {
    short a = q.ssAddToCalcTbl(0, 0);
    short b = q.ssAddToCalcTbl(1, 0);
    // A hint naming another cell's entry changes nothing.
    EXPECT_EQ(q.ssDelInCalcTbl(0, 0, b), b);
    EXPECT_EQ(orderList(q).size(), 2u);
    // Out-of-table hints change nothing either.
    EXPECT_EQ(q.ssDelInCalcTbl(0, 0, 999), 999);
    EXPECT_EQ(q.ssDelInCalcTbl(0, 0, -4), -4);
    // Without a hint the entry is searched by its cell.
    EXPECT_EQ(q.ssDelInCalcTbl(1, 0, 0), 0);
    EXPECT_EQ(orderList(q), (std::vector<short>{a}));
    EXPECT_EQ(q.ssDelInCalcTbl(9, 9, 0), 0);  // not there
    EXPECT_EQ(q.ssDelInCalcTbl(0, 0, a), 0);
    EXPECT_TRUE(orderList(q).empty());
    EXPECT_EQ(q.Recalc->freeHead, a);
    EXPECT_EQ(q.Recalc->CalcTable[a].next, b);  // the free list runs a, b
}

TEST_F(CalcTable, HintedRemovalComparesTheWholeColumn) {
    // Only the search without a hint goes by the column's low 8 bits.
    short e = q.ssAddToCalcTbl(300, 5);  // kept as column 44
    EXPECT_EQ(q.ssDelInCalcTbl(300, 5, e), e);
    EXPECT_EQ(orderList(q), (std::vector<short>{e}));
    EXPECT_EQ(q.ssDelInCalcTbl(44, 5, e), 0);
    EXPECT_TRUE(orderList(q).empty());
    e = q.ssAddToCalcTbl(300, 5);
    EXPECT_EQ(q.ssDelInCalcTbl(300, 5, 0), 0);
    EXPECT_TRUE(orderList(q).empty());
}

TEST_F(CalcTable, RefusesTheEntryPastItsLimit) {
    for (int i = 1; i <= 32766; ++i)
        ASSERT_EQ(q.ssAddToCalcTbl(short(i % 256), short(i / 256)), i);
    EXPECT_EQ(q.Recalc->CTblEntrys, 32767);
    EXPECT_EQ(q.ssAddToCalcTbl(0, 200), 0);
    EXPECT_EQ(q.Recalc->CTblEntrys, 32767);
    EXPECT_EQ(orderList(q).size(), 32766u);
}
