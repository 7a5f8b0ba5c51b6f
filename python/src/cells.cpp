/*
 * Moves values between Python and the cells of the engine's sheet. A key is first resolved to
 * 0-based coordinates, as a cell or else as a range or range name; cellValue and putValue then
 * work on one cell at a time. putValue picks the route by the Python type, and the number, label
 * and formula helpers save and restore a cell's attributes where their put could lose them. Engine
 * calls whose names start with `ss` take 0-based coordinates here, while those starting with
 * `sslib_` that take a position get 1 added to column and row.
 */
#include "cells.h"

#include <cstring>
#include <string>

#include "errors.h"
#include "textsheet.h"

namespace {

// The longest text a cell takes: what the host's grid cell holds.
constexpr size_t kTextMax = sizeof(GRIDCELL{}.text) - 1;

std::string keyText(py::handle key) {
    if (!py::isinstance<py::str>(key))
        throw py::type_error("a cell is named by a str such as 'B14', 'B4..W4' or a range name, not " +
                             std::string(py::str(py::type::of(key).attr("__name__"))));
    return textBytes(key);
}

[[noreturn]] void notAnAddress(const std::string &text) {
    throw py::value_error("'" + text +
                          "' is no cell (A1 to IV8192), range (A1..C5) or range name of the sheet");
}

// A put replaces what the cell holds but keeps what the host set on it: its
// attributes, read-only mark and display format.
struct KeptAttributes {
    CELL_ATTR attr{};
    unsigned int flags = 0;
    unsigned char format = 0xFF;
    bool existed = false;

    KeptAttributes(CQuire &e, short col, short row) {
        // A cell that doesn't exist yet leaves `existed` false, and restore then does nothing, so
        // a new cell keeps the attributes its put gave it.
        if (MemCell *m = e.ssGetCellAddr(col, row)) {
            existed = true;
            format = m->format;
            e.sslib_get_cell_attr(short(col + 1), short(row + 1), &attr, &flags);
        }
    }
    void restore(CQuire &e, short col, short row) const {
        if (!existed) return;
        // Looked up again, not remembered from the constructor, because the put in between may
        // have deleted the cell and made another.
        MemCell *m = e.ssGetCellAddr(col, row);
        if (!m) return;
        m->format = format;
        e.sslib_put_cell_attr(short(col + 1), short(row + 1), const_cast<CELL_ATTR *>(&attr),
                              flags & CELL_READONLY);
    }
};

[[noreturn]] void noMemory(const std::string &what) {
    PyErr_SetString(PyExc_MemoryError, ("out of memory storing " + what).c_str());
    throw py::error_already_set();
}

// False for a missing cell as well as for one with a negative formIndex, so callers needn't check
// that the cell exists.
bool holdsFormula(CQuire &e, short col, short row) {
    MemCell *m = e.ssGetCellAddr(col, row);
    return m && m->formIndex >= 0;
}

// A formula has to be deleted before the number goes in, and the attributes are saved around that
// deletion. Other cells are written directly, with no save and restore.
void putNumber(CQuire &e, short col, short row, double value) {
    if (holdsFormula(e, col, row)) {
        KeptAttributes kept(e, col, row);
        e.ssDelContents(col, row);
        if (e.ssPutValue(col, row, value) != 1) noMemory("a number");
        kept.restore(e, col, row);
        return;
    }
    if (e.ssPutValue(col, row, value) != 1) noMemory("a number");
}

void putLabel(CQuire &e, short col, short row, const std::string &text) {
    // Stored as given: the prefix makes a text that starts with an
    // alignment character keep it.
    const std::string stored = "'" + text;
    KeptAttributes kept(e, col, row);
    if (holdsFormula(e, col, row)) e.ssDelContents(col, row);
    if (e.ssPutLabel(col, row, stored.c_str()) != 1) noMemory("a label");
    kept.restore(e, col, row);
}

// The 1-based place where a formula goes wrong, read from the reason the
// diagnosis gives; 0 when the reason names no place.
int problemPosition(const std::string &text, const std::string &reason) {
    const std::string mark = "at position ";
    // The last mention of the mark counts, and atoi stops at the first character that is no digit.
    size_t at = reason.rfind(mark);
    if (at != std::string::npos) return std::atoi(reason.c_str() + at + mark.size());
    // The place is just past the end: a text of 4 bytes, such as "+A1+", gives 5.
    if (reason == "the formula ends too early") return int(text.size()) + 1;
    return 0;
}

void putFormula(CQuire &e, short col, short row, const std::string &text) {
    // Compiled before the cell is touched, so a formula with a mistake raises its error while the
    // old contents are still in place.
    if (!textsheet::formulaCompiles(e, col, row, text)) {
        const std::string reason = textsheet::formulaProblem(e, col, row, text);
        throwFormulaError(text, problemPosition(text, reason), reason);
    }
    KeptAttributes kept(e, col, row);
    GRIDCELL cell{};
    // No terminator is copied: `cell` starts zero-filled, and putValue has already limited the
    // text to kTextMax bytes, one less than the field holds.
    std::memcpy(cell.text, text.data(), text.size());
    const short rc = e.sslib_put_data_into_SS(short(col + 1), short(row + 1), &cell, 1);
    // A result that isn't negative doesn't suffice, so the cell is also asked whether it really
    // holds a formula now.
    if (rc < 0 || !e.sslib_is_formula(short(col + 1), short(row + 1))) {
        e.ssDelContents(col, row);
        // It compiled: the formula table or memory has no room for it.
        PyErr_SetString(PyExc_MemoryError,
                        ("no room for the formula in " + cellText(col, row) +
                         ": the sheet holds at most 32,766 formula cells, 32,704 of them "
                         "different, and memory may have run out")
                            .c_str());
        throw py::error_already_set();
    }
    kept.restore(e, col, row);
}

}  // namespace

std::string cellText(short col, short row) { return textsheet::cellName(col, row); }

std::string rangeText(const RangeType &r) {
    if (r.col1 == r.col2 && r.row1 == r.row2) return cellText(r.col1, r.row1);
    return cellText(r.col1, r.row1) + ".." + cellText(r.col2, r.row2);
}

Target resolveTarget(CQuire &engine, py::handle key) {
    const std::string text = keyText(key);
    Target t{};
    short c, r;
    if (textsheet::parseCell(engine, text, &c, &r)) {
        t.range = RangeType{c, r, c, r};
        t.single = true;
        return t;
    }
    short c1, r1, c2, r2;
    // Reached when the text is no single cell. Empty texts and those over 64 bytes are refused
    // without being parsed.
    if (text.empty() || text.size() > 64 || !textsheet::parseRange(engine, text, &c1, &r1, &c2, &r2))
        notAnAddress(text);
    t.range = RangeType{c1, r1, c2, r2};
    // "B4..B4" covers one cell but was written as a range, so the dots make it not single; a range
    // name that stands for one cell is single.
    t.single = c1 == c2 && r1 == r2 && text.find('.') == std::string::npos;
    return t;
}

void resolveCell(CQuire &engine, py::handle key, short *col, short *row) {
    const Target t = resolveTarget(engine, key);
    if (!t.single)
        throw py::value_error("'" + textBytes(key) + "' names a range, not one cell");
    *col = t.range.col1;
    *row = t.range.row1;
}

// The error flags are tested before the number flag, so a cell marked ERR or NA never hands out
// its stored number.
py::object cellValue(CQuire &engine, short col, short row) {
    MemCell *m = engine.ssGetCellAddr(col, row);
    if (!m) return py::none();
    if (m->Flag & CELL_ERR) return errValue();
    if (m->Flag & CELL_NA) return naValue();
    if (m->Flag & CELL_NUMBER) return py::float_(m->value);
    if ((m->Flag & CELL_TEXT) && m->text) {
        const char *t = m->text;
        // Drops one alignment character at most, which undoes the prefix added by putLabel: "^x"
        // is stored as "'^x" and reads back as "^x".
        if (*t == '\'' || *t == '"' || *t == '^') ++t;
        return textObject(t);
    }
    return py::none();
}

void putValue(CQuire &e, short col, short row, py::handle value, TextMode mode) {
    if (value.is_none()) {
        e.ssDelContents(col, row);
    } else if (isErr(value) || isNa(value)) {
        // The markers are stored as formulas, so the cell evaluates to ERR or NA instead of
        // holding a text.
        putFormula(e, col, row, isErr(value) ? "@ERR" : "@NA");
    } else if (py::isinstance<py::str>(value)) {
        const std::string text = textBytes(value);
        if (text.size() > kTextMax)
            throw py::value_error(cellText(col, row) + ": a cell holds at most " +
                                  std::to_string(kTextMax) + " bytes of text, not " +
                                  std::to_string(text.size()));
        // The text goes on as a C string, which would end at the NUL and silently lose the rest.
        if (text.find('\0') != std::string::npos)
            throw py::value_error(cellText(col, row) + ": a cell's text cannot hold a NUL character");
        if (mode == TextMode::FormulaOrLabel && e.sslib_is_formulastr(text.c_str()))
            putFormula(e, col, row, text);
        else
            putLabel(e, col, row, text);
    } else if (PyFloat_Check(value.ptr()) || PyLong_Check(value.ptr()) ||
               PyObject_HasAttrString(value.ptr(), "__float__")) {
        const double v = PyFloat_AsDouble(value.ptr());
        // -1.0 is both a proper value and PyFloat_AsDouble's failure result; a pending exception
        // tells them apart, for example for an int too large for a double.
        if (v == -1.0 && PyErr_Occurred()) throw py::error_already_set();
        putNumber(e, col, row, v);
    } else {
        throw py::type_error(cellText(col, row) +
                             ": a cell takes a number, a str, quire.ERR, quire.NA or None, not " +
                             std::string(py::str(py::type::of(value).attr("__name__"))));
    }
    // Refused values have thrown by now, so only a completed put, or an emptied cell, is marked
    // for recalculation.
    e.ssCellToCalc(col, row);
}
