// Cells and ranges between the engine and Python values: addresses and
// names read, values read and put, formulas diagnosed.
#ifndef QUIRE_PY_CELLS_H
#define QUIRE_PY_CELLS_H

#include <pybind11/pybind11.h>

#include <string>

#include "CQuire.h"

namespace py = pybind11;
class Sheet;

// What a key names: one cell, or a rectangle (0-based, ordered corners).
struct Target {
    RangeType range;
    bool single;  // a cell address, or the name of one cell
    short cols() const { return short(range.col2 - range.col1 + 1); }
    short rows() const { return short(range.row2 - range.row1 + 1); }
};

// Reads "B14", "$B$14", "B4..W4" or a range name; ValueError for anything
// else, TypeError for a key that is no str.
Target resolveTarget(CQuire &engine, py::handle key);
// Like resolveTarget, and the key must name one cell.
void resolveCell(CQuire &engine, py::handle key, short *col, short *row);

// "B14" and "B4..W4" for 0-based coordinates.
std::string cellText(short col, short row);
std::string rangeText(const RangeType &range);

// A cell's value: float, str, quire.ERR, quire.NA, or None when empty.
py::object cellValue(CQuire &engine, short col, short row);

// How a put stores texts: formulas when they read as one, or always as
// labels (data from a frame).
enum class TextMode { FormulaOrLabel, Label };

// Puts a float, int, str, quire.ERR / quire.NA or None (empty) into a cell,
// keeping its attributes. Raises FormulaError, TypeError, MemoryError;
// the cell is left as it was when the put is refused. Marks the cell's
// readers for the next update recalculation.
void putValue(CQuire &engine, short col, short row, py::handle value,
              TextMode mode = TextMode::FormulaOrLabel);

#endif
