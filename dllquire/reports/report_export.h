// The walk shared by the two delimited exports: rows, fields, newlines and
// the publishing of each row.
#ifndef QUIRE_REPORT_EXPORT_H
#define QUIRE_REPORT_EXPORT_H

#include "CQuire.h"
#include "report_fields.h"

// Export results beyond the interface's 0 and -1 (no sheet).
constexpr short kExportFileFailed = -2;   // not created, or a write failed
constexpr short kExportOutOfMemory = -3;  // nothing written or published

struct ExportBand {
    int firstRow, lastRow;  // 0-based, inclusive
    int firstCol, lastCol;  // 0-based, inclusive; empty when last < first
    bool append;            // add to the end of an existing file
    FieldRules rules;
    bool trackSections;     // heading rows change the current section; else it is
                            // empty for every row
    const char *routine;    // named when memory runs out
};

// Writes the band to `name` and publishes its rows when `name` is a report
// name. The engine has a sheet.
short exportBand(CQuire &q, const char *name, const char *separator, const ExportBand &band);

#endif
