// The two delimited exports: the whole used range, and a band of rows for
// the equipment report.
#include "CQuire.h"
#include "report_export.h"

short CQuire::sslib_write_ascii(const char *name, const char *separator) {
    if (!sheet) return -1;
    ExportBand band{usedRange.row1, usedRange.row2, usedRange.col1, usedRange.col2,
                    false,          FieldRules::Report, true, "sslib_write_ascii"};
    return exportBand(*this, name, separator, band);
}

// The equipment report leaves out the used range's last column. Call modes
// 0 and 1 start the file afresh; 2 and above add the band to its end.
short CQuire::sslib_write_ascii_equip(const char *name, const char *separator, short firstRow,
                                      short lastRow, int callMode) {
    if (!sheet) return -1;
    ExportBand band{firstRow - 1,   lastRow - 1,           usedRange.col1,
                    usedRange.col2 - 1, callMode >= 2,     FieldRules::Equipment,
                    false,          "sslib_write_ascii_equip"};
    return exportBand(*this, name, separator, band);
}
