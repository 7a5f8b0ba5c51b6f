// The one way the library reads a file: all of it, into memory.
#ifndef SHEETFILE_RECORDS_FILE_BYTES_H
#define SHEETFILE_RECORDS_FILE_BYTES_H

#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace sheetfile::records {

using Bytes = std::vector<unsigned char>;

// Largest file read; anything longer is refused rather than half read.
constexpr long kMaxFileBytes = 1L << 30;

// The whole content of the file at `path`, or null with `error` set (the
// message names the file). The bytes are shared and never change, so that a
// cache may hand the same copy to several readers.
std::shared_ptr<const Bytes> readFileFresh(const char *path, std::string &error);

// What readers read: readFileFresh, except that the files read for linked
// cells (while Open_for_atat is 1) are kept until releaseFileBytes, so that
// a recalculation with many references into one file reads it once
// (linked_file_cache.cpp).
std::shared_ptr<const Bytes> fileBytes(const char *path, std::string &error);

// Offsets of the records of one cell in a file kept for linked cells (an
// index built at the first request), or null when `bytes` is not kept.
std::shared_ptr<const std::vector<uint32_t>> keptCellRecords(const std::shared_ptr<const Bytes> &bytes,
                                                             int col, int row);

// Calls visit(cellKey(col, row), offset) for every cell record of a
// worksheet file's bytes, from the first record to the end record or the
// first damaged one (cell_selection.cpp).
uint32_t cellKey(int col, int row);
void forEachCellRecord(const Bytes &bytes, const std::function<void(uint32_t, uint32_t)> &visit);

// Forgets the files kept for linked cells: after every recalculation, and
// whenever the library has written a file.
void releaseFileBytes();

}  // namespace sheetfile::records

#endif
