// Database functions over ranges from a file or a host whose far corner lies
// past the grid (column and row 32767): the walk stops at the grid's edge.
// Each iteration is one whole ssEvalForm call; the first call is measured
// on its own too.
#include <benchmark/benchmark.h>

#include <string>

#include "CQuire.h"

namespace {

constexpr int kFar = 0x7FFF;

// A table of 100 records in A1..B101 and criteria in E1..E2.
void fillTable(CQuire &q) {
    q.sslib_new();
    q.ssPutLabel(0, 0, "NAME");
    q.ssPutLabel(1, 0, "COST");
    for (short r = 1; r <= 100; ++r) {
        q.ssPutLabel(0, r, r % 2 ? "odd" : "even");
        q.ssPutValue(1, r, r);
    }
    q.ssPutLabel(4, 0, "NAME");
    q.ssPutLabel(4, 1, "odd");
}

void put16(std::string &s, int v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

// @Dxxx(A1..far, 1, E1..criteria corner), with its length prefix.
std::string farProgram(unsigned char opcode, int criteriaCol, int criteriaRow) {
    std::string p;
    p += char(0x02);
    for (int v : {0, 0, kFar, kFar}) put16(p, v);
    p += char(0x05);
    put16(p, 1);
    p += char(0x02);
    for (int v : {4, 0, criteriaCol, criteriaRow}) put16(p, v);
    p += char(opcode);
    p += char(0x03);
    std::string code;
    put16(code, int(p.size()));
    return code + p;
}

void evaluate(benchmark::State &state, unsigned char opcode, int criteriaCol, int criteriaRow,
              bool firstOnly) {
    CQuire q;
    fillTable(q);
    const std::string code = farProgram(opcode, criteriaCol, criteriaRow);
    char text[256];
    ResultType result{0, 0, text};
    for (auto _ : state) {
        if (firstOnly) {
            state.PauseTiming();
            q.sslib_close();
            fillTable(q);
            state.ResumeTiming();
        }
        q.ssEvalForm(0, 200, code.data(), &result);
        benchmark::DoNotOptimize(result.value);
    }
    if (result.type != TYPE_NUMBER) state.SkipWithError("no number");
    q.sslib_close();
}

void BM_DsumFarInput(benchmark::State &s) { evaluate(s, 0x5B, 4, 1, false); }
void BM_DsumFarInputFirstCall(benchmark::State &s) { evaluate(s, 0x5B, 4, 1, true); }
void BM_DstdFarInputAndCriteria(benchmark::State &s) { evaluate(s, 0x61, kFar, kFar, false); }
BENCHMARK(BM_DsumFarInput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DsumFarInputFirstCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DstdFarInputAndCriteria)->Unit(benchmark::kMillisecond);

}  // namespace
