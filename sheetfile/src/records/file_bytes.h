// The one way the library reads a file: all of it, into memory.
#ifndef SHEETFILE_RECORDS_FILE_BYTES_H
#define SHEETFILE_RECORDS_FILE_BYTES_H

#include <memory>
#include <string>
#include <vector>

namespace sheetfile::records {

using Bytes = std::vector<unsigned char>;

// Largest file read; anything longer is refused rather than half read.
constexpr long kMaxFileBytes = 1L << 30;

// The whole content of the file at `path`, or null with `error` set (the
// message names the file). The bytes are shared and never change, so that a
// cache may hand the same copy to several readers.
std::shared_ptr<const Bytes> fileBytes(const char *path, std::string &error);

// Forgets whatever fileBytes keeps between reads.
void releaseFileBytes();

}  // namespace sheetfile::records

#endif
