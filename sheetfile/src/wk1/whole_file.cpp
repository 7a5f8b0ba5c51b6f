/*
 * Hands reading and writing to the library's file code and drops its error text, so callers learn
 * only whether it worked.
 */
#include "wk1/whole_file.h"

#include <string>

#include "records/file_bytes.h"
#include "records/output_file.h"

namespace sheetfile::wk1conv {

std::shared_ptr<const std::vector<unsigned char>> readWholeFile(const char *path) {
    std::string error;
    return records::readFileFresh(path, error);
}

bool replaceFile(const char *path, const std::vector<unsigned char> &bytes) {
    records::OutputFile file;
    std::string error;
    // Each step runs only if the one before succeeded.
    return file.create(path, error) && file.write(bytes.data(), bytes.size(), error) &&
           file.finish(error);
}

}  // namespace sheetfile::wk1conv
