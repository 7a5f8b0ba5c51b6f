#include "formula/address_text.h"

#include "wk1/opcodes.h"

namespace sheetfile::formula {

int scanCellAddress(const char *p, CellAddress &out) {
    const char *q = p;
    out = CellAddress{};
    if (*q == '$') {
        out.absCol = true;
        ++q;
    }
    if (!isAsciiLetter(*q)) return 0;
    int col = upperAscii(*q++) - 'A';
    if (isAsciiLetter(*q)) col = (col + 1) * 26 + (upperAscii(*q++) - 'A');
    if (*q == '$') {
        out.absRow = true;
        ++q;
    }
    if (!isDigit(*q)) return 0;
    long number = 0;
    while (isDigit(*q)) {
        // Saturate: any row past the sheet is as wrong as any other.
        if (number <= wk1::kRows) number = number * 10 + (*q - '0');
        ++q;
    }
    if (isNameChar(*q)) return 0;  // "A1B", "ABC1": a name, not an address
    out.col = col;
    out.row = int(number) - 1;
    out.inSheet = col < wk1::kColumns && number >= 1 && number <= wk1::kRows;
    return int(q - p);
}

int writeColumnLetters(char *buf, int col) {
    int n = 0;
    if (col / 26 > 0) buf[n++] = char('A' + col / 26 - 1);
    buf[n++] = char('A' + col % 26);
    return n;
}

int writeReference(char *buf, uint16_t colWord, uint16_t rowWord, int baseCol, int baseRow) {
    int n = 0;
    // An absolute word outside the sheet can only come from a damaged file;
    // masking it as the address text of the engine does keeps the text an
    // address.
    int col = wk1::isRelative(colWord) ? wk1::decodeColumn(colWord, baseCol) : (colWord & 0xFF);
    int row = wk1::isRelative(rowWord) ? wk1::decodeRow(rowWord, baseRow) : (rowWord & 0x1FFF);
    if (!wk1::isRelative(colWord)) buf[n++] = '$';
    n += writeColumnLetters(buf + n, col);
    if (!wk1::isRelative(rowWord)) buf[n++] = '$';
    int number = row + 1;
    char digits[5];
    int d = 0;
    do {
        digits[d++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (d > 0) buf[n++] = digits[--d];
    buf[n] = '\0';
    return n;
}

}  // namespace sheetfile::formula
