/*
 * Moves rectangles of cells between the engine and Python. For reading, a first pass tests whether
 * the cells are all numeric or empty; if so a second pass fills a float array, otherwise the cells
 * become Python objects. For writing, the values are first copied into lists and their shape is
 * checked, and only then does the first cell change. Empty cells are NaN in float arrays, and
 * putFrame turns NaN back into empty cells.
 */
#include "ranges.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <limits>
#include <vector>

#include "textsheet.h"
#include "errors.h"

namespace {

// Stands for an empty cell in float arrays, which have no other way to show a gap.
constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

// Whether a cell reads as a number (or is empty), with the number.
bool numberAt(CQuire &e, short col, short row, double *value) {
    // A null address means that nothing is stored there, which counts as empty.
    MemCell *m = e.ssGetCellAddr(col, row);
    if (!m) {
        *value = kEmpty;
        return true;
    }
    // Tested before the number flag, so a cell marked ERR or NA never passes as a number, whatever
    // value it holds. `value` is left unset on a false result.
    if (m->Flag & (CELL_ERR | CELL_NA)) return false;
    if (m->Flag & CELL_NUMBER) {
        *value = m->value;
        return true;
    }
    // A text cell without a text pointer falls through and counts as empty.
    if ((m->Flag & CELL_TEXT) && m->text) return false;
    *value = kEmpty;
    return true;
}

// Stops at the first cell that is no number. After a true result the callers can run numberAt over
// the same cells and ignore what it returns.
bool allNumbers(CQuire &e, const RangeType &r) {
    double v;
    for (short row = r.row1; row <= r.row2; ++row)
        for (short col = r.col1; col <= r.col2; ++col)
            if (!numberAt(e, col, row, &v)) return false;
    return true;
}

// One flat list, row by row: a block of two rows and two columns gives A1, B1, A2, B2.
py::list cellList(CQuire &e, short col1, short row1, short col2, short row2) {
    py::list out;
    for (short row = row1; row <= row2; ++row)
        for (short col = col1; col <= col2; ++col) out.append(cellValue(e, col, row));
    return out;
}

// Copies the items into a list, so that later steps can count and index them whatever the source
// was. A str is refused because it would fall apart into characters, and a generator because it
// has no length.
py::list asSequence(py::handle h, const char *what) {
    if (py::isinstance<py::str>(h) || !py::hasattr(h, "__len__") || !py::hasattr(h, "__iter__"))
        throw py::type_error(std::string(what) + " must be a sequence (a list, tuple or array)");
    py::list items;
    for (py::handle item : h) items.append(item);
    return items;
}

}  // namespace

py::object readRange(CQuire &e, const Target &t) {
    const RangeType &r = t.range;
    // Three rows of one column give the shape (3,), two rows of three columns give (2, 3); a
    // single cell is a line of length one.
    const bool line = r.row1 == r.row2 || r.col1 == r.col2;
    if (allNumbers(e, r)) {
        std::vector<py::ssize_t> shape;
        if (line)
            shape = {py::ssize_t(t.cols()) * t.rows()};
        else
            shape = {t.rows(), t.cols()};
        py::array_t<double> out(shape);
        // A new array is laid out row after row, so one advancing pointer matches the loops below.
        double *p = out.mutable_data();
        for (short row = r.row1; row <= r.row2; ++row)
            for (short col = r.col1; col <= r.col2; ++col) numberAt(e, col, row, p++);
        return std::move(out);
    }
    if (line) return cellList(e, r.col1, r.row1, r.col2, r.row2);
    py::list rows;
    for (short row = r.row1; row <= r.row2; ++row) rows.append(cellList(e, r.col1, row, r.col2, row));
    return std::move(rows);
}

// Accepts a line of cells in two forms: for A1:A3 both [1, 2, 3] and [[1], [2], [3]] work. Both
// have three items, so the first item decides: a string or something without a length is a value,
// anything else is taken as a row.
void writeRange(CQuire &e, const Target &t, py::handle values, TextMode mode) {
    const RangeType &r = t.range;
    const bool line = r.row1 == r.row2 || r.col1 == r.col2;
    const std::string where = "the range " + rangeText(r);
    py::list rows = asSequence(values, "the values for a range");
    // Checked whole before the first put, so a wrong shape changes nothing.
    const bool flat = line && py::len(rows) == size_t(t.cols()) * size_t(t.rows()) &&
                      (py::len(rows) == 0 || py::isinstance<py::str>(rows[0]) ||
                       !py::hasattr(rows[0], "__len__"));
    std::vector<py::list> grid;
    if (flat) {
        // One row or one column: the values in order, across or down.
        for (short row = 0; row < t.rows(); ++row) {
            py::list cells;
            for (short col = 0; col < t.cols(); ++col) cells.append(rows[size_t(row) * t.cols() + col]);
            grid.push_back(cells);
        }
    } else {
        if (py::len(rows) != size_t(t.rows()))
            throw py::value_error(where + " has " + std::to_string(t.rows()) + " rows, the values " +
                                  std::to_string(py::len(rows)));
        for (py::handle row : rows) {
            py::list cells = asSequence(row, "each row of values");
            if (py::len(cells) != size_t(t.cols()))
                throw py::value_error(where + " has " + std::to_string(t.cols()) +
                                      " columns, a row of the values " + std::to_string(py::len(cells)));
            grid.push_back(cells);
        }
    }
    // Each grid row now has exactly the range's width and the grid its height, so the sums stay
    // inside the range and fit a short.
    for (size_t i = 0; i < grid.size(); ++i)
        for (size_t j = 0; j < py::len(grid[i]); ++j)
            putValue(e, short(r.col1 + j), short(r.row1 + i), grid[i][j], mode);
}

// With a header, rows 1 to 5 give data from row 2 and n = 4. A range of only the header row gives
// n = 0 and empty float columns.
py::tuple frameColumns(CQuire &e, const RangeType &r, bool header) {
    py::list names, columns;
    const short dataRow = short(header ? r.row1 + 1 : r.row1);
    const py::ssize_t n = r.row2 - dataRow + 1;
    for (short col = r.col1; col <= r.col2; ++col) {
        if (header) {
            py::object name = cellValue(e, col, r.row1);
            if (name.is_none()) name = py::str(textsheet::columnName(col));
            names.append(name);
        } else {
            names.append(py::str(textsheet::columnName(col)));
        }
        // Each column is tested alone, so a text in one does not turn its numeric neighbours into
        // object arrays.
        const RangeType one{col, dataRow, col, r.row2};
        if (n <= 0) {
            columns.append(py::array_t<double>(0));
        } else if (allNumbers(e, one)) {
            py::array_t<double> out(n);
            double *p = out.mutable_data();
            for (short row = dataRow; row <= r.row2; ++row) numberAt(e, col, row, p++);
            columns.append(out);
        } else {
            py::array out(py::dtype("O"), std::vector<py::ssize_t>{n});
            auto **p = static_cast<PyObject **>(out.mutable_data());
            for (short row = dataRow; row <= r.row2; ++row, ++p) {
                // The array owns a reference in each slot. The new value's reference is released
                // into the slot, then the one it replaces is dropped; that one may be null.
                PyObject *old = *p;
                *p = cellValue(e, col, row).release().ptr();
                Py_XDECREF(old);
            }
            columns.append(out);
        }
    }
    return py::make_tuple(names, columns);
}

// All checks on names, lengths and fit come before the first put, so a refused frame leaves the
// sheet unchanged.
void putFrame(CQuire &e, short col, short row, py::handle names, py::handle columns) {
    py::list cols = asSequence(columns, "the columns");
    const bool header = !names.is_none();
    py::list heads = header ? asSequence(names, "the column names") : py::list();
    if (header && py::len(heads) != py::len(cols))
        throw py::value_error("as many column names as columns are needed");
    size_t length = 0;
    std::vector<py::list> data;
    for (py::handle c : cols) {
        data.push_back(asSequence(c, "each column"));
        // The first column sets the length that the later ones are compared with.
        if (data.size() > 1 && py::len(data.back()) != length)
            throw py::value_error("the columns differ in length");
        length = py::len(data.back());
    }
    const size_t top = header ? 1 : 0;
    // The sums are one past the last column and row used, with positions counted from 0. From row
    // 8190 a header and one data row reach 8192 and fit; a second data row makes 8193 and is
    // refused.
    if (col + data.size() > 256 || row + top + length > 8192)
        throw py::value_error("the frame does not fit the sheet from " + cellText(col, row) +
                              " (256 columns, 8192 rows)");
    for (size_t j = 0; j < data.size(); ++j) {
        const short c = short(col + j);
        // Names pass through str first, so a column named by the number 2024 gets the label
        // "2024".
        if (header) putValue(e, c, row, py::str(heads[j]), TextMode::Label);
        for (size_t i = 0; i < length; ++i) {
            py::handle v = data[j][i];
            // PyFloat_Check also accepts subclasses of float, numpy.float64 among them; values of
            // other types go to putValue unchanged.
            const bool empty = PyFloat_Check(v.ptr()) && std::isnan(PyFloat_AsDouble(v.ptr()));
            putValue(e, c, short(row + top + i), empty ? py::none() : v, TextMode::Label);
        }
    }
}
