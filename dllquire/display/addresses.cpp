// Cell and range addresses as text.
#include <cstdio>

#include "CQuire.h"

namespace {

// Column letters: A-Z, then AA-IV.
char *writeColumn(char *p, int col) {
    if (col / 26 > 0) *p++ = char('A' + col / 26 - 1);
    *p++ = char('A' + col % 26);
    return p;
}

}  // namespace

char *CQuire::ssAbsCellToStr(char *buf, short col, short row) {
    char *p = writeColumn(buf, col & 0x00FF);
    std::snprintf(p, 6, "%d", (row & 0x1FFF) + 1);
    return buf;
}

void CQuire::ssRangeToStr(RangeType *range, char *buf) {
    ssAbsCellToStr(buf, range->col1, range->row1);
    if (range->col1 == range->col2 && range->row1 == range->row2) return;
    char *p = buf;
    while (*p) ++p;
    *p++ = '.';
    *p++ = '.';
    ssAbsCellToStr(p, range->col2, range->row2);
}
