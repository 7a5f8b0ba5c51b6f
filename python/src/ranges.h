// Rectangles of cells as numpy arrays, lists of rows and frame columns.
#ifndef QUIRE_PY_RANGES_H
#define QUIRE_PY_RANGES_H

#include <pybind11/pybind11.h>

#include "cells.h"

namespace py = pybind11;

// The cells of the range: a float array when every cell is a number or
// empty (NaN), else lists of values. One row or one column gives one
// dimension, other ranges two (rows first).
py::object readRange(CQuire &engine, const Target &target);

// Puts a sequence (one row or column) or a sequence of rows into the range;
// its shape must be the range's.
void writeRange(CQuire &engine, const Target &target, py::handle values, TextMode mode);

// The columns of a range for a frame: (names, columns). With `header` the
// first row gives the names (a column's letter where it is empty); each
// column is a float array, or an object array when it holds texts, ERR or NA.
py::tuple frameColumns(CQuire &engine, const RangeType &range, bool header);

// Puts the rows of a frame at (col, row): `names` in the first row unless
// None, then `columns` (sequences of equal length), texts as labels and NaN
// or None as empty cells.
void putFrame(CQuire &engine, short col, short row, py::handle names, py::handle columns);

#endif
