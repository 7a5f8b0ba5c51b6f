// A file read or written in one piece, for the WK1 side of a conversion.
#ifndef SHEETFILE_WK1_WHOLE_FILE_H
#define SHEETFILE_WK1_WHOLE_FILE_H

#include <vector>

namespace sheetfile::wk1conv {

// The whole content of `path`; false when it cannot be opened or read.
// May throw std::bad_alloc.
bool readWholeFile(const char *path, std::vector<unsigned char> &out);

// Writes `bytes` to a temporary file beside `path`, flushes it and renames it
// over `path`; on any failure the temporary file is removed and `path` is
// left as it was. False on failure.
bool replaceFile(const char *path, const std::vector<unsigned char> &bytes);

}  // namespace sheetfile::wk1conv

#endif
