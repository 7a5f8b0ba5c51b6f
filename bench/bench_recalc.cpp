// Ordering and recalculation of large sheets: a chain of 32,766 formulas,
// each reading the one before, and random dependency graphs of that size.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "CQuire.h"
#include "recalc/recalc_reference.h"

namespace {

constexpr int kFormulas = 32766;
constexpr short kStartCol = 200;  // the value cell the chain starts from

// Formula k sits in column k / 8192, row k % 8192.
short colOf(int k) { return short(k / 8192); }
short rowOf(int k) { return short(k % 8192); }

void put16(std::string &s, int v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

// Bytecode of a formula that adds its references and 1.
std::string sumOf(const std::vector<std::pair<short, short>> &cells) {
    std::string body;
    for (size_t i = 0; i < cells.size(); ++i) {
        body += char(0x01);
        put16(body, cells[i].first);
        put16(body, cells[i].second);
        if (i > 0) body += char(0x09);
    }
    body += char(0x05);
    put16(body, 1);
    body += char(0x09);
    body += char(0x03);
    std::string code;
    put16(code, int(body.size()));
    return code + body;
}

std::pair<short, short> chainSource(int k) {
    return k == 0 ? std::pair<short, short>{kStartCol, 0} : std::pair<short, short>{colOf(k - 1), rowOf(k - 1)};
}

// A relative part: bit 15 and a 14-bit offset from the formula's own cell.
short relative(int offset) { return short(0x8000 | (offset & 0x3FFF)); }

// Formula k reads formula k - 1 through a relative reference, as a chain
// typed or copied down does: the formulas share three bytecodes, which
// keeps all 32,766 within the formula table (distinct ones stop at 32,704).
void buildChain(CQuire &q, bool lastToFirst) {
    q.sslib_new();
    q.ssPutValue(kStartCol, 0, 1.0);
    const std::string first = sumOf({chainSource(0)}), up = sumOf({{relative(0), relative(-1)}}),
                      overLeft = sumOf({{relative(-1), relative(8191)}});
    for (int i = 0; i < kFormulas; ++i) {
        int k = lastToFirst ? kFormulas - 1 - i : i;
        const std::string &code = k == 0 ? first : (rowOf(k) > 0 ? up : overLeft);
        q.ssPutCellFormulaBin(colOf(k), rowOf(k), code.data());
    }
}

void buildRandomGraph(CQuire &q, unsigned seed) {
    q.sslib_new();
    std::mt19937 rng(seed);
    for (int k = 0; k < kFormulas; ++k) {
        std::vector<std::pair<short, short>> refs;
        int n = 1 + int(rng() % 5);
        for (int i = 0; i < n; ++i) {
            int target = int(rng() % kFormulas);
            refs.push_back({colOf(target), rowOf(target)});
        }
        std::string code = sumOf(refs);
        q.ssPutCellFormulaBin(colOf(k), rowOf(k), code.data());
    }
}

template <typename Build, typename Order>
void timeOrdering(benchmark::State &state, Build build, Order order) {
    for (auto _ : state) {
        state.PauseTiming();
        CQuire q;
        build(q);
        state.ResumeTiming();
        order(q);
        state.PauseTiming();
        q.sslib_close();
        state.ResumeTiming();
    }
}

void BM_OrderChainFirstToLast(benchmark::State &state) {
    timeOrdering(state, [](CQuire &q) { buildChain(q, false); }, [](CQuire &q) { q.ssOrderCalcTbl(); });
}

void BM_OrderChainLastToFirst(benchmark::State &state) {
    timeOrdering(state, [](CQuire &q) { buildChain(q, true); }, [](CQuire &q) { q.ssOrderCalcTbl(); });
}

void BM_OrderRandomGraph(benchmark::State &state) {
    timeOrdering(state, [](CQuire &q) { buildRandomGraph(q, 42); }, [](CQuire &q) { q.ssOrderCalcTbl(); });
}

// The plain walk of the parent chain and the list, for comparison.
void BM_OrderChainFirstToLastPlainWalk(benchmark::State &state) {
    timeOrdering(state, [](CQuire &q) { buildChain(q, false); }, [](CQuire &q) { reference::order(q); });
}

void BM_FullRecalcOrderedChain(benchmark::State &state) {
    CQuire q;
    buildChain(q, false);
    q.sslib_recalc(1);
    for (auto _ : state) q.sslib_recalc(1);
    state.counters["ns_per_formula"] = benchmark::Counter(
        kFormulas, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    q.sslib_close();
}

void BM_UpdateRecalcChainFromItsStart(benchmark::State &state) {
    CQuire q;
    buildChain(q, false);
    q.sslib_recalc(1);
    double v = 1;
    for (auto _ : state) {
        q.ssPutValue(kStartCol, 0, ++v);
        q.ssCellToCalc(kStartCol, 0);
        q.sslib_recalc(0);
    }
    q.sslib_close();
}

// 32,766 formulas, each reading its own value cell (a relative reference, so
// that they share one bytecode): a change reaches one.
void BM_UpdateRecalcOneOfManyIndependent(benchmark::State &state) {
    CQuire q;
    q.sslib_new();
    const std::string code = sumOf({{relative(100), relative(0)}});  // +(100 columns right)+1
    for (int k = 0; k < kFormulas; ++k) {
        q.ssPutValue(short(100 + colOf(k)), rowOf(k), 1.0);
        q.ssPutCellFormulaBin(colOf(k), rowOf(k), code.data());
    }
    q.sslib_recalc(1);
    double v = 1;
    for (auto _ : state) {
        q.ssPutValue(100, 4000, ++v);
        q.ssCellToCalc(100, 4000);
        q.sslib_recalc(0);
    }
    if (q.ssGetValue(0, 4000) != v + 1) state.SkipWithError("the formula was not recalculated");
    q.sslib_close();
}

// 30,000 formulas @SUM(range of 100 cells) over four columns of values:
// formula k sums column k / 7500, rows k % 7500 to k % 7500 + 99.
constexpr int kSums = 30000;
constexpr int kSumsPerColumn = 7500;

std::string sumOfRange(short col, short row1, short row2) {
    std::string body;
    body += char(0x02);
    put16(body, col);
    put16(body, row1);
    put16(body, col);
    put16(body, row2);
    body += char(0x50);  // @SUM, one argument
    body += char(1);
    body += char(0x03);
    std::string code;
    put16(code, int(body.size()));
    return code + body;
}

void buildSums(CQuire &q) {
    q.sslib_new();
    for (short c = 0; c < 4; ++c)
        for (short r = 0; r < kSumsPerColumn + 100; ++r) q.ssPutValue(c, r, double(r % 7));
    for (int k = 0; k < kSums; ++k) {
        short col = short(k / kSumsPerColumn), row = short(k % kSumsPerColumn);
        std::string code = sumOfRange(col, row, short(row + 99));
        q.ssPutCellFormulaBin(short(10 + col), row, code.data());
    }
}

void BM_FullRecalcSums(benchmark::State &state) {
    CQuire q;
    buildSums(q);
    q.sslib_recalc(1);
    for (auto _ : state) q.sslib_recalc(1);
    q.sslib_close();
}

// A full recalculation right after the formulas were entered, and the
// first update after it: a value that 100 of the sums read changes.
void BM_FirstFullRecalcSums(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        CQuire q;
        buildSums(q);
        state.ResumeTiming();
        q.sslib_recalc(1);
        state.PauseTiming();
        q.sslib_close();
        state.ResumeTiming();
    }
}

void BM_FirstUpdateAfterFullRecalcSums(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        CQuire q;
        buildSums(q);
        q.sslib_recalc(1);
        state.ResumeTiming();
        q.ssPutValue(1, 4000, 100.0);
        q.ssCellToCalc(1, 4000);
        q.sslib_recalc(0);
        state.PauseTiming();
        q.sslib_close();
        state.ResumeTiming();
    }
}

// Formula texts of the chain, as a user types them: "+A1+1" and so on.
std::vector<std::string> chainTexts() {
    std::vector<std::string> texts;
    CQuire q;
    char addr[16];
    for (int k = 0; k < kFormulas; ++k) {
        auto source = chainSource(k);
        q.ssAbsCellToStr(addr, source.first, source.second);
        texts.push_back(std::string("+") + addr + "+1");
    }
    return texts;
}

void BM_EnterChainAsText(benchmark::State &state) {
    std::vector<std::string> texts = chainTexts();
    for (auto _ : state) {
        CQuire q;
        q.sslib_new();
        q.ssPutValue(kStartCol, 0, 1.0);
        for (int k = 0; k < kFormulas; ++k)
            q.ssPutCellFormulaStr(colOf(k), rowOf(k), 127, texts[k].c_str());
        state.PauseTiming();
        q.sslib_close();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_EnterChainAsText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderChainFirstToLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderChainLastToFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderRandomGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderChainFirstToLastPlainWalk)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FullRecalcOrderedChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateRecalcChainFromItsStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateRecalcOneOfManyIndependent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRecalcSums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFullRecalcSums)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstUpdateAfterFullRecalcSums)->Unit(benchmark::kMicrosecond)->Iterations(10);
