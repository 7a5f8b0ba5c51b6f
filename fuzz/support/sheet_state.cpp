/*
 * Copies a sheet out of the engine into plain maps and compares two such copies. sheetState walks
 * the block store and has cellState copy each cell it finds; difference then works on the copies
 * alone and needs no engine. settled needs both the copy and the live engine, because it evaluates
 * formulas, so the copy has to be taken before it is called.
 */
#include "sheet_state.h"

#include <cctype>
#include <cstring>

#include "CQuire.h"
#include "fuzz_support.h"
#include "sheetfile.h"

namespace fuzz {

namespace {

constexpr int kBlockRows = 64, kBandColumns = 32, kBlockRowsInSheet = 8192 / kBlockRows;

CellState cellState(CQuire &q, const MemCell *cell, short col, short row) {
    CellState c;
    c.flag = cell->Flag & ~CELL_UPDATED;
    c.format = cell->format;
    c.attributes.assign(reinterpret_cast<const char *>(&cell->attr), sizeof cell->attr);
    if (cell->Flag & CELL_TEXT) {
        if (cell->text) c.text = cell->text;
    } else {
        // The eight bytes are copied rather than compared as a double later: 0.0 and -0.0 would
        // compare equal, and a NaN would differ even from itself. Text cells leave valueBits at
        // zero.
        std::memcpy(&c.valueBits, &cell->value, 8);
    }
    if (cell->Flag & CELL_FORMULA) {
        if (const char *code = q.ssGetCellFormulaBin(col, row)) {
            // The length prefix is stored low byte first and does not count itself: a prefix of 05
            // 00 gives n = 5, and seven bytes are copied. The casts keep bytes from 0x80 up from
            // turning negative.
            const size_t n = size_t(uint8_t(code[0]) | (uint8_t(code[1]) << 8));
            c.code.assign(code, n + 2);
        }
        char text[2048] = "";
        q.ssGetCellFormulaStr(col, row, text);
        c.formula = text;
    }
    return c;
}

std::string describe(const CellState &c) {
    return "flag " + std::to_string(c.flag) + " format " + std::to_string(c.format) +
           " attributes " + hex(c.attributes) + " bits " + std::to_string(c.valueBits) +
           " text '" + c.text + "' code " + hex(c.code) + " formula " + c.formula;
}

std::string cellName(const std::pair<int, int> &at) {
    return "cell " + std::to_string(at.first) + "," + std::to_string(at.second);
}

}  // namespace

bool settled(CQuire &q, const SheetState &state) {
    if (q.calcOrder != 0 || q.CalcCount < 1 || (q.Recalc && q.Recalc->circular)) return false;
    for (const auto &entry : state.cells) {
        const std::string &f = entry.second.formula;
        if (!(entry.second.flag & CELL_FORMULA)) continue;
        if (f.empty()) return false;
        // The search matches these anywhere in the formula's text. A chance match only makes the
        // answer false, which costs a comparison of values but cannot raise a false alarm.
        for (const char *changing : {"@RAND", "@NOW", "@TODAY"})
            if (f.find(changing) != std::string::npos) return false;
    }
    // Runs as a second pass so that nothing is evaluated in the engine until every formula has
    // passed the checks on its text.
    for (const auto &entry : state.cells)
        if ((entry.second.flag & CELL_FORMULA) &&
            q.ssEvalCellValue(short(entry.first.first), short(entry.first.second)) != 0)
            return false;
    return true;
}

SheetState sheetState(CQuire &q) {
    SheetState s;
    s.settings = {char(q.calcMode), char(q.calcOrder), char(q.CalcCount), char(q.protect)};
    for (int i = 0; i < wkslr_count(q.fileContext); ++i) {
        const char *record = wkslr_at(q.fileContext, i);
        std::string name = record;
        for (char &ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // Keyed by the upper-case name in a sorted map, so neither letter case nor the order of
        // the records counts as a difference. The corners are kept as their eight raw bytes.
        s.names[name] = std::string(record + WKS_NAME_COORDS_OFFSET, 8);
    }
    if (!q.sheet) return s;
    for (int band = 0; band < 256 / kBandColumns; ++band)
        for (int blockRow = 0; blockRow < kBlockRowsInSheet; ++blockRow) {
            // Blocks lie band after band, 128 to a band of 32 columns. Column 40, row 130 (both
            // from zero) is in band 1, block row 2, so in blocks[130], at row 2 and column 8
            // within it. Absent blocks, rows and cells are null and are skipped.
            block_ptr *block = q.sheet->blocks[band * kBlockRowsInSheet + blockRow];
            if (!block) continue;
            for (int r = 0; r < kBlockRows; ++r) {
                row_cell *cells = block->rows[r];
                if (!cells) continue;
                for (int c = 0; c < kBandColumns; ++c) {
                    const MemCell *cell = cells->cells[c];
                    if (!cell) continue;
                    const short col = short(band * kBandColumns + c);
                    const short row = short(blockRow * kBlockRows + r);
                    s.cells[{col, row}] = cellState(q, cell, col, row);
                }
            }
        }
    return s;
}

std::string difference(const SheetState &a, const SheetState &b, Leave leave) {
    if (!leave.settings && a.settings != b.settings) return "settings " + hex(a.settings) + " / " + hex(b.settings);
    if (!leave.names && a.names != b.names) return "range names differ";
    for (const auto &[at, cell] : a.cells) {
        auto other = b.cells.find(at);
        if (other == b.cells.end()) return cellName(at) + " is gone: " + describe(cell);
        CellState x = cell, y = other->second;
        if (leave.attributes) x.attributes = y.attributes = "";
        if (leave.bytecode) x.code = y.code = "";
        // Blanks the result in both copies, including the flag bits that tell its kind, since a
        // formula may give a number one time and an error the next. The other flag bits are still
        // compared.
        if (leave.formulaValues && (x.flag & CELL_FORMULA)) {
            const unsigned result = CELL_NUMBER | CELL_TEXT | CELL_ERROR_MASK;
            x.valueBits = y.valueBits = 0;
            x.text = y.text = "";
            x.flag &= ~result;
            y.flag &= ~result;
        }
        if (x != y) return cellName(at) + ": " + describe(x) + "\nbecame " + describe(y);
    }
    // The loop above only looks up cells of `a`, so cells that exist in `b` alone have to be found
    // here.
    for (const auto &[at, cell] : b.cells)
        if (!a.cells.count(at)) return cellName(at) + " appeared: " + describe(cell);
    return "";
}

}  // namespace fuzz
