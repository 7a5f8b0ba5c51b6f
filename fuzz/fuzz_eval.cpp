// The evaluator and both recalculations on arbitrary bytecode stored in a
// small sheet, with the results read back as the grid shows them.
//
// Input: a settings byte (calculation order, now and then three passes,
// whether references are kept as they are), then up to eight
// programs, each a cell byte (which free cell takes it) followed by WK1
// bytecode with its 16-bit length; a length past the input's end is cut to
// what is left.
#include <cstring>
#include <string>
#include <vector>

#include "CQuire.h"
#include "wk1/opcodes.h"
#include "fuzz_support.h"
#include "small_sheet.h"

namespace {

// Most inputs have their references brought near the small sheet (absolute
// coordinates taken modulo 16, relative offsets within -8..7): ranges over
// the whole grid cost milliseconds per input, and inputs that only land on
// empty cells teach little. One input in 64 keeps its references as they
// are (see below), which keeps ranges over the whole grid and past it in the
// run without letting them take most of its time.
uint16_t nearWord(uint16_t word) {
    if (!(word & wk1::kRelativeBit)) return uint16_t(word % 16);
    int offset = int(word & 0x3FFF);
    if (offset & 0x2000) offset -= 0x4000;  // 14-bit two's complement
    offset = ((offset % 16) + 16) % 16 - 8;
    return uint16_t(wk1::kRelativeBit | (offset & 0x3FFF));
}

void bringReferencesNear(std::string &code) {
    for (size_t at = 2; at < code.size();) {
        const unsigned op = (unsigned char)code[at++];
        if (!wk1::isKnownOpcode(op) || op == wk1::OP_END) return;
        if (op == wk1::OP_STRING) {
            size_t end = code.find('\0', at);
            if (end == std::string::npos) return;
            at = end + 1;
            continue;
        }
        const wk1::FunctionInfo *f = wk1::functionByOpcode(op);
        if (f && f->argc == WK1_VARARGS) ++at;
        const int operand = wk1::fixedOperandSize(op);
        if (at + size_t(operand) > code.size()) return;
        if (op == wk1::OP_CELL || op == wk1::OP_RANGE) {
            for (int k = 0; k < operand; k += 2) {
                auto *p = reinterpret_cast<unsigned char *>(&code[at + size_t(k)]);
                wk1::writeU16(p, nearWord(wk1::readU16(p)));
            }
        }
        at += size_t(operand);
    }
}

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
    q.CalcCount = short((settings >> 2 & 7) == 7 ? 3 : 1);  // mostly one pass: inputs run faster

    std::vector<Placed> placed;
    Placed cell;
    std::string code;
    // References kept as they are: one program, evaluated once where it
    // stands, since a range over the whole grid costs a walk of 2 million
    // addresses per evaluation.
    if ((settings & 0xFC) == 0xFC) {
        if (nextProgram(data, size, &cell, &code)) {
            char text[256];
            ResultType result{0, 0, text};
            q.ssEvalForm(cell.col, cell.row, code.data(), &result);
        }
        q.sslib_close();
        return 0;
    }
    while (placed.size() < 8 && nextProgram(data, size, &cell, &code)) {
        bringReferencesNear(code);
        q.ssPutCellFormulaBin(cell.col, cell.row, code.data());
        placed.push_back(cell);
    }
    // The first program is also evaluated alone, before any ordering.
    if (!placed.empty()) q.ssEvalCellValue(placed[0].col, placed[0].row);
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
