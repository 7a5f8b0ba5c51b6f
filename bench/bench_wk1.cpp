// WK1 exchange and linked worksheets at the size of a large evaluation: a
// worksheet of 100,000 cells (70,000 numbers and labels, 30,000 formulas),
// converted both ways, and 1,000 linked references into its saved file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CQuire.h"
#include "sheetfile.h"

namespace {

constexpr int kCols = 25;
constexpr int kRows = 4000;  // 25 x 4000 = 100,000 cells

void put16(std::string &s, int v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void record(std::string &out, int type, const std::string &data) {
    put16(out, type);
    put16(out, int(data.size()));
    out += data;
}

std::string body(int col, int row) {
    std::string d(1, char(0xFF));
    put16(d, col);
    put16(d, row);
    return d;
}

std::string doubleBytes(double v) {
    char raw[8];
    std::memcpy(raw, &v, 8);
    return std::string(raw, 8);
}

// A formula adding the two cells to its left and a constant: relative
// references in the 14-bit form, as other programs write them.
std::string formulaCode() {
    std::string p;
    for (int back : {1, 2}) {
        p += char(0x01);
        put16(p, 0x8000 | (-back & 0x3FFF));
        put16(p, 0x8000);
    }
    p += char(0x09);
    p += char(0x05);
    put16(p, 3);
    p += char(0x09);
    p += char(0x03);
    std::string code;
    put16(code, int(p.size()));
    return code + p;
}

// Columns 0-6 of every ten hold numbers and labels, 7-9 formulas.
std::string bigWk1() {
    std::string out;
    record(out, 0, std::string("\x06\x04", 2));
    std::string range;
    for (int v : {0, 0, kCols - 1, kRows - 1}) put16(range, v);
    record(out, 6, range);
    const std::string code = formulaCode();
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            const int kind = col % 10;
            if (kind >= 7) {
                record(out, 16, body(col, row) + doubleBytes(0) + code);
            } else if (kind == 3) {
                record(out, 15, body(col, row) + "'item " + std::to_string(row) + std::string(1, '\0'));
            } else if (kind % 2 == 0) {
                std::string v;
                put16(v, row % 30000);
                record(out, 13, body(col, row) + v);
            } else {
                record(out, 14, body(col, row) + doubleBytes(row * 0.37 + col));
            }
        }
    }
    record(out, 1, "");
    return out;
}

// A directory of its own for the files of one benchmark run.
struct Scratch {
    Scratch() {
        home = std::filesystem::current_path();
        std::random_device random;
        do dir = std::filesystem::temp_directory_path() / ("quire-bench-wk1-" + std::to_string(random()));
        while (!std::filesystem::create_directory(dir));
        std::filesystem::current_path(dir);
        const std::string bytes = bigWk1();
        std::FILE *f = std::fopen("big.wk1", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        wk1_to_qsf("big.wk1", "big.qsf");
    }
    ~Scratch() {
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path home, dir;
};

void BM_Wk1ToQsf(benchmark::State &state) {
    Scratch scratch;
    for (auto _ : state)
        if (wk1_to_qsf("big.wk1", "out.qsf") != 0) state.SkipWithError("conversion failed");
}
BENCHMARK(BM_Wk1ToQsf)->Unit(benchmark::kMillisecond);

void BM_QsfToWk1(benchmark::State &state) {
    Scratch scratch;
    for (auto _ : state)
        if (qsf_to_wk1("big.qsf", "out.wk1") != 0) state.SkipWithError("conversion failed");
}
BENCHMARK(BM_QsfToWk1)->Unit(benchmark::kMillisecond);

// 1,000 formulas, each reading one cell of the saved 100,000-cell file; the
// whole recalculation reads the file once.
void BM_LinkedRecalc(benchmark::State &state) {
    Scratch scratch;
    CQuire q;
    q.sslib_new();
    for (int i = 0; i < 1000; ++i) {
        std::string text = "@@(\"<<big.qsf>>B" + std::to_string(1 + i * 4) + "\")";
        q.ssStrToFormula(0, short(i), text.data());
    }
    cleanup_file_list();
    for (auto _ : state) q.sslib_recalc(1);
    if (q.ssGetValue(0, 10) != 40 * 0.37 + 1) state.SkipWithError("wrong linked value");
    q.sslib_close();
}
BENCHMARK(BM_LinkedRecalc)->Unit(benchmark::kMillisecond);

// The host's calls: import replaces the sheet (conversion, load and a full
// recalculation), export saves it and converts.
void BM_ImportIntoEngine(benchmark::State &state) {
    Scratch scratch;
    CQuire q;
    for (auto _ : state)
        if (q.sslib_import_from_WK1("big.wk1") != 0) state.SkipWithError("import failed");
    q.sslib_close();
}
BENCHMARK(BM_ImportIntoEngine)->Unit(benchmark::kMillisecond);

void BM_ExportFromEngine(benchmark::State &state) {
    Scratch scratch;
    CQuire q;
    q.sslib_import_from_WK1("big.wk1");
    for (auto _ : state)
        if (q.sslib_export_to_WK1("out.wk1") != 0) state.SkipWithError("export failed");
    q.sslib_close();
}
BENCHMARK(BM_ExportFromEngine)->Unit(benchmark::kMillisecond);

}  // namespace
