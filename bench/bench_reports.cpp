// Delimited export and import of a 100,000-cell sheet: 1,000 rows of 100
// columns holding numbers, labels, zeros shown with their decimals and
// formulas, as a report sheet holds them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "CQuire.h"
#include "reports/results_link.h"

namespace {

constexpr int kRows = 1000;
constexpr int kCols = 100;
const char kFile[] = "bench_reports.txt";

// Callers count columns and rows from 0 and the engine call gets them from 1, so (0, 0) goes in as
// (1, 1). Text longer than the cell's buffer is cut by snprintf, not overrun.
void put(CQuire &q, int col, int row, const std::string &text) {
    GRIDCELL cell{};
    std::snprintf(cell.text, sizeof cell.text, "%s", text.c_str());
    q.sslib_put_data_into_SS(short(col + 1), short(row + 1), &cell, -1);
}

void fillReportSheet(CQuire &q) {
    q.sslib_new();
    for (int r = 0; r < kRows; ++r) {
        put(q, 0, r, "Item " + std::to_string(r) + "  (USD/YEAR)");
        for (int c = 1; c < kCols; ++c) {
            // Columns 1 to 99 split by last digit: 9 hold "0", 10 a label, 10 a formula and 70 a
            // number. The formula reads column B of its own row, so r = 0 gives +B1*2. Numbers
            // carry six decimals: r = 2, c = 3 gives 3706.701000.
            switch (c % 10) {
            case 0: put(q, c, r, "0"); break;
            case 1: put(q, c, r, "label " + std::to_string(c)); break;
            case 2: put(q, c, r, "+B" + std::to_string(r + 1) + "*2"); break;
            default: put(q, c, r, std::to_string(r * 1.5 + c * 1234.567)); break;
            }
        }
    }
}

// A database that takes every row and does nothing with it: what the export
// itself costs when it collects and publishes.
int openAll(const char *const *, int, int) { return 1; }
void ignore4(const char *, const char *, const char *, const char *) {}
void ignoreItems(const char *const *) {}
void ignoreResults(const char *, const char *, const char *, const char *const *, int) {}
void ignoreClose() {}
// The entries are matched by position, so their order must follow the struct's fields.
const ResultsLinkCalls kNullDatabase = {openAll, ignore4,       ignoreItems, ignore4,
                                        ignore4, ignoreResults, ignoreItems, ignoreClose,
                                        nullptr};

void exportSheet(benchmark::State &state, const char *name) {
    CQuire q;
    fillReportSheet(q);
    // The link is set by a free function, not on q, so it is cleared after the loop to keep it
    // from reaching later benchmarks.
    quireSetResultsLink(&kNullDatabase);
    for (auto _ : state) {
        // This removal is inside the timed loop, so its cost is part of the result.
        std::remove(name);  // every call creates the file, as a host's first call does
        benchmark::DoNotOptimize(q.sslib_write_ascii(name, ","));
    }
    quireSetResultsLink(nullptr);
    // Counts cells: 100,000 for each export.
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
    std::remove(name);
    q.sslib_close();
}

// Each iteration exports from a new engine, with the sheet built while the clock is stopped. No
// results link is set here.
void BM_ExportFirstCall(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        CQuire q;
        fillReportSheet(q);
        std::remove(kFile);
        state.ResumeTiming();
        benchmark::DoNotOptimize(q.sslib_write_ascii(kFile, ","));
        state.PauseTiming();
        q.sslib_close();
        state.ResumeTiming();
    }
    std::remove(kFile);
}
BENCHMARK(BM_ExportFirstCall)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ExportPlainFile(benchmark::State &state) { exportSheet(state, kFile); }
BENCHMARK(BM_ExportPlainFile)->Unit(benchmark::kMillisecond);

// Differs from the plain export in the file name alone.
void BM_ExportPublishedReport(benchmark::State &state) { exportSheet(state, "CASHFLOW.TXT"); }
BENCHMARK(BM_ExportPublishedReport)->Unit(benchmark::kMillisecond);

// The file is removed only at the end, so later iterations find it already there.
void BM_EquipmentBand(benchmark::State &state) {
    CQuire q;
    fillReportSheet(q);
    quireSetResultsLink(&kNullDatabase);
    for (auto _ : state)
        benchmark::DoNotOptimize(q.sslib_write_ascii_equip("EQUIP.TXT", ",", 1, kRows, 0));
    quireSetResultsLink(nullptr);
    std::remove("EQUIP.TXT");
    q.sslib_close();
}
BENCHMARK(BM_EquipmentBand)->Unit(benchmark::kMillisecond);

void BM_ImportExported(benchmark::State &state) {
    {
        CQuire q;
        fillReportSheet(q);
        q.sslib_write_ascii(kFile, ",");
        q.sslib_close();
    }
    // One engine takes every import, so after the first it has already read the same file.
    CQuire q;
    for (auto _ : state) benchmark::DoNotOptimize(q.sslib_read_ascii(kFile, ","));
    q.sslib_close();
    std::remove(kFile);
}
BENCHMARK(BM_ImportExported)->Unit(benchmark::kMillisecond);

}  // namespace
