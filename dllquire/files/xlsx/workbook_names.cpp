/*
 * Builds absolute cell addresses and decides which names can serve as a workbook's defined names.
 * workbookName checks the characters first, so the cell-reference test behind it gets a non-empty
 * name.
 */
#include "files/xlsx/workbook_names.h"

namespace quire_xlsx {

// Both indexes count from 0: column 27, row 0 gives 'A' + 0 and 'A' + 1, so $AB$1. Two letters
// reach as far as column 701, ZZ.
std::string absoluteAddress(short col, short row) {
    char letters[4] = {0};
    if (col >= 26) {
        letters[0] = char('A' + col / 26 - 1);
        letters[1] = char('A' + col % 26);
    } else {
        letters[0] = char('A' + col);
    }
    return std::string("$") + letters + "$" + std::to_string(row + 1);
}

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `name` reads as a cell of the workbook's grid (XFD1048576 at
// most) or as an R1C1 reference, which a defined name may not.
bool readsAsWorkbookCell(const std::string &name) {
    size_t i = 0;
    long col = 0, row = 0;
    while (i < name.size() && isLetter(name[i]) && i < 4) col = col * 26 + ((name[i++] | 0x20) - 'a' + 1);
    // XFD adds up to 16384 and can be a cell; XFE gives 16385, so XFE1 stays usable as a name.
    if (i > 0 && i <= 3 && i < name.size() && col <= 16384) {
        // The loop stops once the row passes the limit, so a long run of digits cannot overflow.
        size_t j = i;
        while (j < name.size() && isDigit(name[j]) && row <= 1048576) row = row * 10 + (name[j++] - '0');
        if (j == name.size() && row >= 1 && row <= 1048576) return true;
    }
    const char first = char(name[0] | 0x20);
    if (first == 'r' || first == 'c') {
        size_t j = 1;
        while (j < name.size() && isDigit(name[j])) ++j;
        if (j == name.size()) return true;  // R, C, R12, C3
        if (first == 'r' && (name[j] | 0x20) == 'c') {
            ++j;
            while (j < name.size() && isDigit(name[j])) ++j;
            return j == name.size();  // R1C1
        }
    }
    return false;
}

}  // namespace

bool workbookName(const std::string &name) {
    if (name.empty() || !(isLetter(name[0]) || name[0] == '_')) return false;
    for (char c : name)
        if (!(isLetter(c) || isDigit(c) || c == '_' || c == '.')) return false;
    return !readsAsWorkbookCell(name);
}

}  // namespace quire_xlsx
