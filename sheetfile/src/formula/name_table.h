// Range names, one table per context so that every open worksheet has its
// own names.
//
// A record stays where it is until its name is deleted or its context
// cleared; redefining a name rewrites its record in place. Pointers handed
// out therefore stay valid, and show the new corners after a redefinition.
#ifndef SHEETFILE_FORMULA_NAME_TABLE_H
#define SHEETFILE_FORMULA_NAME_TABLE_H

#include <cstddef>
#include <cstdint>

#include "sheetfile.h"

namespace sheetfile::formula {

struct NameRecord {
    // The name, NUL-terminated and zero-padded, then the four corners as
    // little-endian 16-bit values at WKS_NAME_COORDS_OFFSET.
    unsigned char bytes[WKS_NAME_RECORD_SIZE];
};

struct RangeCorners {
    int16_t col1, row1, col2, row2;
};

RangeCorners cornersOf(const NameRecord &record);
inline const char *nameOf(const NameRecord &record) {
    return reinterpret_cast<const char *>(record.bytes);
}

// A text the compiler can read as a range name: a letter, then letters,
// digits or "_", at most WKS_NAME_MAX characters, and not the shape of a
// cell address (so a name never hides a reference).
bool isValidRangeName(const char *name, size_t length);

// The record of a name (any letter case), or null.
const NameRecord *findName(int32_t context, const char *name, size_t length);
// The first name, in order of definition, whose corners are exactly these.
const NameRecord *findNameByCorners(int32_t context, const RangeCorners &corners);

// 0, or non-zero for an invalid name or corner. May throw std::bad_alloc.
int defineName(int32_t context, const char *name, size_t length, const RangeCorners &corners);
// A name as a worksheet file may spell it: 1 to WKS_NAME_MAX printable
// characters, blanks and hyphens allowed, any shape.
bool isValidStoredName(const char *name, size_t length);
int defineStoredName(int32_t context, const char *name, size_t length, const RangeCorners &c);
int deleteName(int32_t context, const char *name, size_t length);
int nameCount(int32_t context);
const NameRecord *nameAt(int32_t context, int index);
void clearNames(int32_t context);

}  // namespace sheetfile::formula

#endif
