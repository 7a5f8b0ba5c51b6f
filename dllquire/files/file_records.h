// What loading, saving and the values-only open share: the handle storage,
// the fields of the cell record head, the checks that keep a damaged file
// from reaching the cell store, and how a failure is told.
#ifndef QUIRE_FILE_RECORDS_H
#define QUIRE_FILE_RECORDS_H

#include <cstdint>
#include <cstring>

#include "CQuire.h"
#include "sheetfile.h"
#include "wk1/records.h"

namespace quire_files {

// The caller's part of a record handle: lives only while one file is read
// or written.
struct HandleStorage {
    alignas(8) unsigned char bytes[LFILE_STORAGE_SIZE];
};

inline const unsigned char *recordData(lfile *h) { return wks_record_data(h); }
inline short read16(const unsigned char *p) { return short(uint16_t(p[0] | (p[1] << 8))); }
inline void write16(unsigned char *p, short v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(uint16_t(v) >> 8);
}
inline uint64_t read64(const unsigned char *p) {
    uint64_t bits;
    std::memcpy(&bits, p, 8);  // the file's byte order is the host's (little-endian)
    return bits;
}

inline bool isCellRecord(short type) {
    return (type >= wk1::REC_BLANK && type <= wk1::REC_FORMULA) || type == wk1::REC_STRING;
}
inline short recordColumn(lfile *h) { return read16(recordData(h) + wk1::cellhead::kColumn); }
inline short recordRow(lfile *h) { return read16(recordData(h) + wk1::cellhead::kRow); }

// Why the record the handle holds cannot be loaded (too short for its type,
// a cell outside the sheet, a text without its NUL, bytecode too long or
// without its end opcode), or null when it can.
const char *recordFault(lfile *h, const int32_t *argCount);

// Says `text` through ssEPrintf and the user message sink.
void tell(CQuire &q, const char *text);
// "File 'NAME' is damaged at byte OFFSET: WHAT", told.
void tellDamage(CQuire &q, const char *fileName, long offset, const char *what);

// The range a range record gives, each bound clipped to the grid.
RangeType rangeOfRecord(const unsigned char *data);

// A later record of a cell says all of its value: the ERR or NA bits an
// earlier record gave it go before the new value is put.
void dropErrorBits(CQuire &q, short col, short row);

// Marks a formula cell whose last value was the text-valued marker: its
// text comes in the type-51 record that follows.
void awaitTextResult(MemCell *cell);

}  // namespace quire_files

#endif
