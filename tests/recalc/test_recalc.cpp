// Recalculation: full recalculation in natural, column and row order with
// its passes, update recalculation and the marking of dependents, and the
// calc-table report.
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "quire_test.h"
#include "recalc_reference.h"

namespace {

void put(CQuire &q, int col, int row, const Bytecode &b) {
    std::string code = b.code();
    ASSERT_EQ(q.ssPutCellFormulaBin(short(col), short(row), code.data()), 1);
}

Bytecode plusOne(int col, int row) { return Bytecode().cell(col, row).integer(1).op(0x09); }

// A formula that counts its own evaluations: itself plus one.
Bytecode counter(int col, int row) { return plusOne(col, row); }

}  // namespace

using Recalc = EngineTest;

TEST_F(Recalc, SheetWithoutFormulasIsLeftAlone) {
    q.ssPutValue(0, 0, 1.0);
    EXPECT_EQ(q.sslib_recalc(1), 1);
    EXPECT_EQ(q.sslib_recalc(0), 1);
    EXPECT_EQ(q.ssGetValue(0, 0), 1.0);
}

TEST_F(Recalc, NaturalOrderEvaluatesDependenciesFirst) {
    q.ssPutValue(0, 0, 5.0);
    put(q, 2, 0, plusOne(1, 0));  // C1 = B1+1, entered before B1
    put(q, 1, 0, plusOne(0, 0));  // B1 = A1+1
    q.sslib_recalc(1);
    EXPECT_EQ(q.ssGetValue(1, 0), 6.0);
    EXPECT_EQ(q.ssGetValue(2, 0), 7.0);
    for (short i = q.Recalc->CalcTable[0].next; i; i = q.Recalc->CalcTable[i].next)
        EXPECT_EQ(q.Recalc->CalcTable[i].flag & CALC_DIRTY, 0);
}

TEST_F(Recalc, EachPassEvaluatesEveryFormulaOnce) {
    put(q, 0, 0, counter(0, 0));
    put(q, 1, 0, counter(1, 0));
    q.CalcCount = 3;
    q.sslib_recalc(1);
    EXPECT_EQ(q.ssGetValue(0, 0), 3.0);
    EXPECT_EQ(q.ssGetValue(1, 0), 3.0);
    q.CalcCount = 0;  // no passes at all
    q.sslib_recalc(1);
    EXPECT_EQ(q.ssGetValue(0, 0), 3.0);
}

TEST_F(Recalc, CircularPairGrowsByOnePerRecalculation) {
    put(q, 0, 0, plusOne(1, 0));              // A1 = B1+1
    put(q, 1, 0, Bytecode().cell(0, 0));      // B1 = A1
    for (int i = 1; i <= 3; ++i) {
        q.sslib_recalc(1);
        EXPECT_EQ(q.ssGetValue(0, 0), double(i));
        EXPECT_EQ(q.ssGetValue(1, 0), double(i));
    }
}

TEST_F(Recalc, ColumnAndRowOrdersSweepTheUsedRange) {
    // Each formula records how many formulas ran before it: it reads a
    // counter cell Z1, and the counter is bumped by its own formula... the
    // simplest witness is the value each cell sees of its neighbours.
    // A1 = B2+1, B1 = A1+1, A2 = B1+1, B2 = A2+1, all starting at 0.
    put(q, 0, 0, plusOne(1, 1));
    put(q, 1, 0, plusOne(0, 0));
    put(q, 0, 1, plusOne(1, 0));
    put(q, 1, 1, plusOne(0, 1));
    for (short c = 0; c < 2; ++c)
        for (short r = 0; r < 2; ++r) q.ssGetCellAddr(c, r)->value = 0;

    q.calcOrder = 0xFF;  // row by row: A1, B1, A2, B2
    q.sslib_recalc(1);
    EXPECT_EQ(q.ssGetValue(0, 0), 1.0);
    EXPECT_EQ(q.ssGetValue(1, 0), 2.0);
    EXPECT_EQ(q.ssGetValue(0, 1), 3.0);
    EXPECT_EQ(q.ssGetValue(1, 1), 4.0);

    q.calcOrder = 1;  // column by column: A1, A2, B1, B2
    q.sslib_recalc(1);
    EXPECT_EQ(q.ssGetValue(0, 0), 5.0);   // B2 was 4
    EXPECT_EQ(q.ssGetValue(0, 1), 3.0);   // B1 was 2
    EXPECT_EQ(q.ssGetValue(1, 0), 6.0);   // A1 is now 5
    EXPECT_EQ(q.ssGetValue(1, 1), 4.0);   // A2 is now 3
}

TEST_F(Recalc, UpdateReachesLaterReadersThroughTheirReferences) {
    put(q, 2, 0, plusOne(1, 0));  // C1 = B1+1
    put(q, 1, 0, plusOne(0, 0));  // B1 = A1+1
    q.sslib_recalc(1);
    q.ssPutValue(0, 0, 10.0);
    q.ssCellToCalc(0, 0);
    const CalcEntry *t = q.Recalc->CalcTable;
    EXPECT_TRUE(t[q.ssGetRecalcIndex(1, 0)].flag & CALC_DIRTY);
    // B1 was listed first and pulled nothing: C1 is reached only when the
    // update recalculation looks for the readers of B1.
    EXPECT_FALSE(t[q.ssGetRecalcIndex(2, 0)].flag & CALC_DIRTY);
    q.sslib_recalc(0);
    EXPECT_EQ(q.ssGetValue(1, 0), 11.0);
    EXPECT_EQ(q.ssGetValue(2, 0), 12.0);
}

TEST_F(Recalc, UpdateFollowsTheParentChain) {
    // C1, listed first, pulled B1 in front of itself: marking A1's readers
    // marks B1 and, along its parent link, C1.
    put(q, 1, 0, plusOne(0, 0));  // B1 = A1+1
    put(q, 2, 0, plusOne(1, 0));  // C1 = B1+1: entered after B1, listed first
    q.sslib_recalc(1);
    const CalcEntry *t = q.Recalc->CalcTable;
    ASSERT_EQ(t[q.ssGetRecalcIndex(1, 0)].parent, q.ssGetRecalcIndex(2, 0));
    q.ssPutValue(0, 0, 4.0);
    q.ssCellToCalc(0, 0);
    EXPECT_TRUE(t[q.ssGetRecalcIndex(2, 0)].flag & CALC_DIRTY);
    q.sslib_recalc(0);
    EXPECT_EQ(q.ssGetValue(2, 0), 6.0);
}

TEST_F(Recalc, CellRemovedBehindTheTableMarksNothing) {
    // B1 leaves the store but its entry stays listed: with no formula there
    // it reads nothing, so neither A1's change nor the update reaches C1.
    put(q, 2, 0, plusOne(1, 0));  // C1 = B1+1
    put(q, 1, 0, plusOne(0, 0));  // B1 = A1+1
    q.sslib_recalc(0);
    ASSERT_EQ(q.ssGetValue(2, 0), 2.0);
    q.sslib_del_one_cell(1, 0);
    q.ssPutValue(0, 0, 5.0);
    q.ssCellToCalc(0, 0);
    EXPECT_EQ(q.Recalc->CalcTable[q.ssGetRecalcIndex(2, 0)].flag & CALC_DIRTY, 0);
    for (short i = q.Recalc->CalcTable[0].next; i; i = q.Recalc->CalcTable[i].next)
        EXPECT_EQ(q.Recalc->CalcTable[i].flag & CALC_DIRTY, 0) << i;
    q.sslib_recalc(0);
    EXPECT_EQ(q.ssGetValue(2, 0), 2.0);
}

TEST_F(Recalc, RangeRecalculationIgnoresTheCalcTable) {
    put(q, 0, 0, counter(0, 0));
    put(q, 0, 1, counter(0, 1));
    put(q, 5, 5, counter(5, 5));
    RangeType range{0, 0, 0, 3};
    EXPECT_EQ(q.ssRecalcCells(&range, 2, 255), 0);
    EXPECT_EQ(q.ssGetValue(0, 0), 2.0);
    EXPECT_EQ(q.ssGetValue(0, 1), 2.0);
    EXPECT_EQ(q.ssGetValue(5, 5), 0.0);
}

TEST_F(Recalc, FailedEvaluationStopsTheRecalculation) {
    put(q, 0, 0, counter(0, 0));
    put(q, 0, 1, Bytecode().range(3, 3, 4, 4).integer(1).op(0x09));  // unusable: fails
    put(q, 0, 2, counter(0, 2));
    q.sslib_recalc(1);
    // The list runs A3, A2, A1: A3 is evaluated, A2 fails, A1 keeps its value.
    EXPECT_EQ(q.ssGetValue(0, 2), 1.0);
    EXPECT_EQ(q.ssGetValue(0, 0), 0.0);
}

TEST_F(Recalc, PrintedTableHasItsFixedForm) {
    std::remove("calc.tab");
    q.ssPrintCalcTbl();
    put(q, 1, 2, plusOne(0, 0));
    q.ssPrintCalcTbl();
    std::ifstream in("calc.tab");
    std::stringstream text;
    text << in.rdbuf();
    const std::string stars(48, '*');
    EXPECT_EQ(text.str(), "\n" + stars + "\n\nCalcEntry 0  row=0  col=0  flag=0  next=0  parent=0" +
                              "\n" + stars + "\n\nCalcEntry 0  row=0  col=0  flag=0  next=1  parent=0" +
                              "\nCalcEntry 1  row=2  col=1  flag=1  next=0  parent=0");
    std::remove("calc.tab");
}

TEST_F(Recalc, TracedRecalculationReportsEachEntry) {
    put(q, 0, 0, counter(0, 0));
    ErrorRecorder errors;
    q.ssCalcTblError("check");
    ASSERT_EQ(errors.messages.size(), 2u);
    EXPECT_EQ(errors.messages[0], "check   Recalc->CTblEntrys 2  Recalc->ToOrder 1  CalcCount 1");
    EXPECT_EQ(errors.messages[1], "ssRecalcFullTbl  i=0  next 1  calc->col  0    calc->row  0");
    EXPECT_EQ(q.ssGetValue(0, 0), 1.0);
}

// ---- update recalculation against the plain algorithm -----------------------------------

namespace {

struct RandomSheet {
    std::vector<std::pair<int, int>> values, formulas;
};

RandomSheet buildRandom(std::vector<CQuire *> engines, unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int bound) { return int(rng() % unsigned(bound)); };
    RandomSheet sheet;
    for (int i = 0; i < 8; ++i) {
        std::pair<int, int> at{pick(4), pick(10)};
        sheet.values.push_back(at);
        double v = pick(9);
        for (CQuire *q : engines) q->ssPutValue(short(at.first), short(at.second), v);
    }
    const int n = 4 + pick(40);
    for (int i = 0; i < n; ++i) {
        std::pair<int, int> at{4 + pick(5), pick(12)};
        Bytecode b;
        int refs = 1 + pick(3);
        for (int k = 0; k < refs; ++k) {
            if (pick(4) == 0) {
                int c = pick(9), r = pick(12);
                b.range(c, r, c + pick(2), r + pick(3)).fn(0x50, 1);
            } else {
                b.cell(pick(9), pick(12));
            }
            if (k > 0) b.op(0x09);
        }
        b.integer(1).op(0x09);
        std::string code = b.code();
        for (CQuire *q : engines) q->ssPutCellFormulaBin(short(at.first), short(at.second), code.data());
        sheet.formulas.push_back(at);
    }
    return sheet;
}

std::string values(CQuire &q) {
    std::string s;
    for (short c = 0; c < 9; ++c)
        for (short r = 0; r < 12; ++r) s += std::to_string(q.ssGetValue(c, r)) + " ";
    return s;
}

void plainFullRecalc(CQuire &q) {
    reference::order(q);
    CalcEntry *t = q.Recalc->CalcTable;
    for (short e = t[0].next; e; e = t[e].next) {
        q.ssEvalCellValue(t[e].col, t[e].row);
        t[e].flag &= ~0x01;
    }
}

}  // namespace

TEST(RecalcDifferential, UpdateRecalculationMatchesThePlainAlgorithm) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        CQuire fast, plain;
        fast.sslib_new();
        plain.sslib_new();
        RandomSheet sheet = buildRandom({&fast, &plain}, seed);
        fast.CalcCount = plain.CalcCount = short(1 + seed % 3);
        fast.sslib_recalc(1);
        plainFullRecalc(plain);
        for (int pass = 0; pass < plain.CalcCount - 1; ++pass) {
            CalcEntry *t = plain.Recalc->CalcTable;
            for (short e = t[0].next; e; e = t[e].next) {
                plain.ssEvalCellValue(t[e].col, t[e].row);
                t[e].flag &= ~0x01;
            }
        }
        ASSERT_EQ(reference::tableState(fast), reference::tableState(plain)) << seed;
        ASSERT_EQ(values(fast), values(plain)) << seed;

        std::mt19937 rng(seed);
        for (int change = 0; change < 4; ++change) {
            auto at = sheet.values[rng() % sheet.values.size()];
            if (change == 3) at = sheet.formulas[rng() % sheet.formulas.size()];  // a formula cell
            double v = double(rng() % 50);
            fast.ssPutValue(short(at.first), short(at.second), v);
            plain.ssPutValue(short(at.first), short(at.second), v);
            fast.ssCellToCalc(short(at.first), short(at.second));
            reference::cellToCalc(plain, short(at.first), short(at.second));
            ASSERT_EQ(reference::tableState(fast), reference::tableState(plain))
                << seed << " change " << change;
            fast.sslib_recalc(0);
            reference::recalcUpdate(plain, nullptr);
            ASSERT_EQ(reference::tableState(fast), reference::tableState(plain))
                << seed << " change " << change;
            ASSERT_EQ(values(fast), values(plain)) << seed << " change " << change;
        }
        fast.sslib_close();
        plain.sslib_close();
    }
}

// ---- edits, orderings and recalculations mixed, against the plain algorithms ----------

namespace {

constexpr int kCols = 8, kRows = 12;
constexpr unsigned char kOrders[] = {0, 1, 0xFF};  // natural, by column, by row

// One random formula: cell and range references anywhere in the sheet, now
// and then one the walk cannot read or one whose evaluation fails.
std::string randomFormula(std::mt19937 &rng) {
    auto pick = [&](int bound) { return int(rng() % unsigned(bound)); };
    if (pick(14) == 0) return Bytecode().cell(pick(kCols), pick(kRows)).byte(0x7A).code();
    Bytecode b;
    const int refs = 1 + pick(3);
    for (int k = 0; k < refs; ++k) {
        if (pick(4) == 0) {
            int c = pick(kCols), r = pick(kRows);
            b.range(c, r, c + pick(3), r + pick(3)).fn(0x50, 1);
        } else {
            b.cell(pick(kCols), pick(kRows));
        }
        if (k > 0) b.op(0x09);
    }
    if (pick(14) == 0) b.range(0, 0, 1, 1).op(0x09);  // an unusable argument: fails
    return b.integer(1).op(0x09).code();
}

enum class Step { Put, Delete, DropCell, Change, Order, Full, Update, Count };

template <typename E, typename P>
void compareStep(CQuire &q, E engineStep, P plainStep, const std::string &where) {
    reference::compareStep(q, kCols, kRows, engineStep, plainStep, where);
}

}  // namespace

TEST(RecalcDifferential, MixedEditsAndRecalculationsMatchThePlainAlgorithms) {
    ErrorRecorder quiet;  // unreadable formulas report through ssEPrintf
    int stopped = 0, circular = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int bound) { return int(rng() % unsigned(bound)); };
        CQuire q;
        ASSERT_NE(q.sslib_new(), nullptr);
        for (int i = 0; i < 6; ++i) q.ssPutValue(short(pick(3)), short(pick(kRows)), double(pick(9)));
        for (int i = 0; i < 40; ++i) {
            const short col = short(pick(kCols)), row = short(pick(kRows));
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(i);
            switch (Step(pick(int(Step::Count)))) {
                case Step::Put:
                    for (int k = 0; k < 3; ++k) {
                        std::string code = randomFormula(rng);
                        q.ssPutCellFormulaBin(short(3 + pick(kCols - 3)), short(pick(kRows)),
                                              code.data());
                    }
                    break;
                case Step::Delete: q.ssDelContents(col, row); break;
                case Step::DropCell: {  // a formula cell goes, its entry stays listed
                    const CalcEntry *t = q.Recalc->CalcTable;
                    short e = t[0].next;
                    for (int skip = pick(8); e && t[e].next && skip > 0; --skip) e = t[e].next;
                    if (e) q.sslib_del_one_cell(t[e].col, t[e].row);
                    break;
                }
                case Step::Change: {
                    // A number changes, or a formula cell is named as changed.
                    const short at = pick(2) ? short(pick(3)) : col;
                    if (at < 3) q.ssPutValue(at, row, double(pick(50)));
                    compareStep(q, [&](CQuire &e) { e.ssCellToCalc(at, row); },
                                [&](CQuire &p) { reference::cellToCalc(p, at, row); }, where);
                    break;
                }
                case Step::Order:
                    compareStep(q, [](CQuire &e) { e.Recalc->ToOrder = 1; e.ssOrderCalcTbl(); },
                                [](CQuire &p) { reference::order(p); }, where);
                    break;
                case Step::Full:
                    q.CalcCount = short(1 + pick(3));
                    q.calcOrder = kOrders[pick(3)];
                    compareStep(q, [](CQuire &e) { e.sslib_recalc(1); },
                                [](CQuire &p) { reference::recalcFull(p); }, where);
                    break;
                case Step::Update:
                    q.CalcCount = short(1 + pick(3));
                    compareStep(q, [](CQuire &e) { e.sslib_recalc(0); },
                                [](CQuire &p) { reference::recalcUpdate(p, nullptr); }, where);
                    break;
                default: break;
            }
            if (::testing::Test::HasFailure()) {
                q.sslib_close();
                return;
            }
            circular += q.Recalc->circular != 0;
        }
        for (short e = q.Recalc->CalcTable[0].next; e; e = q.Recalc->CalcTable[e].next)
            stopped += (q.Recalc->CalcTable[e].flag & CALC_DIRTY) != 0;
        q.sslib_close();
    }
    EXPECT_GT(circular, 100);  // cycles and
    EXPECT_GT(stopped, 100);   // entries left marked do occur
}
