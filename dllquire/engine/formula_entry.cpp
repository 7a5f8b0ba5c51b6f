// Formula entry and cell evaluation: formula text in, bytecode and result
// stored; stored bytecode back out as text.
#include <cstring>

#include "CQuire.h"
#include "sheetfile.h"

namespace {
constexpr int kFormulaTextSize = 2048;
}

// The text of formula-table entry `index`, written for the cell (col, row).
void CQuire::ssFormToStr(short col, short row, short index, char *out) {
    out[0] = '\0';
    if (!formTab || index < 0 || index >= formTabSize || !formTab[index].code) return;
    char work[kFormulaTextSize];
    size_t len = formTab[index].length;
    if (len > sizeof work) len = sizeof work;
    std::memcpy(work, formTab[index].code, len);
    wksfr(fileContext, col, row, work, out, kFormulaTextSize);
}
