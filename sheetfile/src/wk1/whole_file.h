// A file read or written in one piece, for the WK1 side of a conversion,
// through the library's own reading and replacing of files.
#ifndef SHEETFILE_WK1_WHOLE_FILE_H
#define SHEETFILE_WK1_WHOLE_FILE_H

#include <memory>
#include <vector>

namespace sheetfile::wk1conv {

// The whole content of `path`, or null when it cannot be opened or read.
std::shared_ptr<const std::vector<unsigned char>> readWholeFile(const char *path);

// Writes `bytes` to a temporary file beside `path`, flushes it and renames it
// over `path`; on any failure the temporary file is removed and `path` is
// left as it was. False on failure.
bool replaceFile(const char *path, const std::vector<unsigned char> &bytes);

}  // namespace sheetfile::wk1conv

#endif
