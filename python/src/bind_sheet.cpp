// quire.Sheet and quire.open: the worksheet as Python sees it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <cstring>

#include "CQuire.h"
#include "alloc.h"
#include "cell_view.h"
#include "cells.h"
#include "errors.h"
#include "files.h"
#include "ranges.h"
#include "sheet.h"
#include "sheetfile.h"
#include "textsheet.h"
#include "worksheet_io.h"

namespace py = pybind11;

namespace {

// The engine marks the readers of a changed cell; in automatic mode the
// update recalculation follows at once.
void afterPut(Sheet &s) {
    // The argument 0 asks for the update recalculation; recalc() passes 1 for a full one. Callers
    // put all their cells first and call this once, so a range costs one recalculation, not one
    // per cell.
    if (s.autoRecalc) s.engine().sslib_recalc(0);
}

py::object getItem(Sheet &s, py::handle key) {
    CQuire &e = s.engine();
    const Target t = resolveTarget(e, key);
    if (t.single) return cellValue(e, t.range.col1, t.range.row1);
    return readRange(e, t);
}

void setItem(Sheet &s, py::handle key, py::handle value) {
    CQuire &e = s.engine();
    // The key is resolved before anything is written, so a key that raises leaves the sheet
    // untouched. afterPut is reached only when the write returns normally.
    const Target t = resolveTarget(e, key);
    if (t.single)
        putValue(e, t.range.col1, t.range.row1, value);
    else
        writeRange(e, t, value, TextMode::FormulaOrLabel);
    afterPut(s);
}

void delItem(Sheet &s, py::handle key) {
    CQuire &e = s.engine();
    const Target t = resolveTarget(e, key);
    // Both corners are inclusive: A1..B3 takes six puts of None, row by row, followed by a single
    // recalculation in automatic mode.
    for (short row = t.range.row1; row <= t.range.row2; ++row)
        for (short col = t.range.col1; col <= t.range.col2; ++col) putValue(e, col, row, py::none());
    afterPut(s);
}

py::object formulaOf(Sheet &s, py::handle key) {
    CQuire &e = s.engine();
    short col, row;
    resolveCell(e, key, &col, &row);
    // sslib_is_formula counts columns and rows from one, while resolveCell and viewCell count from
    // zero: A1 is (0, 0) here and (1, 1) in this call. Without the added ones the test would look
    // at a different cell from the one whose text is returned.
    if (!e.sslib_is_formula(short(col + 1), short(row + 1))) return py::none();
    return textObject(viewCell(e, col, row, false).formula.c_str());
}

std::string displayOf(Sheet &s, py::handle key) {
    CQuire &e = s.engine();
    short col, row;
    resolveCell(e, key, &col, &row);
    return viewCell(e, col, row, false).text;
}

void recalc(Sheet &s, bool full) {
    CQuire &e = s.engine();
    // Declared ahead of the recalculation and asked for its warnings after it, so that its
    // lifetime spans the engine's work.
    MessageScope messages;
    e.sslib_recalc(full ? 1 : 0);
    std::string circular;
    textsheet::Options said;
    // Keeps one message: if the callback runs more than once, the last report replaces the earlier
    // ones. It writes to a local by reference, so `said` must not be used after this function
    // returns.
    said.messages = [&circular](const textsheet::Message &m) { circular = m.where + ": " + m.text; };
    textsheet::reportCircular(e, s.path.empty() ? "the sheet" : s.path, said);
    messages.warn();
    // Issued last, when the recalculation is already done. If Python's warning filter turns
    // warnings into errors, this call raises, but the sheet keeps its new values.
    if (!circular.empty())
        py::module_::import("warnings")
            .attr("warn")(circular, py::module_::import("quire._errors").attr("EngineWarning"), 2);
}

py::object usedRange(Sheet &s) {
    CQuire &e = s.engine();
    const RangeType &u = e.usedRange;
    // A cell at the top left corner proves the range is in use and spares the scan. When the
    // bounds are inverted, the loops below examine no cell and the result is None.
    if (!e.sheet || u.col1 > u.col2 || u.row1 > u.row2 || !e.ssGetCellAddr(u.col1, u.row1)) {
        // An empty sheet has no used range; a sheet whose range starts at
        // an empty cell still has one when any cell exists in it.
        bool any = false;
        // `any` stands in both loop conditions, so the first cell found ends the whole scan; only
        // a range without cells is walked to its end.
        for (short r = u.row1; !any && r <= u.row2; ++r)
            for (short c = u.col1; !any && c <= u.col2; ++c) any = e.ssGetCellAddr(c, r) != nullptr;
        if (!any) return py::none();
    }
    // Gives the range as the engine records it, not narrowed to the cells the scan found.
    return py::str(rangeText(u));
}

// Reads a 16-bit number stored low byte first: bytes 2C 01 give 300. Going through unsigned char
// stops a low byte from 0x80 up from spoiling the high one by sign extension, and reading single
// bytes needs no alignment of the record.
short coordAt(const char *record, int offset) {
    const auto *b = reinterpret_cast<const unsigned char *>(record + offset);
    return short(uint16_t(b[0] | (b[1] << 8)));
}

py::list nameList(Sheet &s) {
    CQuire &e = s.engine();
    py::list out;
    const int n = wkslr_count(e.fileContext);
    for (int i = 0; i < n; ++i) {
        const char *record = wkslr_at(e.fileContext, i);
        if (!record) continue;
        const int o = WKS_NAME_COORDS_OFFSET;
        // The four numbers follow one another as first column, first row, last column, last row.
        // The masks keep columns within 0-255 and rows within 0-8191 and drop any higher bits: a
        // stored row of 0x8005 reads as 5.
        const RangeType r{short(coordAt(record, o) & 0xFF), short(coordAt(record, o + 2) & 0x1FFF),
                          short(coordAt(record, o + 4) & 0xFF), short(coordAt(record, o + 6) & 0x1FFF)};
        // The coordinates begin right behind the name field, so strnlen stops there even when a
        // name fills the field and leaves no room for a NUL.
        out.append(py::make_tuple(textObject(std::string(record, strnlen(record, o)).c_str()),
                                  rangeText(r)));
    }
    return out;
}

void defineName(Sheet &s, const std::string &name, py::handle range) {
    CQuire &e = s.engine();
    // The name is given coordinates, not the key itself. When the key is another range name, the
    // new name gets the place that one stands for now, and redefining the other later does not
    // move it.
    const Target t = resolveTarget(e, range);
    const RangeType &r = t.range;
    if (wkslr_define(e.fileContext, name.c_str(), r.col1, r.row1, r.col2, r.row2) != 0)
        throw py::value_error("'" + name +
                              "' is not a usable range name (a letter, then letters, digits or _; "
                              "at most 15; not a cell address)");
}

void deleteName(Sheet &s, const std::string &name) {
    // Any nonzero result becomes a KeyError carrying the name, as with a missing key of a dict.
    if (wkslr_delete(s.engine().fileContext, name.c_str()) != 0) throw py::key_error(name);
}

py::object frame(Sheet &s, py::handle range, bool header) {
    CQuire &e = s.engine();
    const Target t = resolveTarget(e, range);
    return frameColumns(e, t.range, header);
}

void putFrameAt(Sheet &s, py::handle at, py::handle names, py::handle columns) {
    CQuire &e = s.engine();
    short col, row;
    // `at` names one cell, where the frame is placed; its extent comes from the columns. The
    // recalculation waits until putFrame has returned, so formulas are not recalculated by this
    // function over a half-written frame.
    resolveCell(e, at, &col, &row);
    putFrame(e, col, row, names, columns);
    afterPut(s);
}

const char *const kSheetDoc = R"(A worksheet in an engine of its own.

Cells are read and set by address or range name::

    sheet["B14"]            # a float, a str, quire.ERR, quire.NA or None
    sheet["B14"] = 3.5      # a number; "label" a label; "+B12*1.08" a formula
    sheet["B4..W4"]         # a numpy array, or lists when texts are among them
    sheet["PRICE"]          # a range name

A sheet belongs to the thread that made it (see hand_over). The engine runs
with the interpreter's lock held. Close it, or use it as a context manager,
to free the engine.)";

}  // namespace

// No constructor is bound, so calling quire.Sheet() from Python raises TypeError; sheets come from
// Sheet.new() or from open() below. The names with a leading underscore are bound without help
// texts.
void bindSheet(py::module_ &m) {
    py::class_<Sheet> cls(m, "Sheet", kSheetDoc);
    cls.def_static("new", &newSheet, "An empty worksheet.")
        .def("__getitem__", &getItem, py::arg("key"),
             "The value of a cell (float, str, quire.ERR, quire.NA, or None when empty), or of "
             "a range: a float array (NaN for empty cells) when it holds only numbers, else "
             "lists of values. One row or column gives one dimension, other ranges two.")
        .def("__setitem__", &setItem, py::arg("key"), py::arg("value"),
             "Puts a number, a str (a formula when it starts with +, @, ( or $ and a column "
             "letter, else a label stored exactly as given), quire.ERR, quire.NA or None (empty). "
             "A range takes a sequence (one row or column) or a sequence of rows of its shape. "
             "Raises quire.FormulaError for a formula that does not compile, leaving the cell "
             "as it was.")
        .def("__delitem__", &delItem, py::arg("key"), "Empties the cell or the range.")
        .def("formula", &formulaOf, py::arg("cell"),
             "The formula text of a cell as the engine writes it, or None when it holds none.")
        .def("display", &displayOf, py::arg("cell"),
             "The cell's display text: a number in its display format (asterisks when too "
             "wide), a label without its prefix, ERR or NA, '' when empty.")
        .def("recalc", &recalc, py::arg("full") = true,
             "Recalculates the sheet: every formula (full=True), or only those that depend on "
             "cells put since the last recalculation (full=False). A circular reference is "
             "reported as a quire.EngineWarning naming a cell on the loop.")
        .def_property(
            "auto", [](Sheet &s) { s.engine(); return s.autoRecalc; },
            [](Sheet &s, bool on) {
                // Called although the engine is not used here: if it throws, the setting stays as
                // it was. Turning the setting on does not recalculate by itself; cells put before
                // that wait for the next put or for recalc().
                s.engine();
                s.autoRecalc = on;
            },
            "When True, every put is followed by an update recalculation of what depends on it.")
        .def_property_readonly("used_range", &usedRange,
                               "The range the sheet's cells lie in ('A1..W80'), or None when it is empty.")
        .def_property_readonly(
            "path", [](Sheet &s) { return s.path.empty() ? py::object(py::none()) : py::object(py::str(s.path)); },
            "The file the sheet was opened from or last saved to, or None.")
        .def("save", &saveSheet, py::arg("path"),
             "Saves the worksheet as a .qsf or .wk1 file or a text sheet (.qst), chosen by "
             "the extension; atomically: the old file stays until the new one is whole.")
        .def("export", &exportReport, py::arg("path"), py::arg("sep") = "\t",
             py::arg("rows") = py::none(), py::arg("append") = false,
             "Writes the used range as a delimited report, each field followed by `sep`. "
             "rows=(first, last) writes one band of rows (1-based, the last column left out); "
             "append=True adds it to the report. When the file is named PROJSUM.TXT, "
             "EXECSUM.TXT, CASHFLOW.TXT or EQUIP.TXT (in any folder and letter case) the rows "
             "are also published to the results database (RESULTSLINK_DB) and the number "
             "published is returned; otherwise None.")
        .def("close", &Sheet::close, "Frees the engine; the sheet cannot be used afterwards.")
        .def_property_readonly("closed", &Sheet::closed, "Whether the sheet was closed.")
        .def("hand_over", &Sheet::handOver,
             "Lets the next thread that uses the sheet take it over (for a pool that passes "
             "sheets from thread to thread). Until then, use from another thread raises "
             "quire.ThreadError.")
        .def("__enter__", [](py::object self) { return self; }, "Returns the sheet itself.")
        .def("__exit__", [](Sheet &s, py::args) { s.close(); return false; },
             "Closes the sheet at the end of a with block.")
        .def("__repr__",
             [](Sheet &s) {
                 // Asked first, and without going through engine(), so that printing a closed
                 // sheet gives a text instead of an error.
                 if (s.closed()) return std::string("<quire.Sheet closed>");
                 return std::string("<quire.Sheet ") + (s.path.empty() ? "new" : s.path) + ">";
             })
        .def("_names", &nameList)
        .def("_define_name", &defineName)
        .def("_delete_name", &deleteName)
        .def("_frame_columns", &frame)
        .def("_put_frame", &putFrameAt);

    // For the tests: the n-th engine allocation from now fails (0: none).
    m.def("_fail_allocation_at", [](long n) { quireAllocFailAt(n, 0); }, py::arg("n"));

    m.def(
        "open",
        [](const std::string &path, py::object kind, py::object sep) {
            // None and an empty text mean the same for `kind`, but not for `sep`: only None brings
            // in the default for the path, while an empty text is passed on as given.
            return openSheet(path, kind.is_none() ? "" : kind.cast<std::string>(),
                             sep.is_none() ? defaultSeparator(path) : sep.cast<std::string>());
        },
        py::arg("path"), py::arg("kind") = py::none(), py::arg("sep") = py::none(),
        "Opens a worksheet: a .qsf file, a .wk1 file, a text sheet (.qst; recalculated "
        "as it is read) or delimited text (.txt, .csv, .tsv, separated by `sep`: a comma for .csv, a tab otherwise, unless given). kind='qsf', 'wk1', 'text' or 'delimited' overrides the "
        "extension. Raises FileNotFoundError (or another OSError) when the file cannot be "
        "read, ValueError when it is no worksheet of its kind.");
}
