// Loading and saving worksheet files of 25,000 and 100,000 cells: 70%
// numbers and labels, 30% formulas, twenty columns wide.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "CQuire.h"

namespace {

constexpr int kColumns = 20;  // 0-6 numbers, 7-13 labels, 14-19 formulas

// Indexed by column minus 14, so the first text fills column O and the last column T. The
// references stay in the formula's own row, and +O+P in column S reads two other formulas. Column
// E holds r * 7 + 5, so the divisor E+1 is at least 6.
const char *const kFormulas[] = {"+A%d*B%d+C%d",         "@SUM(A%d..G%d)", "+D%d/(E%d+1)",
                                 "@IF(F%d>G%d,F%d,G%d)", "+O%d+P%d",       "@ROUND(A%d*1.07,2)"};

void fill(CQuire &q, int cells) {
    q.sslib_new();
    int rows = cells / kColumns;
    for (int r = 0; r < rows; ++r) {
        for (short c = 0; c < 7; ++c) q.ssPutValue(c, short(r), r * 7 + c + 0.25 * c);
        for (short c = 7; c < 14; ++c) q.ssPutLabel(c, short(r), "a label of some length");
        for (short c = 14; c < kColumns; ++c) {
            char text[96];
            // Addresses in formula text count rows from 1, the ss calls from 0: r = 0 gives
            // +A1*B1+C1. Four copies of n serve the longest format, and snprintf ignores those
            // left over.
            int n = r + 1;
            std::snprintf(text, sizeof text, kFormulas[c - 14], n, n, n, n);
            q.ssStrToFormula(c, short(r), text);
        }
    }
}

// The process id and the cell count keep parallel runs and the two sizes out of each other's file.
std::string pathFor(int cells) {
    return "/tmp/bench_files_" + std::to_string(getpid()) + "_" + std::to_string(cells) + ".qsf";
}

void BM_LoadQsf(benchmark::State &state) {
    int cells = int(state.range(0));
    std::string path = pathFor(cells);
    {
        CQuire q;
        fill(q, cells);
        q.sslib_write_to_wks_file(&path[0]);
        q.sslib_close();
    }
    CQuire q;
    for (auto _ : state) {
        if (!q.sslib_open(&path[0], nullptr)) state.SkipWithError("load failed");
        // Closing is off the clock, so the figure covers loading, and each pass starts with no
        // sheet open.
        state.PauseTiming();
        q.sslib_close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * cells);
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadQsf)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveQsf(benchmark::State &state) {
    int cells = int(state.range(0));
    std::string path = pathFor(cells);
    CQuire q;
    fill(q, cells);
    for (auto _ : state)
        if (q.sslib_write_to_wks_file(&path[0]) != 0) state.SkipWithError("save failed");
    state.SetItemsProcessed(state.iterations() * cells);
    q.sslib_close();
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveQsf)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
