// Formula entry from text, as a user types it: through the grid exchange
// (1-based, deciding from the text whether it is a formula) and through
// ssPutCellFormulaStr, into a small sheet; then both recalculations and the
// text, display and value read back.
//
// Input: the text up to the first NUL; after it, a byte choosing the cell.
#include <cstring>
#include <vector>

#include "CQuire.h"
#include "fuzz_input.h"
#include "fuzz_support.h"
#include "small_sheet.h"

namespace {

void readBack(CQuire &q, short col, short row) {
    std::vector<char> formula(2048), display(1024), label(256);
    q.ssGetCellFormulaStr(col, row, formula.data());
    if (!std::memchr(formula.data(), 0, formula.size())) fuzz::fail("formula text not terminated");
    q.sslib_get_data_from_SS_for_disp(short(col + 1), short(row + 1), display.data());
    if (!std::memchr(display.data(), 0, display.size())) fuzz::fail("display text not terminated");
    q.ssGetCellLabel(col, row, label.data());
    q.ssGetValue(col, row);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::silenceEngine();
    fuzz::TextAndSettings input(data, size);
    if (input.text.size() >= sizeof(GRIDCELL::text)) return 0;
    unsigned where = input.next(256);
    short col = short(fuzz::kFreeCol + where % fuzz::kFreeCols);
    short row = short(where / fuzz::kFreeCols % fuzz::kFreeRows);

    CQuire q;
    if (!q.sslib_new()) return 0;
    fuzz::fillSmallSheet(q);

    GRIDCELL grid;
    std::memset(&grid, 0, sizeof grid);
    std::memcpy(grid.text, input.text.data(), input.text.size());
    q.sslib_put_data_into_SS(short(col + 1), short(row + 1), &grid, -1);
    q.ssPutCellFormulaStr(short(col + 1 < 16 ? col + 1 : col - 1), row, 127, input.text.c_str());
    // The text typed into a formula's buffer is edited in place; give it
    // the documented 2048 bytes.
    std::vector<char> buffer(2048);
    std::memcpy(buffer.data(), input.text.data(), input.text.size());
    q.ssEvalFormula(buffer.data());

    q.ssRecalc(1);
    readBack(q, col, row);
    q.ssPutValue(0, 1, 3.5);
    q.ssCellToCalc(0, 1);
    q.ssRecalc(0);
    readBack(q, col, row);
    GRIDCELL out;
    q.sslib_get_data_from_SS(short(col + 1), short(row + 1), &out);
    if (!std::memchr(out.text, 0, sizeof out.text)) fuzz::fail("grid text not terminated");
    q.sslib_close();
    return 0;
}
