// Lookup, reference and special-value @functions, and the cell questions
// of @CELL and @CELLPOINTER.
//
// Every unmet condition gives ERR; only a wrong argument count makes the
// evaluation fail. NA reaches a result only from a cell that was looked up
// or chosen: an NA key, offset, index or attribute is just a wrong argument.
#include <cmath>
#include <cstdio>

#include "CQuire.h"
#include "results.h"
#include "engine/cell_lookup.h"
#include "engine/labels.h"
#include "engine/platform.h"
#include "recalc/hidden_reads.h"
#include "special_values.h"
#include "stack.h"

using namespace evalstack;

using namespace evalresult;

namespace {

short err(ResultType *result) { return finish(result, TYPE_ERR, errDouble()); }
short text(ResultType *result, const char *t, unsigned char type = TYPE_TEXT) {
    copyBounded(result->text, t ? t : "", kTextBuffer);
    return finish(result, type);
}

// A value as a result: a number, a text, ERR or NA; blank is the number 0.
// Any other code is not a value.
short valueResult(ResultType *result, unsigned char type, double value, const char *t) {
    switch (type) {
        case TYPE_NUMBER: return number(result, value);
        case TYPE_BLANK: return number(result, 0);
        case TYPE_TEXT:
        case TYPE_STRING: return text(result, t);
        case TYPE_ERR: return finish(result, TYPE_ERR, errDouble());
        case TYPE_NA: return finish(result, TYPE_NA, naDouble());
        default: return err(result);
    }
}

// The cell a lookup lands on. The coordinate arithmetic is done in int, so
// nothing outside the grid can wrap back into it.
short targetCell(CQuire &q, int col, int row, ResultType *result) {
    if (!validCellAddress(col, row)) return number(result, 0);
    double value;
    char *t;
    unsigned char type = q.ssGetCellValue(short(col), short(row), &value, &t);
    return valueResult(result, type, value, t);
}

// The floor of a number or blank argument as an offset. Offsets are 16-bit
// integers: a floor that 16 bits cannot hold (a NaN too) is no offset.
bool offsetOf(const OperandType &arg, int *out) {
    if (arg.type != TYPE_NUMBER && arg.type != TYPE_BLANK) return false;
    const double f = std::floor(arg.type == TYPE_NUMBER ? arg.value : 0.0);
    if (!(f >= -32768.0 && f <= 32767.0)) return false;
    *out = int(f);
    return true;
}

RangeType rangeOf(const OperandType &arg) { return {arg.col1, arg.row1, arg.col2, arg.row2}; }

// @VLOOKUP searches down the first column and steps right; @HLOOKUP searches
// along the first row and steps down.
short lookup(CQuire &q, unsigned char *stack, short *top, short argc, ResultType *result,
             bool vertical) {
    if (argc != 3) return unusable(result);
    short pos = *top;
    OperandType offset, range, key;
    q.ssGetArgValue(&offset, stack, &pos, 0);
    q.ssGetArgValue(&range, stack, &pos, 0);
    q.ssGetArgValue(&key, stack, &pos, 0);
    *top = pos;
    if (range.type != TYPE_RANGE) return err(result);

    const int first = vertical ? range.row1 : range.col1;
    const int last = vertical ? range.row2 : range.col2;
    int match = -1;
    if (key.type == TYPE_TEXT) {
        RangeType r = rangeOf(range);
        match = q.ssLblSearch(&r, key.text, vertical ? 0 : 1);
        if (match < 0) return err(result);
    } else if (key.type != TYPE_NUMBER && key.type != TYPE_BLANK) {
        return err(result);
    }

    int off;
    if (!offsetOf(offset, &off) || off < 0) return err(result);

    if (key.type != TYPE_TEXT) {
        // The search assumes an ascending column: it stops before the first
        // number greater than the key, sorted or not.
        const double k = key.type == TYPE_NUMBER ? key.value : 0.0;
        match = last;
        for (int i = first; i <= last; ++i) {
            double v = vertical ? q.ssGetValue(range.col1, short(i)) : q.ssGetValue(short(i), range.row1);
            if (v > k) {
                match = i - 1;
                break;
            }
        }
        if (match < first) return err(result);
    }

    const int width = vertical ? range.col2 - range.col1 : range.row2 - range.row1;
    if (off > width) return err(result);
    return vertical ? targetCell(q, range.col1 + off, match, result)
                    : targetCell(q, match, range.row1 + off, result);
}

// Answers an attribute question about one cell as a result.
short cellAnswer(CQuire &q, const char *attribute, short col, short row, ResultType *result) {
    char *answerText = result->text;
    double value = 0;
    short code = TYPE_ERR;
    q.ssCellInfo(attribute, col, row, &answerText, &value, result->text, &code);
    if ((code == TYPE_TEXT || code == TYPE_STRING) && answerText == result->text)
        return finish(result, TYPE_TEXT);  // already in place
    return valueResult(result, (unsigned char)code, value, answerText);
}

short span(CQuire &q, unsigned char *stack, short *top, short argc, ResultType *result,
           bool columns) {
    if (argc != 1) return unusable(result);
    OperandType arg;
    q.ssGetArgValue(&arg, stack, top, 0);
    if (arg.type != TYPE_RANGE) return err(result);
    return number(result, columns ? arg.col2 - arg.col1 + 1 : arg.row2 - arg.row1 + 1);
}

bool sameWord(const char *a, const char *b) { return platformStrCaseCmp(a, b) == 0; }

}  // namespace

// ---- special values ------------------------------------------------------

short CQuire::ssAtERR(unsigned char *, short *, short, ResultType *result) {
    return special(result, TYPE_ERR);
}

short CQuire::ssAtNA(unsigned char *, short *, short, ResultType *result) {
    return special(result, TYPE_NA);
}

// Its argument is stepped over unread: reading a cell would move the
// one-cell cache that @CELLPOINTER reports.
short CQuire::ssAtAPP(unsigned char *stack, short *top, short argc, ResultType *result) {
    *top = evalstack::skipEntries(stack, *top, argc);
    return special(result, TYPE_ERR);
}

// Has no opcode; reads nothing.
short CQuire::ssAtUSER(unsigned char *, short *, short, ResultType *result) {
    return special(result, TYPE_NA);
}

// ---- lookups ---------------------------------------------------------------

short CQuire::ssAtVLOOKUP(unsigned char *stack, short *top, short argc, ResultType *result) {
    return lookup(*this, stack, top, argc, result, true);
}

short CQuire::ssAtHLOOKUP(unsigned char *stack, short *top, short argc, ResultType *result) {
    return lookup(*this, stack, top, argc, result, false);
}

// Column and row count from 0 at the range's first corner.
short CQuire::ssAtINDEX(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 3) return unusable(result);
    short pos = *top;
    OperandType rowArg, colArg, range;
    ssGetArgValue(&rowArg, stack, &pos, 0);
    ssGetArgValue(&colArg, stack, &pos, 0);
    ssGetArgValue(&range, stack, &pos, 0);
    *top = pos;
    int c, r;
    if (range.type != TYPE_RANGE || !offsetOf(colArg, &c) || !offsetOf(rowArg, &r))
        return err(result);
    const int col = range.col1 + c, row = range.row1 + r;
    if (c < 0 || r < 0 || col > range.col2 || row > range.row2) return err(result);
    return targetCell(*this, col, row, result);
}

// The list after the index counts from 0. Every argument is read once, as
// the function always has, and the chosen one a second time.
short CQuire::ssAtCHOOSE(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc < 2) return unusable(result);
    const short entry = *top;
    short pos = entry;
    OperandType arg;
    for (short i = 0; i < argc; ++i) ssGetArgValue(&arg, stack, &pos, 0);
    *top = pos;
    if (arg.type != TYPE_NUMBER && arg.type != TYPE_BLANK) return err(result);
    const double k = std::floor(arg.type == TYPE_NUMBER ? arg.value : 0.0);
    if (!(k >= 0 && k < argc - 1)) return err(result);

    // Element k lies argc - 1 - k entries down from the top.
    pos = entry;
    for (int i = 0; i < argc - 1 - int(k); ++i) ssGetArgValue(&arg, stack, &pos, 0);
    switch (arg.type) {
        case TYPE_TEXT: return text(result, arg.text, TYPE_STRING);
        case TYPE_NUMBER: return number(result, arg.value);
        case TYPE_ERR:
        case TYPE_NA: return valueResult(result, arg.type, 0, nullptr);
        default: return err(result);  // a blank cell, a range, an unusable entry
    }
}

short CQuire::ssAtCOLS(unsigned char *stack, short *top, short argc, ResultType *result) {
    return span(*this, stack, top, argc, result, true);
}

short CQuire::ssAtROWS(unsigned char *stack, short *top, short argc, ResultType *result) {
    return span(*this, stack, top, argc, result, false);
}

// ---- cells -------------------------------------------------------------------

// The reference is a range (formula entry writes it so) or a single cell
// reference holding a number. A number typed in its place names no cell and
// is refused: its operand carries no coordinates.
short CQuire::ssAtCELL(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 2) return unusable(result);
    short pos = *top;
    const bool cellEntry = insideStack(pos) && stack[pos] == ENTRY_CELL;
    OperandType reference, attribute;
    ssGetArgValue(&reference, stack, &pos, 0);
    ssGetArgValue(&attribute, stack, &pos, 0);
    *top = pos;
    const bool refersToCell =
        reference.type == TYPE_RANGE || (cellEntry && reference.type == TYPE_NUMBER);
    if (attribute.type != TYPE_TEXT || !refersToCell) return err(result);
    return cellAnswer(*this, attribute.text, reference.col1, reference.row1, result);
}

// The cell pointer is the one-cell cache: during an evaluation, the existing
// cell most recently read, the attribute's own cell included.
short CQuire::ssAtCELLPOINTER(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return unusable(result);
    OperandType attribute;
    ssGetArgValue(&attribute, stack, top, 0);
    if (attribute.type != TYPE_TEXT) return err(result);
    return cellAnswer(*this, attribute.text, cacheCol, cacheRow, result);
}

void CQuire::ssCellInfo(const char *attribute, short col, short row, char **text, double *value,
                        char *buf, short *code) {
    if (sameWord(attribute, "ADDRESS")) {
        *text = ssCellAddr(buf, col, row);
        *code = TYPE_TEXT;
    } else if (sameWord(attribute, "ROW")) {
        *value = row + 1;
        *code = TYPE_NUMBER;
    } else if (sameWord(attribute, "COL")) {
        *value = col + 1;
        *code = TYPE_NUMBER;
    } else if (sameWord(attribute, "CONTENTS")) {
        char *cellText;
        *code = ssGetCellValue(col, row, value, &cellText);
        if (*code == TYPE_TEXT) *text = cellText;
    } else if (sameWord(attribute, "TYPE")) {
        const MemCell *cell = ssGetCellAddr(col, row);
        char kind = '?';
        if (!cell)
            kind = 'b';
        else if (cell->Flag & (CELL_NUMBER | CELL_FORMULA))
            kind = 'v';
        else if (cell->Flag & CELL_TEXT)
            kind = 'l';
        buf[0] = kind;
        buf[1] = '\0';
        *text = buf;
        *code = TYPE_TEXT;
    } else if (sameWord(attribute, "PREFIX")) {
        // A cell without a label text to take the character from (one with
        // nothing but its format, a bare ERR or NA) answers like a number.
        const MemCell *cell = ssGetCellAddr(col, row);
        char prefix = ' ';
        if (cell && !(cell->Flag & (CELL_NUMBER | CELL_FORMULA)) && (cell->Flag & CELL_TEXT) &&
            cell->text && cell->text[0])
            prefix = cell->text[0];
        buf[0] = prefix;
        buf[1] = '\0';
        *text = buf;
        *code = TYPE_TEXT;
    } else {
        *code = TYPE_ERR;
    }
}

// "$", the column letters, "$", the row number; at most 9 bytes.
char *CQuire::ssCellAddr(char *buf, short col, short row) {
    const int c = col & 0xFF, r = row & 0x1FFF;
    char *p = buf;
    *p++ = '$';
    if (c / 26 > 0) *p++ = char('A' + c / 26 - 1);
    *p++ = char('A' + c % 26);
    *p++ = '$';
    std::snprintf(p, 5, "%d", r + 1);
    return buf;
}

// The key is compared with the label's text after its prefix character,
// without regard to case. Cells in an error state hold no label.
short CQuire::ssLblSearch(RangeType *range, const char *key, unsigned short direction) {
    if (!key || !key[0] || direction > 1) return -1;
    const bool down = direction == 0;
    const int first = down ? range->row1 : range->col1;
    const int last = down ? range->row2 : range->col2;
    for (int i = first; i <= last; ++i) {
        const int col = down ? range->col1 : i, row = down ? i : range->row1;
        if (!validCellAddress(col, row)) continue;
        const MemCell *cell = ssGetCellAddr(short(col), short(row));
        if (!cell || !(cell->Flag & CELL_TEXT) || (cell->Flag & CELL_ERROR_MASK) || !cell->text)
            continue;
        if (sameWord(labelBody(cell->text), key)) return short(i);
    }
    return -1;
}

// ---- @@ ----------------------------------------------------------------------

// The address text may name a cell of another worksheet; that is offered to
// the linked-worksheet reader first.
short CQuire::ssAtAT(unsigned char *stack, short *top, short argc, ResultType *result) {
    result->text[0] = '\0';
    result->value = 0;
    if (argc != 1) return unusable(result);
    short pos = *top;
    OperandType address;
    ssGetArgValue(&address, stack, &pos, 0);
    *top = pos;
    if (address.type != TYPE_TEXT) return err(result);

    short type = TYPE_BLANK;
    double value = 0;
    char *found = nullptr;
    if (gAtAtForeignCellFrom(sslib_get_filename(), address.text, &type, &value, &found)) {
        noteLinkedRead(*this, address.text);
    } else {
        RangeType range;
        if (!ssStrToRange(address.text, &range, 1)) return err(result);
        noteIndirectRead(*this, range.col1, range.row1);  // a read its bytecode does not name
        type = ssGetCellValue(range.col1, range.row1, &value, &found);
    }
    // A code outside one byte is no value either.
    if (type < 0 || type > 255) return err(result);
    return valueResult(result, (unsigned char)type, value, found);
}
