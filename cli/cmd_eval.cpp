// quire eval: one formula, evaluated in an empty sheet.
#include <cstdlib>
#include <cstring>

#include "CQuire.h"
#include "commands.h"

const char kEvalHelp[] =
    "usage: quire eval [--decimals N] FORMULA\n"
    "\n"
    "Evaluates FORMULA in an empty worksheet and prints the value the cell\n"
    "shows: a number with N decimals (2 unless given), a text, or ERR.\n"
    "FORMULA is written as typed into a cell, for instance '+3*4' or\n"
    "'@SUM(1,2,3)'; it is taken as a formula even without a leading + or @.\n";

namespace {

// Reads a decimal count of 0 to 15.
bool parseDecimals(const char *text, unsigned char *out) {
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0 || v > 15) return false;
    *out = static_cast<unsigned char>(v);
    return true;
}

}  // namespace

int runEval(int argc, char **argv, std::FILE *out, std::FILE *err) {
    unsigned char decimals = 2;
    const char *formula = nullptr;
    for (int i = 0; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(kEvalHelp, out);
            return kExitOk;
        }
        if (std::strcmp(a, "--decimals") == 0) {
            if (i + 1 >= argc || !parseDecimals(argv[i + 1], &decimals)) {
                std::fprintf(err, "quire eval: --decimals needs a number from 0 to 15\n");
                return kExitUsage;
            }
            ++i;
            continue;
        }
        if (formula) {
            std::fprintf(err, "quire eval: one formula only (quote it if it holds spaces)\n\n%s",
                         kEvalHelp);
            return kExitUsage;
        }
        formula = a;
    }
    if (!formula || !*formula) {
        std::fprintf(err, "quire eval: no formula given\n\n%s", kEvalHelp);
        return kExitUsage;
    }
    if (std::strlen(formula) >= sizeof(GRIDCELL{}.text)) {
        std::fprintf(err, "quire eval: the formula is longer than %zu characters\n",
                     sizeof(GRIDCELL{}.text) - 1);
        return kExitBadInput;
    }

    CQuire engine;
    if (!engine.sslib_new()) {
        std::fprintf(err, "quire eval: out of memory\n");
        return kExitBadInput;
    }
    GRIDCELL *cell = new GRIDCELL{};
    std::strcpy(cell->text, formula);
    short stored = engine.sslib_put_data_into_SS(1, 1, cell, 1);
    int rc = kExitOk;
    if (stored != 1) {
        std::fprintf(err, "quire eval: not a valid formula: %s\n", formula);
        rc = kExitBadInput;
    } else {
        engine.sslib_put_decimal(1, 1, 1, 1, decimals);
        engine.sslib_get_data_from_SS(1, 1, cell);
        std::fprintf(out, "%s\n", cell->text);
    }
    delete cell;
    engine.sslib_close();
    return finishOutput(out, err, "eval", rc);
}
