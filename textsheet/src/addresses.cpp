// Cell and range addresses as a text sheet writes them.
#include <vector>

#include "CQuire.h"
#include "textsheet.h"

namespace textsheet {

std::string columnName(int col) {
    std::string s;
    // The first letter counts whole groups of 26 and is left out below column 26. Column 27 gives
    // 27/26 = 1, "A", then 27%26 = 1, "B": "AB". Column 255 gives "IV".
    if (col / 26 > 0) s += char('A' + col / 26 - 1);
    s += char('A' + col % 26);
    return s;
}

std::string cellName(int col, int row) { return columnName(col) + std::to_string(row + 1); }

bool parseCell(CQuire &engine, const std::string &text, short *col, short *row) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    char *end = engine.ssStrToCell(copy.data(), col, row);
    // The parse must end on the terminator, so "B3x" is refused instead of read as B3.
    if (!end || *end || text.empty()) return false;
    *col = short(*col & 0x00FF);
    *row = short(*row & 0x1FFF);
    return true;
}

bool parseRange(CQuire &engine, const std::string &text, short *col1, short *row1, short *col2,
                short *row2) {
    // A single cell is tried first and becomes a range of one cell.
    if (parseCell(engine, text, col1, row1)) {
        *col2 = *col1;
        *row2 = *row1;
        return true;
    }
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    RangeType r{};
    char *end = engine.ssStrToRange(copy.data(), &r, 1);
    if (!end || *end || text.empty()) return false;
    *col1 = short(r.col1 & 0xFF);
    *row1 = short(r.row1 & 0x1FFF);
    *col2 = short(r.col2 & 0xFF);
    *row2 = short(r.row2 & 0x1FFF);
    // Corners out of order are refused after the outputs are written, so callers may use them only
    // on true.
    return *col1 <= *col2 && *row1 <= *row2;
}

}  // namespace textsheet
