// Reading a file whole, with one read call.
#include "records/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace sheetfile::records {

namespace {

std::string failure(const char *path, const char *what) {
    return std::string("Cannot read file '") + path + "': " + what;
}

// Size of an open file, or -1.
long sizeOf(std::FILE *file) {
    // ftell reports the byte count only once the position is at the end.
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(file);
    // Back to the start, because readFileFresh reads from wherever this leaves the position.
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

}  // namespace

std::shared_ptr<const Bytes> readFileFresh(const char *path, std::string &error) {
    std::FILE *file = std::fopen(path, "rb");
    if (!file) {
        error = failure(path, std::strerror(errno));
        return nullptr;
    }
    std::shared_ptr<Bytes> bytes;
    long size = sizeOf(file);
    if (size < 0) {
        error = failure(path, "its size cannot be found");
    } else if (size > kMaxFileBytes) {
        error = failure(path, "it is larger than 1 GiB");
    } else {
        try {
            bytes = std::make_shared<Bytes>(size_t(size));
            // An empty file skips the read and gives an empty vector, not null, so it differs from
            // a failure. A short count is an I/O error if ferror is set; otherwise the file lost
            // bytes after sizeOf measured it. Either way bytes is reset, so no partial content
            // gets out.
            if (size > 0 && std::fread(bytes->data(), 1, size_t(size), file) != size_t(size)) {
                error = failure(path, std::ferror(file) ? std::strerror(errno) : "it shrank");
                bytes.reset();
            }
        } catch (const std::bad_alloc &) {
            error = failure(path, "out of memory");
            bytes.reset();
        }
    }
    std::fclose(file);
    return bytes;
}

}  // namespace sheetfile::records
