// Dependency ordering: the lists and parents the ordering gives, circular
// references, and the fast ordering against the plain walk on random sheets.
#include <random>
#include <string>
#include <vector>

#include "quire_test.h"
#include "recalc_reference.h"

namespace {

std::vector<std::pair<int, int>> listCells(const CQuire &q) {
    std::vector<std::pair<int, int>> cells;
    const CalcEntry *t = q.Recalc->CalcTable;
    for (short i = t[0].next; i != 0; i = t[i].next) cells.push_back({t[i].col, t[i].row});
    return cells;
}

void put(CQuire &q, int col, int row, const Bytecode &b) {
    std::string code = b.code();
    ASSERT_EQ(q.ssPutCellFormulaBin(short(col), short(row), code.data()), 1);
}

Bytecode refersTo(int col, int row) { return Bytecode().cell(col, row).integer(1).op(0x09); }

using Pairs = std::vector<std::pair<int, int>>;

}  // namespace

using Ordering = EngineTest;

TEST_F(Ordering, ChainEnteredInEitherOrder) {
    put(q, 1, 0, refersTo(0, 0));  // B1 = A1+1
    put(q, 2, 0, refersTo(1, 0));  // C1 = B1+1
    q.ssOrderCalcTbl();
    EXPECT_EQ(listCells(q), (Pairs{{1, 0}, {2, 0}}));
    EXPECT_EQ(q.Recalc->ToOrder, 0);

    CQuire r;
    r.sslib_new();
    put(r, 2, 0, refersTo(1, 0));
    put(r, 1, 0, refersTo(0, 0));
    r.ssOrderCalcTbl();
    EXPECT_EQ(listCells(r), (Pairs{{1, 0}, {2, 0}}));
    r.sslib_close();
}

TEST_F(Ordering, RangeReadersPullTheirCellsForward) {
    put(q, 1, 0, refersTo(0, 0));
    put(q, 2, 0, refersTo(0, 1));
    put(q, 3, 0, Bytecode().range(1, 0, 2, 0).fn(0x50, 1));  // D1 = @SUM(B1..C1)
    EXPECT_EQ(listCells(q), (Pairs{{3, 0}, {2, 0}, {1, 0}}));
    q.ssOrderCalcTbl();
    EXPECT_EQ(listCells(q), (Pairs{{1, 0}, {2, 0}, {3, 0}}));
    short d1 = q.ssGetRecalcIndex(3, 0);
    EXPECT_EQ(q.Recalc->CalcTable[q.ssGetRecalcIndex(1, 0)].parent, d1);
    EXPECT_EQ(q.Recalc->CalcTable[q.ssGetRecalcIndex(2, 0)].parent, d1);
    EXPECT_EQ(q.Recalc->CalcTable[d1].parent, 0);
}

TEST_F(Ordering, CircularPairIsNotedAndKept) {
    put(q, 0, 0, refersTo(1, 0));  // A1 = B1+1
    put(q, 1, 0, refersTo(0, 0));  // B1 = A1+1
    q.ssOrderCalcTbl();
    EXPECT_EQ(listCells(q), (Pairs{{0, 0}, {1, 0}}));
    EXPECT_EQ(q.Recalc->circular, q.ssGetRecalcIndex(1, 0));
}

TEST_F(Ordering, RelativeReferenceLeftOfColumnAWrapsToIV) {
    put(q, 255, 3, Bytecode().integer(1));
    put(q, 0, 3, Bytecode().rawCell(0x80FF, 0x8000).integer(1).op(0x09));
    put(q, 0, 4, Bytecode().rawCell(0xBFFF, 0xBFFF).integer(1).op(0x09));  // also IV4
    q.ssOrderCalcTbl();
    // A5 is ordered first and pulls IV4 in front of itself; A4 then finds
    // IV4 already before it.
    EXPECT_EQ(listCells(q), (Pairs{{255, 3}, {0, 4}, {0, 3}}));
    EXPECT_EQ(q.Recalc->CalcTable[q.ssGetRecalcIndex(255, 3)].parent, q.ssGetRecalcIndex(0, 4));
}

TEST_F(Ordering, NewAndEmptySheetsHaveNothingToOrder) {
    q.ssOrderCalcTbl();
    EXPECT_EQ(q.Recalc->CTblEntrys, 1);
    EXPECT_EQ(q.Recalc->CalcTable[0].next, 0);
}

TEST_F(Ordering, UnwalkableFormulaLeavesTheList) {
    put(q, 0, 0, Bytecode().integer(1));
    put(q, 0, 1, Bytecode().integer(1).byte(0x7A));  // an opcode the walk does not know
    put(q, 0, 2, refersTo(0, 1));
    ErrorRecorder errors;
    q.ssOrderCalcTbl();
    short bad = q.ssGetRecalcIndex(0, 1);
    EXPECT_EQ(q.Recalc->CalcTable[bad].flag, 0x08);
    EXPECT_EQ(q.Recalc->freeHead, bad);
    // A3 pulled A2 forward before A2 turned out unwalkable.
    EXPECT_EQ(listCells(q), (Pairs{{0, 2}, {0, 0}}));
    ASSERT_FALSE(errors.messages.empty());
    EXPECT_EQ(errors.messages[0], "ssIsCellRefered: Illegal opcode `7a'");
}

TEST_F(Ordering, StaleIndexOfADroppedFormulaIsFollowedAsTheCellGivesIt) {
    // A1's entry leaves the list while A1 keeps its formula and its index;
    // B1 then takes that index. C1 reads A1, and ordering goes by the
    // index A1 gives: it pulls B1's entry in front of C1.
    put(q, 0, 0, Bytecode().integer(1).byte(0x7A));
    q.ssOrderCalcTbl();
    short stale = q.ssGetRecalcIndex(0, 0);
    ASSERT_EQ(q.Recalc->freeHead, stale);
    put(q, 1, 0, Bytecode().integer(2));  // B1 reuses the entry
    ASSERT_EQ(q.ssGetRecalcIndex(1, 0), stale);
    put(q, 2, 0, refersTo(0, 0));  // C1 = A1+1
    EXPECT_EQ(listCells(q), (Pairs{{2, 0}, {1, 0}}));
    q.ssOrderCalcTbl();
    EXPECT_EQ(listCells(q), (Pairs{{1, 0}, {2, 0}}));
    EXPECT_EQ(q.Recalc->CalcTable[stale].parent, q.ssGetRecalcIndex(2, 0));
}

TEST_F(Ordering, MovingMovesOnlyEntriesFoundAfterTheCurrentOne) {
    short a = q.ssAddToCalcTbl(0, 0), b = q.ssAddToCalcTbl(1, 0), c = q.ssAddToCalcTbl(2, 0);
    ASSERT_EQ(listCells(q), (Pairs{{2, 0}, {1, 0}, {0, 0}}));  // c, b, a
    // Entry 0 heads the list and ends it: it is never found after current.
    EXPECT_EQ(q.ssMoveRecalcNode(0, a, b), b);
    EXPECT_EQ(q.ssMoveRecalcNode(c, b, c), c);  // c comes before b already
    EXPECT_EQ(listCells(q), (Pairs{{2, 0}, {1, 0}, {0, 0}}));
    // Successive moves line up between the first prev and current.
    EXPECT_EQ(q.ssMoveRecalcNode(a, c, 0), a);
    EXPECT_EQ(q.ssMoveRecalcNode(b, c, a), b);
    EXPECT_EQ(listCells(q), (Pairs{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(q.Recalc->CalcTable[a].parent, c);
    EXPECT_EQ(q.Recalc->CalcTable[b].parent, c);
    // c is on a's parent chain: moving c in front of a closes a circle.
    EXPECT_EQ(q.ssMoveRecalcNode(c, a, 0), 0);
    EXPECT_EQ(q.Recalc->circular, c);
    EXPECT_EQ(q.ssMoveRecalcNode(a, a, 0), 0);
    EXPECT_EQ(q.Recalc->circular, c);  // the first one stays
}

// ---- the fast ordering against the plain walk ----------------------------------------

namespace {

enum class Shape { Chain, FanIn, Random, RandomAcyclic, Ranges };

// Builds the same random sheet into every engine given.
void buildSheet(std::vector<CQuire *> engines, Shape shape, unsigned seed) {
    std::mt19937 rng(seed);
    const int n = 2 + int(rng() % 60);
    auto pick = [&](int bound) { return int(rng() % unsigned(bound)); };
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < n; ++i) cells.push_back({pick(6), pick(12)});
    for (int i = 0; i < n; ++i) {
        Bytecode b;
        int refs = 1 + pick(5);
        for (int k = 0; k < refs; ++k) {
            int target;
            switch (shape) {
                case Shape::Chain: target = i > 0 ? i - 1 : -1; break;
                case Shape::FanIn: target = pick(3); break;
                case Shape::RandomAcyclic: target = i > 0 ? pick(i) : -1; break;
                default: target = pick(n + 4) - 2; break;  // some are empty cells
            }
            if (shape == Shape::Ranges && pick(2) == 0) {
                int c = pick(6), r = pick(12);
                b.range(c, r, c + pick(3), r + pick(4));
            } else if (target >= 0 && target < n) {
                b.cell(cells[target].first, cells[target].second);
            } else {
                b.cell(pick(6), pick(12));
            }
            if (k > 0) b.op(0x09);
        }
        for (CQuire *q : engines) {
            std::string code = b.code();
            q->ssPutCellFormulaBin(short(cells[i].first), short(cells[i].second), code.data());
        }
        // Now and then a formula goes again, so freed entries are reused.
        if (pick(10) == 0) {
            auto victim = cells[pick(i + 1)];
            for (CQuire *q : engines) q->ssDelContents(short(victim.first), short(victim.second));
        }
    }
}

}  // namespace

TEST(OrderingDifferential, FastOrderingMatchesThePlainWalk) {
    const Shape shapes[] = {Shape::Chain, Shape::FanIn, Shape::Random, Shape::RandomAcyclic,
                            Shape::Ranges};
    int circular = 0;
    for (Shape shape : shapes) {
        for (unsigned seed = 1; seed <= 600; ++seed) {
            CQuire fast, plain;
            fast.sslib_new();
            plain.sslib_new();
            buildSheet({&fast, &plain}, shape, seed * 7919 + unsigned(shape));
            ASSERT_EQ(reference::tableState(fast), reference::tableState(plain));
            fast.ssOrderCalcTbl();
            reference::order(plain);
            ASSERT_EQ(reference::tableState(fast), reference::tableState(plain))
                << "shape " << int(shape) << " seed " << seed;
            circular += fast.Recalc->circular != 0;
            fast.sslib_close();
            plain.sslib_close();
        }
    }
    EXPECT_GT(circular, 100);  // the random sheets do exercise cycles
}

TEST(OrderingDifferential, OrderingAgainWithoutChangesMatchesToo) {
    // A second ordering starts from an ordered list (flags 0x04, parents set):
    // the fast path does not apply and the plain walk must still agree.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        CQuire fast, plain;
        fast.sslib_new();
        plain.sslib_new();
        buildSheet({&fast, &plain}, Shape::Random, seed);
        fast.ssOrderCalcTbl();
        reference::order(plain);
        fast.Recalc->ToOrder = plain.Recalc->ToOrder = 1;
        fast.ssOrderCalcTbl();
        reference::order(plain);
        ASSERT_EQ(reference::tableState(fast), reference::tableState(plain)) << seed;
        fast.sslib_close();
        plain.sslib_close();
    }
}

TEST_F(Ordering, MovingWithIndexesOutsideTheTableChangesNothing) {
    put(q, 0, 0, refersTo(1, 0));
    put(q, 1, 0, refersTo(2, 0));
    const std::string before = reference::tableState(q);
    const short outside[] = {-1, 3, 999, -32768, 32767};
    for (short bad : outside) {
        EXPECT_EQ(q.ssMoveRecalcNode(1, bad, 0), 0);
        EXPECT_EQ(q.ssMoveRecalcNode(bad, 1, 0), 0);
        EXPECT_EQ(q.ssMoveRecalcNode(1, 2, bad), bad);
    }
    EXPECT_EQ(reference::tableState(q), before);
}
