// Byte layout of a native worksheet file: the fixed header block in front of
// the records. QSF-FORMAT.md beside the library describes the whole file.
#ifndef SHEETFILE_RECORDS_QSF_LAYOUT_H
#define SHEETFILE_RECORDS_QSF_LAYOUT_H

#include <cstddef>

#include "sheetfile.h"

namespace sheetfile::records {

// Eight bytes that no text file starts with; the CR LF and the two control
// characters show a file damaged by a line-ending conversion.
constexpr unsigned char kMagic[8] = {0x89, 'Q', 'S', 'F', '\r', '\n', 0x1A, '\n'};
constexpr size_t kMagicSize = sizeof kMagic;

// The layout version at byte 8 and the header length at byte 10, both
// 16-bit little-endian.
constexpr unsigned kLayoutVersion = 1;
constexpr size_t kLayoutVersionOffset = 8;
constexpr size_t kHeaderLengthOffset = 10;
constexpr size_t kHeaderOffset = 12;
constexpr size_t kRecordsOffset = kHeaderOffset + QSF_HEADER_SIZE;

// Every record: 16-bit type, 16-bit data length, data.
constexpr size_t kRecordHeadSize = 4;

}  // namespace sheetfile::records

#endif
