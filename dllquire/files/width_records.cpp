/*
 * Carries column widths between three-byte records and the engine's file context, one record per
 * call when reading and all 256 columns in one pass when writing.
 */
#include "files/width_records.h"

#include "sheetfile.h"
#include "wk1/records.h"

namespace quire_files {

void takeWidthRecord(CQuire &q, lfile *h) {
    if (wks_record_length(h) < kWidthRecordLength) return;
    const unsigned char *d = wks_record_data(h);
    // Low byte first, matching the split in writeWidthRecords.
    const short col = short(d[0] | (d[1] << 8));
    wkscw_set(q.fileContext, col, d[2]);  // refuses what is out of range
}

bool writeWidthRecords(CQuire &q, lfile *h) {
    for (short col = 0; col < 256; ++col) {
        const short width = wkscw_get(q.fileContext, col);
        // Zero stands for no width set, so the column gets no record.
        if (width == 0) continue;
        unsigned char *d = wks_record_data(h);
        d[0] = static_cast<unsigned char>(col & 0xFF);
        d[1] = static_cast<unsigned char>(col >> 8);
        d[2] = static_cast<unsigned char>(width);
        wks_set_record(h, wk1::REC_COLW1, kWidthRecordLength);
        if (wkswrec(h) != 0) return false;
    }
    return true;
}

}  // namespace quire_files
