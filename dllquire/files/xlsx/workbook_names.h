// Range names as a workbook's defined names: the fixed cells they refer
// to, and which names a workbook can hold at all.
#ifndef QUIRE_FILES_XLSX_WORKBOOK_NAMES_H
#define QUIRE_FILES_XLSX_WORKBOOK_NAMES_H

#include <string>

namespace quire_xlsx {

// "$B$41".
std::string absoluteAddress(short col, short row);

// A defined name of a workbook: a letter or "_" first, then letters,
// digits, "_" and "."; never a text the workbook reads as a cell of its
// grid (XFD1048576 at most, so TAX2026 is a cell there) or in R1C1 form.
bool workbookName(const std::string &name);

}  // namespace quire_xlsx

#endif
