// Cell and range addresses as text, range utilities, and finding cells by
// the labels of the sheet's first used row and column.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "CQuire.h"
#include "display/address_text.h"
#include "engine/labels.h"
#include "sheetfile.h"

namespace {

// Parse encoding: a part read without "$" keeps these high bits, so a
// caller can tell absolute from relative and still mask out the coordinate.
constexpr uint16_t kUnmarkedCol = 0xFF00;
constexpr uint16_t kUnmarkedRow = 0xE000;
constexpr uint16_t kColMask = 0x00FF;
constexpr uint16_t kRowMask = 0x1FFF;
constexpr uint16_t kRelative = 0x8000;

constexpr int kLastRowNumber = 8192;

// Column letters: A-Z, then AA-IV.
char *writeColumn(char *p, int col) {
    if (col / 26 > 0) *p++ = char('A' + col / 26 - 1);
    *p++ = char('A' + col % 26);
    return p;
}

char *writeRow(char *p, int row) {
    int n = std::snprintf(p, 6, "%d", row + 1);
    return p + n;
}

int letterNumber(char c) {
    unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    return (u >= 'A' && u <= 'Z') ? u - 'A' + 1 : 0;
}

// Pattern match of the label searches: "?" matches any one character, "*"
// whatever remains, and either string running out is a match. `lead`, when
// not 0, is a character in front of the pattern; `fold` compares in upper
// case. Working on the strings as they are avoids copies of unbounded size.
int patternMatch(const char *text, char lead, const char *pattern, bool fold) {
    auto up = [fold](char c) {
        return fold ? char(std::toupper(static_cast<unsigned char>(c))) : c;
    };
    const char *t = text;
    const char *p = pattern;
    bool leadPending = lead != '\0';
    for (;;) {
        char pc = leadPending ? lead : *p;
        if (*t == '\0' || pc == '\0') return 1;
        char a = up(*t), b = up(pc);
        if (b != a && b != '?') return b == '*' ? 1 : 0;
        ++t;
        if (leadPending)
            leadPending = false;
        else
            ++p;
    }
}

void readCoords(const char *record, RangeType *range) {
    int16_t v[4];
    std::memcpy(v, record + WKS_NAME_COORDS_OFFSET, sizeof v);
    range->col1 = v[0];
    range->row1 = v[1];
    range->col2 = v[2];
    range->row2 = v[3];
}

// Drops a file or sheet qualifier: "S1:A1..S1:B5" becomes "A1..B5" and
// "X:C3" becomes "C3". The kept text is never longer, so it is rewritten
// in place.
void stripQualifiers(char *text) {
    char *first = std::strchr(text, ':');
    if (!first) return;
    char *kept = first + 1;
    char *second = std::strchr(kept, ':');
    size_t keptLen = second ? size_t(second - kept) : std::strlen(kept);
    char *dots = nullptr;
    for (size_t i = 0; i + 1 < keptLen; ++i) {
        if (kept[i] == '.' && kept[i + 1] == '.') {
            dots = kept + i;
            break;
        }
    }
    if (second && dots) {
        size_t head = size_t(dots - kept) + 2;
        std::memmove(text, kept, head);
        std::memmove(text + head, second + 1, std::strlen(second + 1) + 1);
    } else {
        std::memmove(text, kept, keptLen);
        text[keptLen] = '\0';
    }
}

}  // namespace

// ---- reading addresses -------------------------------------------------------

namespace {

// The reading of ssStrToCell, which needs nothing of an engine.
char *readCell(char *text, short *col, short *row) {
    *col = 0;
    *row = 0;
    char *p = text;
    bool absCol = false, absRow = false;
    if (*p == '$') {
        absCol = true;
        ++p;
    }
    int c = letterNumber(*p);
    if (c == 0) return nullptr;
    ++p;
    --c;
    if (int second = letterNumber(*p)) {
        c = (c + 1) * 26 + second - 1;
        ++p;
    }
    if (c > 255) return nullptr;
    *col = short(absCol ? c : (kUnmarkedCol | c));

    if (*p == '$') {
        absRow = true;
        ++p;
    }
    int number = 0;
    const char *digits = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (number <= kLastRowNumber) number = number * 10 + (*p - '0');  // no overflow
        ++p;
    }
    if (p == digits || number == 0 || number > kLastRowNumber) return nullptr;
    *row = short(absRow ? number - 1 : (kUnmarkedRow | (number - 1)));
    return p;
}

// The corners of a text already stripped of qualifiers. `*done` is false
// when the text may still be a range name.
char *readCorners(char *text, RangeType *range, bool *done) {
    char *result = nullptr;
    *done = false;
    char *p = readCell(text, &range->col1, &range->row1);
    if (p) {
        range->col2 = range->col1;
        range->row2 = range->row1;
        if (*p == '\0') {
            result = p;
            *done = true;
        } else if (*p == '.') {
            ++p;
            if (*p == '.') ++p;
            result = readCell(p, &range->col2, &range->row2);
            *done = result != nullptr;
        } else {
            result = p + 1;
        }
    }
    return result;
}

void maskToSheet(RangeType *range) {
    range->col1 = short(range->col1 & kColMask);
    range->col2 = short(range->col2 & kColMask);
    range->row1 = short(range->row1 & kRowMask);
    range->row2 = short(range->row2 & kRowMask);
}

}  // namespace

char *CQuire::ssStrToCell(char *text, short *col, short *row) { return readCell(text, col, row); }

char *CQuire::ssStrToRange(char *text, RangeType *range, short strip) {
    stripQualifiers(text);

    bool done;
    char *result = readCorners(text, range, &done);
    if (!done) {
        for (char *u = text; *u; ++u) *u = char(std::toupper(static_cast<unsigned char>(*u)));
        if (const char *record = wkslr(fileContext, text)) {
            readCoords(record, range);
            result = text + std::strlen(text);
        }
    }

    if (strip) maskToSheet(range);
    return result;
}

char *readAddressWithoutNames(char *text, RangeType *range) {
    stripQualifiers(text);
    bool done;
    char *result = readCorners(text, range, &done);
    maskToSheet(range);
    return result;
}

// ---- writing addresses -------------------------------------------------------

char *CQuire::ssAbsCellToStr(char *buf, short col, short row) {
    char *p = writeColumn(buf, col & kColMask);
    writeRow(p, row & kRowMask);
    return buf;
}

// An absolute part is masked like a relative one: a coordinate read from a
// file's bytecode may carry stray high bits, and the text must stay within
// its nine bytes.
char *CQuire::ssCellToStr(char *buf, short col, short row, short baseCol, short baseRow) {
    char *p = buf;
    uint16_t c = uint16_t(col), r = uint16_t(row);
    if (c & kRelative) {
        c = uint16_t((baseCol + (c & kColMask)) & kColMask);
    } else {
        *p++ = '$';
        c &= kColMask;
    }
    p = writeColumn(p, c);
    if (r & kRelative) {
        r = uint16_t((baseRow + (r & kRowMask)) & kRowMask);
    } else {
        *p++ = '$';
        r &= kRowMask;
    }
    writeRow(p, r);
    return buf;
}

void CQuire::ssRangeToStr(RangeType *range, char *buf) {
    ssAbsCellToStr(buf, range->col1, range->row1);
    if (range->col1 == range->col2 && range->row1 == range->row2) return;
    char *p = buf + std::strlen(buf);
    *p++ = '.';
    *p++ = '.';
    ssAbsCellToStr(p, range->col2, range->row2);
}

// ---- range utilities -----------------------------------------------------------

void CQuire::ssOrderRange(RangeType *range) {
    if (range->col1 > range->col2) {
        short t = range->col1;
        range->col1 = range->col2;
        range->col2 = t;
    }
    if (range->row1 > range->row2) {
        short t = range->row1;
        range->row1 = range->row2;
        range->row2 = t;
    }
}

void CQuire::ssFixRange(RangeType *range) {
    ssOrderRange(range);
    if (range->col1 < usedRange.col1) usedRange.col1 = range->col1;
    if (range->row1 < usedRange.row1) usedRange.row1 = range->row1;
    if (range->col2 > usedRange.col2) usedRange.col2 = range->col2;
    if (range->row2 > usedRange.row2) usedRange.row2 = range->row2;
}

short CQuire::ssSameRow(RangeType *range) { return range->row1 == range->row2 ? 1 : 0; }

short CQuire::ssSameCol(RangeType *range) { return range->col1 == range->col2 ? 1 : 0; }

short CQuire::sslib_in_range(RangeType *range, short col, short row) {
    if (!range || range->col2 == -1) return 1;
    return (range->col1 <= col && col <= range->col2 && range->row1 <= row && row <= range->row2)
               ? 1
               : 0;
}

// ---- label matching --------------------------------------------------------------

int CQuire::ssStrcmp(const char *text, const char *pattern) {
    return patternMatch(text, '\0', pattern, false);
}

short CQuire::ssLabelCmp(short col, short row, const char *pattern) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell || !(cell->Flag & CELL_TEXT) || !cell->text) return 0;
    return short(patternMatch(cell->text, '\0', pattern, true));
}

short CQuire::ssValcmp(short col, short row, double x) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell || !(cell->Flag & CELL_NUMBER)) return 0;
    return cell->value == x ? 1 : 0;
}

// ---- label addressing ------------------------------------------------------------

namespace {

// A header cell matches a numeric label by value, any other label by
// pattern, with "?" standing for the stored label's prefix character.
bool headerMatches(CQuire &q, short col, short row, const char *label, bool numeric,
                   double number) {
    if (!q.ssGetCellAddr(col, row)) return false;
    if (numeric) return q.ssValcmp(col, row, number) != 0;
    MemCell *cell = q.ssGetCellAddr(col, row);
    if (!(cell->Flag & CELL_TEXT) || !cell->text) return false;
    return patternMatch(cell->text, '?', label, true) != 0;
}

}  // namespace

int CQuire::ssLabelToCell(const char *colLabel, const char *rowLabel, short *col, short *row) {
    *col = 0;
    *row = 0;
    double colNumber = 0, rowNumber = 0;
    const bool colNumeric = sslib_is_double(colLabel, &colNumber) != 0;
    const bool rowNumeric = sslib_is_double(rowLabel, &rowNumber) != 0;
    const RangeType used = usedRange;

    bool colFound = false, rowFound = false;
    // The search stops before the last used column, so a header there is
    // never found; rows run through the last used one.
    for (int c = used.col1; c < used.col2 && !colFound; ++c) {
        if (headerMatches(*this, short(c), used.row1, colLabel, colNumeric, colNumber)) {
            *col = short(c);
            colFound = true;
        }
    }
    for (int r = used.row1; r <= used.row2 && !rowFound; ++r) {
        if (headerMatches(*this, used.col1, short(r), rowLabel, rowNumeric, rowNumber)) {
            *row = short(r);
            rowFound = true;
        }
    }
    return colFound && rowFound ? 1 : 0;
}

int CQuire::ssCellToLabel(char *colLabel, char *rowLabel, short col, short row) {
    if (!ssCellToLabel_Qv(usedRange.col1, row, rowLabel)) return 0;
    return ssCellToLabel_Qv(col, usedRange.row1, colLabel) ? 1 : 0;
}

// `text` receives at most 255 characters and a terminator.
int CQuire::ssCellToLabel_Qv(short col, short row, char *text) {
    constexpr size_t kTextSize = 256;
    char label[kTextSize];
    if (ssGetCellLabel(col, row, label)) {
        copyBounded(text, labelBody(label), kTextSize);
        return 1;
    }
    double v;
    if (!ssGetCellDbl(col, row, &v)) return 0;
    if (v >= -2147483648.0 && v <= 2147483647.0 && v == double(int32_t(v)))
        std::snprintf(text, kTextSize, "%d", int(int32_t(v)));
    else
        std::snprintf(text, kTextSize, "%lf", v);
    return 1;
}
