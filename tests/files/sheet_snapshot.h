// Everything a worksheet holds, cell by cell, for comparing two engines.
#ifndef QUIRE_TESTS_SHEET_SNAPSHOT_H
#define QUIRE_TESTS_SHEET_SNAPSHOT_H

#include <cstdint>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "CQuire.h"
#include "sheetfile.h"

namespace wk1_test {

struct CellSnapshot {
    unsigned flag = 0;  // without the updated bit
    unsigned format = 0;
    uint64_t valueBits = 0;  // numbers and formula values
    std::string text;        // labels and text results, prefix included
    std::string code;        // formula bytecode, length prefix included
    std::string formula;     // the formula's text
    unsigned decimals = 0;

    bool operator==(const CellSnapshot &o) const {
        return sameButCode(o) && code == o.code;
    }
    // The same, but for the way relative references are written: a formula
    // of the same length and text (which names the cells meant).
    bool sameMeaning(const CellSnapshot &o) const {
        return sameButCode(o) && code.size() == o.code.size() && formula == o.formula;
    }
    bool sameButCode(const CellSnapshot &o) const {
        return flag == o.flag && format == o.format && valueBits == o.valueBits &&
               text == o.text && decimals == o.decimals;
    }
};

inline std::string describe(const CellSnapshot &c) {
    std::ostringstream s;
    // A long text is shown by its length and ends.
    const std::string text = c.text.size() <= 60 ? c.text
                                                 : c.text.substr(0, 20) + "... (" +
                                                       std::to_string(c.text.size()) + ") ..." +
                                                       c.text.substr(c.text.size() - 20);
    s << "flag 0x" << std::hex << c.flag << " format 0x" << c.format << " bits 0x" << c.valueBits
      << std::dec << " text '" << text << "' code " << c.code.size() << " bytes '" << c.formula
      << "', decimals " << c.decimals;
    return s.str();
}

using SheetSnapshot = std::map<std::pair<int, int>, CellSnapshot>;  // (col, row)

inline SheetSnapshot snapshot(CQuire &q) {
    SheetSnapshot out;
    if (!q.sheet || !q.sheet->sheetRange) return out;
    const RangeType used = *q.sheet->sheetRange;
    for (int col = 0; col <= used.col2 && col < 256; ++col) {
        for (int row = 0; row <= used.row2 && row < 8192; ++row) {
            const MemCell *cell = q.ssGetCellAddr(short(col), short(row));
            if (!cell) continue;
            CellSnapshot c;
            c.flag = cell->Flag & ~CELL_UPDATED;
            c.format = cell->format;
            c.decimals = cell->attr.decimals;
            if (cell->Flag & CELL_TEXT) {
                if (cell->text) c.text = cell->text;
            } else {
                std::memcpy(&c.valueBits, &cell->value, 8);
            }
            if (cell->Flag & CELL_FORMULA) {
                if (const char *code = q.ssGetCellFormulaBin(short(col), short(row))) {
                    const size_t n = size_t(uint8_t(code[0]) | (uint8_t(code[1]) << 8));
                    c.code.assign(code, n + 2);
                }
                char text[2048] = "";
                q.ssGetCellFormulaStr(short(col), short(row), text);
                c.formula = text;
            }
            out[{col, row}] = c;
        }
    }
    return out;
}

// Range names of the engine's context: name in upper case -> corners.
inline std::map<std::string, std::string> namesOf(CQuire &q) {
    std::map<std::string, std::string> out;
    for (int i = 0; i < wkslr_count(q.fileContext); ++i) {
        const char *record = wkslr_at(q.fileContext, i);
        std::string name = record;
        for (char &ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // The corners stay as 8 raw bytes, since they only need to compare equal.
        out[name] = std::string(record + WKS_NAME_COORDS_OFFSET, 8);
    }
    return out;
}

}  // namespace wk1_test

#endif
