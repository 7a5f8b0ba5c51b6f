// The cell format byte as a workbook number format: the same rendering of
// every format the engine shows (fixed, scientific, currency, comma,
// percent, general, the date and time forms, hidden).
#ifndef QUIRE_FILES_XLSX_NUMBER_FORMATS_H
#define QUIRE_FILES_XLSX_NUMBER_FORMATS_H

#include <string>

namespace quire_xlsx {

// The number format text of a format byte; empty for the general format
// and for the formats without a rendering of their own (default, text,
// +/- bar), which the workbook shows as general numbers.
std::string numberFormat(unsigned char format);

// Whether the format byte's protection bit is set.
inline bool isProtected(unsigned char format) { return (format & 0x80) != 0; }

}  // namespace quire_xlsx

#endif
