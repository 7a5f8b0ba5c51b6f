// Worksheets opened, saved and exported, with the command line's rules for
// file kinds and its messages turned into Python exceptions.
#ifndef QUIRE_PY_FILES_H
#define QUIRE_PY_FILES_H

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

namespace py = pybind11;
class Sheet;

// An empty worksheet.
std::unique_ptr<Sheet> newSheet();

// Opens `path` as `kind` ("qsf", "wk1", "text" for a text sheet, "delimited"),
// or as its extension says when `kind` is empty. Text sheets are
// recalculated, as `quire sheet` does; other files keep their stored values.
std::unique_ptr<Sheet> openSheet(const std::string &path, const std::string &kind,
                                 const std::string &separator);

// Writes the worksheet as a .qsf or .wk1 file.
void saveSheet(Sheet &sheet, const std::string &path);

// Writes the delimited report; returns the rows published when the name is
// one of the four report names, else None.
py::object exportReport(Sheet &sheet, const std::string &path, const std::string &separator,
                        py::object rows, bool append);

#endif
