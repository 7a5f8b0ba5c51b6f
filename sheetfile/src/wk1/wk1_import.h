// WK1 file bytes to native worksheet records.
#ifndef SHEETFILE_WK1_WK1_IMPORT_H
#define SHEETFILE_WK1_WK1_IMPORT_H

#include <cstddef>
#include <vector>

#include "wk1/code_page.h"
#include "wk1/convert_fault.h"

namespace sheetfile::wk1conv {

// Reads a whole WK1 file from memory and appends the native records it
// stands for to `native` (each a 16-bit type, a 16-bit length and data): the
// settings records as they are, range names as the file spells them, and
// every cell with default attributes in front of its WK1 body, its texts
// converted from `codePage` to UTF-8 and its formula code kept byte for byte
// otherwise; the formula @ERR or @NA holding our value for it comes back as
// the number cell it was written for. Records of other types are passed over. Returns false
// with `fault` set for damaged input (no BOF, a record past the end of the
// file, no EOF, a bad cell or name) and for a password-protected worksheet.
// May throw std::bad_alloc.
bool importWk1(const unsigned char *bytes, size_t size, CodePage &codePage,
               std::vector<unsigned char> &native, ConvertFault &fault);

}  // namespace sheetfile::wk1conv

#endif
