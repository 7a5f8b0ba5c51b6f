// Formula evaluation: a reference plus a constant, and @SUM over a 100-cell
// range. Each iteration is one whole ssEvalForm call.
#include <benchmark/benchmark.h>

#include <string>

#include "CQuire.h"

namespace {

// Length prefix, program, end opcode.
std::string withLength(std::string program) {
    program += char(0x03);
    return std::string{char(program.size() & 0xFF), char(program.size() >> 8)} + program;
}

void evaluateRepeatedly(benchmark::State &state, CQuire &q, const std::string &code) {
    char text[256];
    ResultType result{0, 0, text};
    for (auto _ : state) {
        q.ssEvalForm(0, 0, code.data(), &result);
        benchmark::DoNotOptimize(result.value);
    }
    if (result.type != TYPE_NUMBER) state.SkipWithError("the formula did not give a number");
}

// A1 + 1, with A1 holding a number.
void BM_ReferencePlusConstant(benchmark::State &state) {
    CQuire q;
    q.sslib_new();
    q.ssPutValue(0, 0, 41);
    const char program[] = {0x01, 0, 0, 0, 0,  // A1
                            0x05, 1, 0,        // 1
                            0x09};             // +
    evaluateRepeatedly(state, q, withLength(std::string(program, sizeof program)));
    q.sslib_close();
}
BENCHMARK(BM_ReferencePlusConstant);

// @SUM(A1..A100), every cell a number.
void BM_SumOf100Cells(benchmark::State &state) {
    CQuire q;
    q.sslib_new();
    for (short row = 0; row < 100; ++row) q.ssPutValue(0, row, row);
    const char program[] = {0x02, 0, 0, 0, 0, 0, 0, 99, 0,  // A1..A100
                            0x50, 1};                        // @SUM, one argument
    evaluateRepeatedly(state, q, withLength(std::string(program, sizeof program)));
    q.sslib_close();
}
BENCHMARK(BM_SumOf100Cells);

}  // namespace
