// Cell addresses in formula text: "A1", "$A$1", "IV8192".
//
// Shared by the tokenizer (which must tell a reference from a range name),
// the name table (which refuses names that would read as references) and the
// writer.
#ifndef SHEETFILE_FORMULA_ADDRESS_TEXT_H
#define SHEETFILE_FORMULA_ADDRESS_TEXT_H

#include <cstdint>

namespace sheetfile::formula {

inline bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Characters that may continue a range name once it has begun with a letter.
inline bool isNameChar(char c) { return isAsciiLetter(c) || isDigit(c) || c == '_'; }
inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

struct CellAddress {
    int col = 0;  // 0-based; may exceed the sheet when inSheet is false
    int row = 0;
    bool absCol = false;
    bool absRow = false;
    bool inSheet = false;  // column A-IV and row 1-8192
};

// Length of the text at `p` that has the shape of a cell address (optional
// "$", one or two letters, optional "$", digits, and no name character
// straight after), or 0 when it has none. A shape outside the sheet ("IW1",
// "A0") still counts, with inSheet false: such a text is a wrong address,
// never a name. `p` is NUL-terminated.
int scanCellAddress(const char *p, CellAddress &out);

// Column letters of a column 0-255 ("A", "AA", "IV"); returns their count.
int writeColumnLetters(char *buf, int col);

// The text of one reference of the formula in (baseCol, baseRow): a relative
// part plain, decoded modulo the sheet size; an absolute part with "$".
// Writes at most 9 characters and a terminator; returns the length.
int writeReference(char *buf, uint16_t colWord, uint16_t rowWord, int baseCol, int baseRow);

}  // namespace sheetfile::formula

#endif
