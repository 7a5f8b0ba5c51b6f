// The evaluator and both recalculations on arbitrary bytecode stored in a
// small sheet, with the results read back as the grid shows them.
//
// Input: a settings byte (calculation order and passes), then up to eight
// programs, each a cell byte (which free cell takes it) followed by WK1
// bytecode with its 16-bit length; a length past the input's end is cut to
// what is left.
#include <cstring>
#include <string>
#include <vector>

#include "CQuire.h"
#include "fuzz_support.h"
#include "small_sheet.h"

namespace {

struct Placed {
    short col, row;
};

// Takes the next program off the input; false when none is left.
bool nextProgram(const uint8_t *&data, size_t &size, Placed *cell, std::string *code) {
    if (size < 3) return false;
    cell->col = short(fuzz::kFreeCol + data[0] % fuzz::kFreeCols);
    cell->row = short(data[0] / fuzz::kFreeCols % fuzz::kFreeRows);
    size_t length = size_t(data[1] | data[2] << 8);
    data += 3;
    size -= 3;
    if (length > size) length = size;
    *code = fuzz::framedCode(data, length);
    data += length;
    size -= length;
    return true;
}

void readBack(CQuire &q, const Placed &p) {
    std::vector<char> formula(2048), display(1024), label(256);
    q.ssGetCellFormulaStr(p.col, p.row, formula.data());
    if (!std::memchr(formula.data(), 0, formula.size())) fuzz::fail("formula text not terminated");
    q.sslib_get_data_from_SS_for_disp(short(p.col + 1), short(p.row + 1), display.data());
    if (!std::memchr(display.data(), 0, display.size())) fuzz::fail("display text not terminated");
    q.ssGetCellLabel(p.col, p.row, label.data());
    GRIDCELL grid;
    q.sslib_get_data_from_SS(short(p.col + 1), short(p.row + 1), &grid);
    q.ssGetValue(p.col, p.row);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::silenceEngine();
    if (size < 1) return 0;
    const uint8_t settings = data[0];
    ++data;
    --size;

    CQuire q;
    if (!q.sslib_new()) return 0;
    fuzz::fillSmallSheet(q);
    const unsigned char orders[] = {0, 1, 0xFF, 0};
    q.calcOrder = orders[settings & 3];
    q.CalcCount = short(1 + (settings >> 2 & 3) % 3);

    std::vector<Placed> placed;
    Placed cell;
    std::string code;
    while (placed.size() < 8 && nextProgram(data, size, &cell, &code)) {
        q.ssPutCellFormulaBin(cell.col, cell.row, code.data());
        q.ssEvalCellValue(cell.col, cell.row);
        placed.push_back(cell);
    }
    q.ssRecalc(1);
    for (const Placed &p : placed) readBack(q, p);

    // A changed number, then the update recalculation.
    q.ssPutValue(0, 1, 3.5);
    q.ssCellToCalc(0, 1);
    q.ssRecalc(0);
    for (const Placed &p : placed) readBack(q, p);
    q.sslib_close();
    return 0;
}
