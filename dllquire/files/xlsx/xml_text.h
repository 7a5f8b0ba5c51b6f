// Texts as a workbook may hold them. A workbook is XML in UTF-8: a label
// from an older file may hold bytes that are no UTF-8 (a single-byte code
// page), and XML has no place for most control characters.
#ifndef QUIRE_FILES_XLSX_XML_TEXT_H
#define QUIRE_FILES_XLSX_XML_TEXT_H

#include <string>

namespace quire_xlsx {

// `text` with every byte that does not begin valid UTF-8 taken as the
// Latin-1 character of that byte (as the string functions count it), and
// each control character other than tab, line feed and carriage return
// written in the workbook's own escape, _xHHHH_.
std::string xmlText(const std::string &text);

}  // namespace quire_xlsx

#endif
