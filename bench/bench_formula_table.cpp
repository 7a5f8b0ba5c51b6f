// Storing formula bytecode in the formula table: distinct formulas each take
// a new entry, identical ones share one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CQuire.h"

namespace {

// Bytecode "+A<n>+<n>" for n = 0, 1, ...: all distinct.
std::vector<std::string> distinctFormulas(int n) {
    std::vector<std::string> codes;
    codes.reserve(n);
    for (int i = 0; i < n; ++i) {
        std::string body;
        body += char(0x01);
        body += char(0);
        body += char(0);
        body += char(i & 0xFF);
        // The row keeps 13 bits and wraps at 8192, but the constant keeps 16 and holds the
        // formulas apart: i = 8192 gives row 0 again, with constant 8192 instead of 0.
        body += char((i >> 8) & 0x1F);
        body += char(0x05);
        body += char(i & 0xFF);
        body += char((i >> 8) & 0xFF);
        body += char(0x09);
        body += char(0x03);
        std::string code;
        // The body is always 10 bytes, so the length fits the low byte and the high byte is 0.
        code += char(body.size());
        code += char(0);
        codes.push_back(code + body);
    }
    return codes;
}

void storeAll(benchmark::State &state, const std::vector<std::string> &codes) {
    for (auto _ : state) {
        // A new engine for each pass keeps distinct formulas from matching entries that the pass
        // before stored.
        CQuire q;
        q.sslib_new();
        for (const std::string &code : codes) benchmark::DoNotOptimize(q.ssAddToFormTbl(code.data()));
        state.PauseTiming();
        q.sslib_close();
        state.ResumeTiming();
    }
    // The inverted rate is in seconds per formula: 30,000 formulas in 3 ms give 1e-7, that is 100
    // ns.
    state.counters["ns_per_formula"] = benchmark::Counter(
        double(codes.size()), benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

void BM_StoreDistinctFormulas(benchmark::State &state) {
    storeAll(state, distinctFormulas(int(state.range(0))));
}

void BM_StoreIdenticalFormulas(benchmark::State &state) {
    std::vector<std::string> codes(size_t(state.range(0)), distinctFormulas(1)[0]);
    storeAll(state, codes);
}

}  // namespace

BENCHMARK(BM_StoreDistinctFormulas)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreIdenticalFormulas)->Arg(30000)->Unit(benchmark::kMillisecond);
