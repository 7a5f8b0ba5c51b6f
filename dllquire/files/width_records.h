// Column widths in worksheet files: one type-8 record per column the sheet
// sets a width for (16-bit column, 1-byte width in characters), the layout
// of the WK1 column-width record.
#ifndef QUIRE_WIDTH_RECORDS_H
#define QUIRE_WIDTH_RECORDS_H

#include "CQuire.h"

namespace quire_files {

constexpr int kWidthRecordLength = 3;

// Takes the width a type-8 record holds into the engine's context; a
// column or width out of range is passed over.
void takeWidthRecord(CQuire &q, lfile *h);

// Writes one record for every column with a width, left to right; false
// when a write failed.
bool writeWidthRecords(CQuire &q, lfile *h);

}  // namespace quire_files

#endif
