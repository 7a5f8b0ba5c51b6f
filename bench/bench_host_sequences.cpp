// Update recalculation as hosts call it. A chain of formulas (each reads the
// one before and adds 1) is entered, the host runs one of its usual
// sequences, then changes the value the chain starts from, marks it with
// ssCellToCalc and asks for an update recalculation. Each sequence is timed
// on its first update (a fresh sheet every iteration) and on later updates,
// at 8,192 and 32,766 formulas: the time must grow with the chain, no faster.
#include <benchmark/benchmark.h>

#include <string>

#include "CQuire.h"

namespace {

constexpr short kStartCol = 200;  // the value cell the chain starts from

enum Sequence { FullOnce, UpdateThenFull, OrderThenFull, FullTwice, Nothing };

const char *const kSequenceNames[] = {"full_once", "update_then_full", "order_then_full",
                                      "full_twice", "nothing"};

void put16(std::string &s, int v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

// Bytecode of +cell+1, the cell given as its column and row words.
std::string plusOne(int colWord, int rowWord) {
    std::string body;
    body += char(0x01);
    put16(body, colWord);
    put16(body, rowWord);
    body += char(0x05);
    put16(body, 1);
    body += char(0x09);
    body += char(0x03);
    std::string code;
    put16(code, int(body.size()));
    return code + body;
}

// A relative part: bit 15 and a 14-bit offset from the formula's own cell.
int relative(int offset) { return 0x8000 | (offset & 0x3FFF); }

// Formula k sits in column k / 8192, row k % 8192, and reads formula k - 1
// through a relative reference, as a chain typed or copied down reads: the
// formulas share three bytecodes between them.
void buildChain(CQuire &q, int formulas) {
    q.sslib_new();
    q.ssPutValue(kStartCol, 0, 1.0);
    const std::string first = plusOne(kStartCol, 0), up = plusOne(relative(0), relative(-1)),
                      overLeft = plusOne(relative(-1), relative(8191));
    for (int k = 0; k < formulas; ++k) {
        short col = short(k / 8192), row = short(k % 8192);
        const std::string &code = k == 0 ? first : (row > 0 ? up : overLeft);
        q.ssPutCellFormulaBin(col, row, code.data());
    }
}

double lastValue(CQuire &q, int formulas) {
    return q.ssGetValue(short((formulas - 1) / 8192), short((formulas - 1) % 8192));
}

void runSequence(CQuire &q, Sequence s) {
    switch (s) {
        case FullOnce: q.sslib_recalc(1); break;
        case UpdateThenFull: q.sslib_recalc(0); q.sslib_recalc(1); break;
        case OrderThenFull: q.ssOrderCalcTbl(); q.sslib_recalc(1); break;
        case FullTwice: q.sslib_recalc(1); q.sslib_recalc(1); break;
        case Nothing: break;
    }
}

void changeHeadAndUpdate(CQuire &q, double value) {
    q.ssPutValue(kStartCol, 0, value);
    q.ssCellToCalc(kStartCol, 0);
    q.sslib_recalc(0);
}

void BM_FirstUpdateAfter(benchmark::State &state) {
    const Sequence s = Sequence(state.range(0));
    const int formulas = int(state.range(1));
    state.SetLabel(kSequenceNames[s]);
    double last = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CQuire q;
        buildChain(q, formulas);
        runSequence(q, s);
        state.ResumeTiming();
        changeHeadAndUpdate(q, 2.0);
        state.PauseTiming();
        last = lastValue(q, formulas);
        q.sslib_close();
        state.ResumeTiming();
    }
    if (last != 2.0 + formulas) state.SkipWithError("wrong chain value");
}

void BM_LaterUpdatesAfter(benchmark::State &state) {
    const Sequence s = Sequence(state.range(0));
    const int formulas = int(state.range(1));
    state.SetLabel(kSequenceNames[s]);
    CQuire q;
    buildChain(q, formulas);
    runSequence(q, s);
    double v = 2.0;
    changeHeadAndUpdate(q, v);
    for (auto _ : state) changeHeadAndUpdate(q, ++v);
    if (lastValue(q, formulas) != v + formulas)
        state.SkipWithError("wrong chain value");
    q.sslib_close();
}

void sequencesAndSizes(benchmark::internal::Benchmark *b) {
    for (int s = FullOnce; s <= Nothing; ++s)
        for (int n : {8192, 32766}) b->Args({s, n});
}

}  // namespace

BENCHMARK(BM_FirstUpdateAfter)->Apply(sequencesAndSizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LaterUpdatesAfter)->Apply(sequencesAndSizes)->Unit(benchmark::kMillisecond);
