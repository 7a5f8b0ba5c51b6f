// Formula text compiled to bytecode (wksfe) and written back (wksfr), over a
// mix of the formulas worksheets hold: references, ranges, names, nested
// calls, strings. Figures are per formula.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sheetfile.h"

namespace {

// Names are defined, looked up and cleared under this number, so every call here has to pass the
// same one.
constexpr int32_t kContext = 77;

const char *const kMix[] = {
    "+A1*2",
    "$B$4+C4-D4/2",
    "@SUM(A1..A20)",
    "@SUM(B2..B40)/@COUNT(B2..B40)",
    "@IF(A1>0,\"positive\",\"not positive\")",
    "@ROUND(@AVG($C$3..$C$30)*1.05,2)",
    "(A1+B1)*(C1-D1)^2",
    "@VLOOKUP(A5,$H$1..$K$200,3)",
    "@PMT(RATE*12,TERM,-PRINCIPAL)",
    "#NOT#A1=1#AND#B1<>\"x\"",
    "\"Total: \"&@STRING(@SUM(E1..E99),2)",
    "@MAX(A1,B1,C1,D1,E1,F1)-@MIN(A1..F1)",
    "@IF(@ISERR(A1/B1),0,@INT(A1/B1))",
    "@DATE(2024,@MONTH(@NOW),1)+0.5",
    "@CHOOSE(@MOD(A1,3)+1,\"a\",\"b\",\"c\")",
    "@NPV(0.08,B2..B12)+@IRR(0.1,B2..B12)",
};
constexpr int kMixSize = sizeof kMix / sizeof kMix[0];

void defineNames() {
    wkslr_define(kContext, "RATE", 1, 1, 1, 1);
    wkslr_define(kContext, "TERM", 1, 2, 1, 2);
    wkslr_define(kContext, "PRINCIPAL", 1, 3, 1, 3);
}

// Needs defineNames first, because one formula of the mix uses RATE, TERM and PRINCIPAL. A text
// that fails to compile is left out, which the caller notices by comparing the count with
// kMixSize.
std::vector<std::string> compiledMix() {
    std::vector<std::string> codes;
    for (const char *text : kMix) {
        char code[2048];
        if (wksfe(kContext, 4, 9, text, code, sizeof code) != 0) continue;
        // The prefix is low byte first and does not count its own two bytes: 0x90 0x01 means 400,
        // so 402 bytes are kept. Without the unsigned casts a byte of 0x80 or more could be
        // sign-extended and spoil the length.
        size_t length = size_t((unsigned char)code[0] | ((unsigned char)code[1] << 8));
        codes.emplace_back(code, 2 + length);
    }
    return codes;
}

void perFormula(benchmark::State &state, int formulas) {
    state.counters["ns_per_formula"] = benchmark::Counter(
        double(formulas),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CompileFormulaText(benchmark::State &state) {
    defineNames();
    char code[2048];
    for (auto _ : state) {
        for (const char *text : kMix) {
            short rc = wksfe(kContext, 4, 9, text, code, sizeof code);
            benchmark::DoNotOptimize(rc);
            // Makes the compiler assume the buffer is read here, so the writes into it count as
            // used.
            benchmark::ClobberMemory();
        }
    }
    perFormula(state, kMixSize);
    // The names outlive this function, and the library may call it several times while it settles
    // the iteration count, so each run removes what it defined.
    wkslr_clear(kContext);
}

void BM_WriteFormulaText(benchmark::State &state) {
    defineNames();
    // Compiled before the loop, so that only wksfr is timed.
    std::vector<std::string> codes = compiledMix();
    if (codes.size() != size_t(kMixSize)) state.SkipWithError("a formula of the mix did not compile");
    char text[2048];
    for (auto _ : state) {
        for (const std::string &code : codes) {
            short rc = wksfr(kContext, 4, 9, code.data(), text, sizeof text);
            benchmark::DoNotOptimize(rc);
            benchmark::ClobberMemory();
        }
    }
    perFormula(state, int(codes.size()));
    wkslr_clear(kContext);
}

}  // namespace

BENCHMARK(BM_CompileFormulaText);
BENCHMARK(BM_WriteFormulaText);
