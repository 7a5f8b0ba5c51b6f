// Recalculation as hosts call it: orderings, full and update recalculations
// in any mix and repetition, cells marked before and after the first
// ordering, formulas added and removed in between. Every step is compared
// with the plain algorithms run on a copy of the engine's state, so the
// engine carries its own history from step to step.
#include <random>
#include <string>

#include "quire_test.h"
#include "recalc_reference.h"

namespace {

constexpr int kCols = 16, kRows = 24;
constexpr int kValueCols = 2;  // columns 0-1 hold numbers, the rest formulas

// Mostly chains running across the columns (a formula reads the cell to its
// left, near its own row), with references anywhere, ranges, cells that
// read themselves (their values count evaluations) and so cycles.
std::string chainishFormula(std::mt19937 &rng, int col, int row) {
    auto pick = [&](int bound) { return int(rng() % unsigned(bound)); };
    Bytecode b;
    b.cell(col - 1, (row + pick(3) + kRows - 1) % kRows);
    switch (pick(8)) {
        case 0: b.cell(pick(kCols), pick(kRows)).op(0x09); break;
        case 1: {
            int c = pick(kCols - 1), r = pick(kRows - 2);
            b.range(c, r, c + pick(2), r + pick(3)).fn(0x50, 1).op(0x09);
            break;
        }
        case 2: b.cell(col, row).op(0x09); break;  // itself
        default: break;
    }
    return b.integer(1).op(0x09).code();
}

void putRandomFormula(CQuire &q, std::mt19937 &rng) {
    const int col = kValueCols + int(rng() % (kCols - kValueCols)), row = int(rng() % kRows);
    std::string code = chainishFormula(rng, col, row);
    q.ssPutCellFormulaBin(short(col), short(row), code.data());
}

template <typename E, typename P>
void compareStep(CQuire &q, E engineStep, P plainStep, const std::string &where) {
    reference::compareStep(q, kCols, kRows, engineStep, plainStep, where);
}

enum class Call { Full, Update, Order, ChangeValue, MarkFormula, Put, Remove, Move, Count };

// A listed entry picked at random; 0 when the list is empty.
short listedEntry(CQuire &q, std::mt19937 &rng) {
    const CalcEntry *t = q.Recalc->CalcTable;
    short e = t[0].next;
    for (int skip = int(rng() % 64); e && t[e].next && skip > 0; --skip) e = t[e].next;
    return e;
}

void runCall(CQuire &q, Call call, std::mt19937 &rng, const std::string &where) {
    auto pick = [&](int bound) { return int(rng() % unsigned(bound)); };
    switch (call) {
        case Call::Full:
            q.CalcCount = short(1 + pick(2));
            q.calcOrder = pick(6) == 0 ? (pick(2) ? 1 : 0xFF) : 0;
            compareStep(q, [](CQuire &e) { e.sslib_recalc(1); },
                        [](CQuire &p) { reference::recalcFull(p); }, where);
            break;
        case Call::Update:
            q.CalcCount = short(1 + pick(2));
            compareStep(q, [](CQuire &e) { e.sslib_recalc(0); },
                        [](CQuire &p) { reference::recalcUpdate(p, nullptr); }, where);
            break;
        case Call::Order:  // as a host calls it: without asking for a new ordering
            compareStep(q, [](CQuire &e) { e.ssOrderCalcTbl(); },
                        [](CQuire &p) { reference::order(p); }, where);
            break;
        case Call::ChangeValue:
        case Call::MarkFormula: {
            const short col = short(call == Call::ChangeValue ? pick(kValueCols) : kValueCols + pick(kCols - kValueCols));
            const short row = short(pick(kRows));
            if (call == Call::ChangeValue) q.ssPutValue(col, row, double(pick(50)));
            compareStep(q, [&](CQuire &e) { e.ssCellToCalc(col, row); },
                        [&](CQuire &p) { reference::cellToCalc(p, col, row); }, where);
            break;
        }
        case Call::Put: putRandomFormula(q, rng); break;
        case Call::Remove:
            q.ssDelContents(short(kValueCols + pick(kCols - kValueCols)), short(pick(kRows)));
            break;
        case Call::Move: {  // a host's own move: parents may now run backward
            const short node = listedEntry(q, rng), current = listedEntry(q, rng),
                        prev = listedEntry(q, rng);
            q.ssMoveRecalcNode(node, current, prev);
            break;
        }
        default: break;
    }
}

}  // namespace

TEST(HostSequences, EveryMixOfCallsMatchesThePlainAlgorithms) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int bound) { return int(rng() % unsigned(bound)); };
        CQuire q;
        ASSERT_NE(q.sslib_new(), nullptr);
        for (short c = 0; c < kValueCols; ++c)
            for (short r = 0; r < kRows; ++r) q.ssPutValue(c, r, double(pick(9)));
        const int formulas = 60 + pick(200);
        for (int i = 0; i < formulas; ++i) putRandomFormula(q, rng);

        Call previous = Call(pick(int(Call::Count)));
        for (int step = 0; step < 40; ++step) {
            // Hosts repeat calls: a third of the steps do the last one again.
            Call call = pick(3) == 0 ? previous : Call(pick(int(Call::Count)));
            // Edits are rarer than recalculations and changes.
            if ((call == Call::Put || call == Call::Remove) && pick(2)) call = Call::ChangeValue;
            if (call == Call::Move && pick(3)) call = Call::Update;
            runCall(q, call, rng, "seed " + std::to_string(seed) + " step " + std::to_string(step));
            if (::testing::Test::HasFailure()) break;
            previous = call;
        }
        q.sslib_close();
        if (::testing::Test::HasFailure()) return;
    }
}

// The sequences of the benchmarks, one by one, on a chain long enough that
// marking must stop early: each ends with a change at the head of the chain
// and two update recalculations.
TEST(HostSequences, ChainUpdatesAfterEachUsualSequence) {
    using Sequence = void (*)(CQuire &);
    const Sequence sequences[] = {
        [](CQuire &q) { q.sslib_recalc(1); },
        [](CQuire &q) { q.sslib_recalc(0); q.sslib_recalc(1); },
        [](CQuire &q) { q.ssOrderCalcTbl(); q.sslib_recalc(1); },
        [](CQuire &q) { q.sslib_recalc(1); q.sslib_recalc(1); },
        [](CQuire &q) { q.ssCellToCalc(0, 0); },  // marked before the first ordering
        [](CQuire &) {},
    };
    constexpr int kChain = (kCols - 1) * kRows - 10;
    for (size_t s = 0; s < sizeof sequences / sizeof sequences[0]; ++s) {
        CQuire q;
        ASSERT_NE(q.sslib_new(), nullptr);
        q.ssPutValue(0, 0, 1.0);
        // Formula k sits at column 1 + k / kRows, row k % kRows.
        for (int k = 0; k < kChain; ++k) {
            Bytecode b = k == 0 ? Bytecode().cell(0, 0)
                                : Bytecode().cell(1 + (k - 1) / kRows, (k - 1) % kRows);
            std::string code = b.integer(1).op(0x09).code();
            q.ssPutCellFormulaBin(short(1 + k / kRows), short(k % kRows), code.data());
        }
        sequences[s](q);
        for (int change = 0; change < 3; ++change) {
            const std::string where = "sequence " + std::to_string(s) + " change " + std::to_string(change);
            q.ssPutValue(0, 0, 10.0 * (change + 1));
            compareStep(q, [](CQuire &e) { e.ssCellToCalc(0, 0); },
                        [](CQuire &p) { reference::cellToCalc(p, 0, 0); }, where);
            compareStep(q, [](CQuire &e) { e.sslib_recalc(0); },
                        [](CQuire &p) { reference::recalcUpdate(p, nullptr); }, where);
            EXPECT_EQ(q.ssGetValue(short(1 + (kChain - 1) / kRows), short((kChain - 1) % kRows)),
                      10.0 * (change + 1) + kChain)
                << where;
        }
        q.sslib_close();
    }
}
