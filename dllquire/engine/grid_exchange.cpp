// The host grid's view of the cells: typed text in, display texts, numbers,
// labels, formula texts, state bits and attributes out, and cells copied
// between engines. Every method takes the grid's 1-based coordinates.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CQuire.h"
#include "alloc.h"
#include "cell_value.h"
#include "labels.h"
#include "sheetfile.h"

namespace {

// The display text of a number lives here until the next call, for every
// engine of the process alike.
char gNumberText[256];

// The operand of sizeof is not evaluated, so no GRIDCELL is built; the limit follows the array
// declared in the struct.
constexpr size_t kGridTextSize = sizeof(GRIDCELL{}.text);  // 2048
// sslib_get_data_from_SS_for_disp takes no size argument, so its caller must supply a buffer of
// this many bytes.
constexpr size_t kDisplaySize = 1024;
constexpr unsigned char kEnteredFormulaFormat = 127;  // unprotected, default

const char kErrText[] = "ERR";

// Both tests must hold: a cell with the formula bit but a negative formIndex does not count as a
// formula, and neither does a null cell.
bool isFormula(const MemCell *cell) {
    return cell && cell->formIndex >= 0 && (cell->Flag & CELL_FORMULA);
}

}  // namespace

// ---- display text ----------------------------------------------------------

// Numbers are written with the cell's decimals; a text longer than the
// shared buffer (a huge magnitude, many decimals) is cut at 255 characters.
char *CQuire::sslib_get_data_from_SS_cell(MemCell *cell) {
    if (!cell) return nullptr;
    if (cell->Flag & (CELL_ERR | CELL_NA)) return const_cast<char *>(kErrText);
    if (cell->Flag & CELL_NUMBER) {
        // Fixed with the cell's decimals, a tie away from zero as in every
        // display format; a text longer than the buffer (which ssToFixed
        // gives as asterisks) is cut instead.
        ssToFixed(cell->value, gNumberText, int(cell->attr.decimals));
        if (gNumberText[0] == '*')
            std::snprintf(gNumberText, sizeof gNumberText, "%0.*f", int(cell->attr.decimals),
                          cell->value);
        return gNumberText;
    }
    if ((cell->Flag & CELL_TEXT) && cell->text) return cell->text;
    return nullptr;
}

// ---- typed text in -----------------------------------------------------------

int CQuire::sslib_is_formulastr(const char *text) {
    if (!text) return 0;
    char c = text[0];
    if (c == '@' || c == '+' || c == '(') return 1;
    // A dollar sign counts only before a letter: "$A1" is taken as a formula, "$100" is not.
    // Reading text[1] stays within the string because text[0] is not the terminator.
    if (c == '$') {
        char n = text[1];
        return (n >= 'A' && n <= 'Z') || (n >= 'a' && n <= 'z') ? 1 : 0;
    }
    return 0;
}

// A text from the host is read no further than a grid text reaches: one
// that runs on for 2048 bytes without a terminator is not a number.
short CQuire::sslib_is_double(const char *text, double *out) {
    *out = 0.0;
    if (!text || !text[0]) return 0;
    size_t len = strnlen(text, kGridTextSize);
    if (len == kGridTextSize) return 0;
    char *end = nullptr;
    *out = std::strtod(text, &end);
    // The whole text must be consumed. For "12abc" strtod stops after two characters, so the
    // result is 0 although *out already holds 12; callers must go by the return value. Leading
    // blanks are accepted, trailing ones are not.
    return end == text + len ? 1 : 0;
}

// Returns 1 for a stored formula, 0 for a number, a label or empty text, and -1 when storing
// failed. Mode 1 forces a formula, mode -1 decides by the first character, and other modes store a
// number or label.
short CQuire::sslib_put_data_into_SS(short col, short row, GRIDCELL *cell, short mode) {
    const short c = short(col - 1), r = short(row - 1);

    // The host's text may lack its terminator; work on a bounded copy.
    char text[kGridTextSize];
    copyBounded(text, cell->text, kGridTextSize);

    // Attributes and the read-only bit are read before ssDelContents and put back at the end,
    // whether or not storing succeeded. For a missing cell this yields the defaults, and putting
    // them back creates the cell even when the text is empty.
    CELL_ATTR attr;
    unsigned int flags = 0;
    sslib_get_cell_attr(col, row, &attr, &flags);
    const unsigned int keep = flags & CELL_READONLY;

    ssDelContents(c, r);

    short result;
    double number;
    const bool formula =
        mode == 1 || (mode == -1 && (text[0] == '@' || text[0] == '+' || text[0] == '('));
    if (formula)
        result = ssPutCellFormulaStr(c, r, kEnteredFormulaFormat, text) ? 1 : -1;
    else if (text[0] == '\0')
        result = 0;
    else if (sslib_is_double(text, &number))
        result = ssPutValue(c, r, number) == 1 ? 0 : -1;
    else
        result = ssPutLabel(c, r, text) == 1 ? 0 : -1;

    sslib_put_cell_attr(col, row, &attr, keep);
    return result;
}

// ---- reading ---------------------------------------------------------------------

void CQuire::sslib_get_data_from_SS(short col, short row, GRIDCELL *cell) {
    MemCell *m = ssGetCellAddr(short(col - 1), short(row - 1));
    if (!m) {
        std::memset(cell, 0, sizeof *cell);
        return;
    }
    const char *display = sslib_get_data_from_SS_cell(m);
    // These bits match the tests in sslib_get_data_from_SS_cell, so labelBody is applied to label
    // text and not to a formatted number or "ERR".
    const bool shownText = !(m->Flag & (CELL_ERR | CELL_NA | CELL_NUMBER));
    if (!display)
        display = "";
    else if (shownText)
        display = labelBody(display);
    copyBounded(cell->text, display, kGridTextSize);
    cell->Flag = m->Flag;
    cell->attr = m->attr;
}

short CQuire::sslib_get_updated_cell(short col, short row, GRIDCELL *cell) {
    MemCell *m = ssGetCellAddr(short(col - 1), short(row - 1));
    if (!m || !(m->Flag & CELL_UPDATED)) return 0;
    // Cleared before the copy, so the Flag handed to the host lacks this bit, and another call
    // returns 0 until something sets it again. When 0 is returned, the host's cell is untouched.
    m->Flag &= ~CELL_UPDATED;
    sslib_get_data_from_SS(col, row, cell);
    return 1;
}

void CQuire::sslib_get_data_from_SS_for_disp(short col, short row, char *out) {
    out[0] = '\0';
    const short c = short(col - 1), r = short(row - 1);
    MemCell *m = ssGetCellAddr(c, r);
    if (!m) return;
    // A formula cell yields its formula text here, not its result. Labels come out as stored,
    // without passing through labelBody.
    if (isFormula(m)) {
        const char *code = ssGetCellFormulaBin(c, r);
        if (code) wksfr(fileContext, c, r, code, out, short(kDisplaySize - 1));
        return;
    }
    if (const char *display = sslib_get_data_from_SS_cell(m))
        copyBounded(out, display, kDisplaySize);
}

short CQuire::sslib_get_double_from_SS(short col, short row, double *out) {
    *out = 0.0;
    MemCell *m = ssGetCellAddr(short(col - 1), short(row - 1));
    if (!m || !(m->Flag & CELL_NUMBER)) return 0;
    *out = m->value;
    return 1;
}

// On success out receives the stored text, cut to size - 1 characters and zero-filled to its end;
// with size 10 that is at most 9 characters. When 0 is returned, out is untouched.
short CQuire::sslib_get_label_from_SS(short col, short row, char *out, short size,
                                      short noFormulas) {
    if (size < 1) return 0;  // no room even for the terminator
    MemCell *m = ssGetCellAddr(short(col - 1), short(row - 1));
    if (!m) return 0;
    // A formula cell may also carry text; noFormulas lets the caller leave such cells out.
    if (noFormulas && (m->Flag & CELL_FORMULA)) return 0;
    if (!(m->Flag & CELL_TEXT) || !m->text) return 0;
    std::memset(out, 0, size_t(size));
    std::strncpy(out, m->text, size_t(size - 1));
    out[size - 1] = '\0';
    return 1;
}

short CQuire::sslib_get_formula_from_SS(short col, short row, char *out, short size) {
    const short c = short(col - 1), r = short(row - 1);
    if (!isFormula(ssGetCellAddr(c, r))) return 0;
    const char *code = ssGetCellFormulaBin(c, r);
    // With a size of 0 or less nothing is written, yet the method still returns 1 for a formula
    // cell.
    if (code && size > 0) wksfr(fileContext, c, r, code, out, size);
    return 1;
}

int CQuire::sslib_is_formula(short col, short row) {
    return isFormula(ssGetCellAddr(short(col - 1), short(row - 1))) ? 1 : 0;
}

// ---- attributes and decimals -------------------------------------------------------

void CQuire::sslib_put_decimal(short col1, short row1, short col2, short row2,
                               unsigned char decimals) {
    // The counters are int because a short could not pass an end value of 32767, and the loop
    // would not finish.
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            const short cc = short(c - 1), rr = short(r - 1);
            MemCell *m = ssGetCellAddr(cc, rr);
            // Missing cells in the range are created. If that fails the method stops, and the
            // cells already handled keep their new decimals.
            if (!m && !(m = ssCreateCell(cc, rr))) return;
            // A cell whose decimals are 100 or more keeps them and is not marked as updated.
            if (m->attr.decimals < 100) {
                m->attr.decimals = decimals;
                m->Flag |= CELL_UPDATED;
            }
        }
    }
}

void CQuire::sslib_put_cell_attr(short col, short row, CELL_ATTR *attr, unsigned int flagBits) {
    const short c = short(col - 1), r = short(row - 1);
    MemCell *m = ssGetCellAddr(c, r);
    if (!m && !(m = ssCreateCell(c, r))) return;
    m->attr = *attr;
    // Attributes are replaced but flag bits are merely added, so passing 0 clears nothing;
    // sslib_set_readonly is the way to drop the read-only bit.
    m->Flag |= static_cast<unsigned char>(flagBits & 0xFF);
}

void CQuire::sslib_get_cell_attr(short col, short row, CELL_ATTR *attr, unsigned int *flags) {
    MemCell *m = ssGetCellAddr(short(col - 1), short(row - 1));
    // A missing cell reports zeroed attributes with 2 decimals and is not created. The flags
    // pointer may be null, attr may not.
    if (!m) {
        std::memset(attr, 0, sizeof *attr);
        attr->decimals = 2;
        if (flags) *flags = 0;
        return;
    }
    *attr = m->attr;
    if (flags) *flags = m->Flag;
}

int CQuire::sslib_is_readonly(short col, short row) {
    return sslib_is_readonly(ssGetCellAddr(short(col - 1), short(row - 1)));
}

int CQuire::sslib_is_readonly(MemCell *cell) {
    return cell && (cell->Flag & CELL_READONLY) ? 1 : 0;
}

void CQuire::sslib_set_readonly(short col, short row, int on) {
    sslib_set_readonly(ssGetCellAddr(short(col - 1), short(row - 1)), on);
}

void CQuire::sslib_set_readonly(MemCell *cell, int on) {
    // Setting the bit on a missing cell has no effect, since no cell is created for it.
    if (!cell) return;
    if (on)
        cell->Flag |= CELL_READONLY;
    else
        cell->Flag &= ~CELL_READONLY;
}

// ---- copying between engines ---------------------------------------------------------

int CQuire::sslib_copy_one_cell(CQuire *source, short srcCol, short srcRow, short dstCol,
                                short dstRow, int keepHostWordA) {
    const short sc = short(srcCol - 1), sr = short(srcRow - 1);
    const short dc = short(dstCol - 1), dr = short(dstRow - 1);
    MemCell *from = source->ssGetCellAddr(sc, sr);
    // Copying a missing cell empties the destination and counts as success.
    if (!from) {
        ssDelContents(dc, dr);
        return 1;
    }
    // A cell copied onto itself (also through an engine sharing this sheet)
    // would be deleted before it is read; the copy would leave it as it is.
    if (from == ssGetCellAddr(dc, dr)) {
        from->Flag |= CELL_UPDATED;
        if (!keepHostWordA) from->attr.hostWordA = 0;
        return 1;
    }

    ssDelContents(dc, dr);
    int result = 1;
    // A formIndex has meaning only in its own engine's table, so the bytecode is fetched from the
    // source's table and stored anew here. The number or text follows separately, and a failed
    // step sets the result to 0 without stopping the later ones.
    if (from->formIndex >= 0 && from->formIndex < source->formTabSize &&
        source->formTab[from->formIndex].code) {
        if (ssPutCellFormulaBin(dc, dr, source->formTab[from->formIndex].code) == 0) result = 0;
    }
    if (from->Flag & CELL_NUMBER) {
        if (ssPutValue(dc, dr, from->value) != 1) result = 0;
    } else if ((from->Flag & CELL_TEXT) && from->text) {
        if (ssPutLabel(dc, dr, from->text) != 1) result = 0;
    }

    if (MemCell *to = ssGetCellAddr(dc, dr)) {
        to->format = from->format;
        // The text bit says what `value` holds; it must describe this cell.
        to->Flag = static_cast<unsigned char>(((from->Flag | CELL_UPDATED) & ~CELL_TEXT) |
                                              (to->Flag & CELL_TEXT));
        // The attributes come from the source, as do the flags above, read-only bit included;
        // sslib_copy_one_cell_value_only keeps the destination's instead.
        to->attr = from->attr;
        if (!keepHostWordA) to->attr.hostWordA = 0;
    }
    return result;
}

int CQuire::sslib_copy_one_cell_value_only(CQuire *source, short srcCol, short srcRow,
                                           short dstCol, short dstRow) {
    const short sc = short(srcCol - 1), sr = short(srcRow - 1);
    const short dc = short(dstCol - 1), dr = short(dstRow - 1);

    CELL_ATTR attr;
    unsigned int flags = 0;
    sslib_get_cell_attr(dstCol, dstRow, &attr, &flags);
    const unsigned int keep = flags & CELL_READONLY;

    MemCell *from = source->ssGetCellAddr(sc, sr);
    int result = 1;
    if (!from) {
        ssDelContents(dc, dr);
    } else {
        // An ERR or NA cell goes as its pattern, which the put makes ERR or NA again.
        double value = 0.0;
        const bool number = numberOf(from, &value);
        char *text = nullptr;
        bool ownText = false;
        if (!number && (from->Flag & CELL_TEXT) && from->text) {
            text = from->text;
            if (from == ssGetCellAddr(dc, dr)) {
                // Onto itself: take the text out before the cell goes.
                from->Flag &= ~CELL_TEXT;
                from->value = 0.0;
                ownText = true;
            }
        }
        ssDelContents(dc, dr);
        if (number) {
            if (ssPutValue(dc, dr, value) != 1) result = 0;
        } else if (text) {
            if (ssPutLabel(dc, dr, text) != 1) result = 0;
        }
        if (ownText) quireFree(text);
    }

    sslib_put_cell_attr(dstCol, dstRow, &attr, keep);
    return result;
}
