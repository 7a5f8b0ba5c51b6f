// A host program: opens a worksheet, changes one input, recalculates,
// reads a result and saves the sheet under another name.
//
//   host WORKSHEET.qsf CELL VALUE RESULT_CELL OUT.qsf
//   host plant.qsf B47 12 B14 plant-12.qsf
//
// prints the result cell's value after the recalculation.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "CQuire.h"

namespace {

// Reads "B47" into 0-based coordinates through the engine's own reader.
bool cellOf(CQuire &engine, const char *text, short *col, short *row) {
    std::string copy = text;
    char *end = engine.ssStrToCell(&copy[0], col, row);
    *col &= 0xFF;
    *row &= 0x1FFF;
    return end && *end == '\0';
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: host WORKSHEET CELL VALUE RESULT_CELL OUT\n");
        return 64;
    }
    auto engine = std::make_unique<CQuire>();
    std::string input = argv[1], output = argv[5];
    if (!engine->sslib_open(&input[0], nullptr)) {
        std::fprintf(stderr, "host: cannot open %s\n", argv[1]);
        return 66;
    }
    short col, row, resultCol, resultRow;
    if (!cellOf(*engine, argv[2], &col, &row) || !cellOf(*engine, argv[4], &resultCol, &resultRow)) {
        std::fprintf(stderr, "host: not a cell address\n");
        engine->sslib_close();
        return 64;
    }
    engine->ssPutValue(col, row, std::strtod(argv[3], nullptr));
    engine->sslib_recalc(1);
    double result = 0;
    const bool isNumber = engine->ssGetCellDbl(resultCol, resultRow, &result) == 1;
    const bool saved = engine->sslib_write_to_wks_file(&output[0]) == 0;
    engine->sslib_close();
    if (!isNumber || !saved) {
        std::fprintf(stderr, "host: %s\n", isNumber ? "cannot save" : "the result is no number");
        return 65;
    }
    std::printf("%s = %.2f\n", argv[4], result);
    return 0;
}
