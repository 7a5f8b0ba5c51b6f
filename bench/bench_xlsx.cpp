// Writing a workbook with live formulas: the plant example, and a sheet of
// 100,000 cells (70,000 numbers and labels, 30,000 formulas). The first
// export of a sheet and later ones cost the same (nothing is cached), so
// each iteration is one whole export from a loaded sheet.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "CQuire.h"

namespace {

constexpr int kCols = 25;
constexpr int kRows = 4000;  // 25 x 4000 = 100,000 cells

std::string sourceDir() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().string();
}

// Columns 0-6 of every ten hold numbers and labels, 7-9 formulas.
void fillBig(CQuire &q) {
    q.sslib_new();
    for (short row = 0; row < kRows; ++row)
        for (short col = 0; col < kCols; ++col) {
            const int kind = col % 10;
            if (kind >= 7) {
                std::string f = "+" + std::string(1, char('A' + col - 1)) + std::to_string(row + 1) +
                                "*1.05+@SUM(A" + std::to_string(row + 1) + "..C" +
                                std::to_string(row + 1) + ")";
                q.ssStrToFormula(col, row, f.data());
            } else if (kind == 3) {
                std::string label = "'item " + std::to_string(row);
                q.ssPutLabel(col, row, label.data());
            } else {
                q.ssPutValue(col, row, row * 1.5 + col);
            }
        }
    q.sslib_recalc(1);
}

void exportOnce(benchmark::State &state, CQuire &q) {
    const std::string out = (std::filesystem::temp_directory_path() / "quire-bench.xlsx").string();
    for (auto _ : state) {
        XlsxExportSummary sum{};
        if (q.sslib_export_to_XLSX(out.c_str(), &sum) != XLSX_EXPORT_OK) {
            state.SkipWithError("export failed");
            break;
        }
        benchmark::DoNotOptimize(sum.cells);
    }
    std::remove(out.c_str());
}

void BM_XlsxPlant(benchmark::State &state) {
    CQuire q;
    std::string plant = sourceDir() + "/examples/plant/plant.qsf";
    if (!q.sslib_open(plant.data(), nullptr)) {
        state.SkipWithError("no plant.qsf");
        return;
    }
    q.sslib_recalc(1);
    exportOnce(state, q);
    q.sslib_close();
}
BENCHMARK(BM_XlsxPlant)->Unit(benchmark::kMillisecond);

void BM_Xlsx100kCells(benchmark::State &state) {
    CQuire q;
    fillBig(q);
    exportOnce(state, q);
    q.sslib_close();
}
BENCHMARK(BM_Xlsx100kCells)->Unit(benchmark::kMillisecond);

}  // namespace
