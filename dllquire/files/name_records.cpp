/*
 * Moves range names between worksheet records and the engine's file context: loading passes a
 * record's name and four corners to the context, while saving walks the context by index and fills
 * the handle's record buffer for each name.
 */
#include "files/name_records.h"

#include <cstdio>
#include <cstring>

#include "files/file_records.h"

namespace quire_files {

void defineNameFromRecord(CQuire &q, lfile *h, const char *fileName) {
    const unsigned char *d = recordData(h);
    char name[wk1::kNameFieldSize + 1];
    std::memcpy(name, d, wk1::kNameFieldSize);
    // A name may fill all 16 bytes without a terminator, so the copy adds one.
    name[wk1::kNameFieldSize] = '\0';
    const unsigned char *c = d + wk1::kNameFieldSize;
    if (wkslr_define_stored(q.fileContext, name, read16(c), read16(c + 2), read16(c + 4),
                            read16(c + 6)) == 0)
        return;
    char text[600];
    std::snprintf(text, sizeof text, "File '%s': the range name at byte %ld is not taken", fileName,
                  wks_offset(h));
    tell(q, text);
}

bool writeNameRecords(CQuire &q, lfile *h) {
    int count = wkslr_count(q.fileContext);
    for (int i = 0; i < count; ++i) {
        const char *record = wkslr_at(q.fileContext, i);
        if (!record) continue;
        unsigned char *d = wks_record_data(h);
        // The handle's buffer is reused between records; clearing it keeps old bytes out of the
        // name's padding.
        std::memset(d, 0, wk1::kNameRecordSize);
        std::strncpy(reinterpret_cast<char *>(d), record, WKS_NAME_MAX);
        std::memcpy(d + wk1::kNameFieldSize, record + WKS_NAME_COORDS_OFFSET, 8);
        wks_set_record(h, wk1::REC_NAME, wk1::kNameRecordSize);
        if (wkswrec(h) != 0) return false;
    }
    return true;
}

}  // namespace quire_files
