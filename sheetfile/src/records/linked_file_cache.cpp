// The files read for linked cells, kept between the reads of one
// recalculation. A reference to another worksheet reads that worksheet's file
// at every evaluation; with a thousand references into one saved worksheet
// that would be a thousand reads of the same bytes. Here the first read is
// kept, and every later read checks that the file on disk is still the one
// kept (size and modification time) before using it, so what a reader sees is
// always what a fresh read would give. Everything is dropped after each
// recalculation (cleanup_file_list) and whenever the library writes a file.
#include <sys/stat.h>

#include <map>
#include <new>
#include <string>

#include "records/file_bytes.h"
#include "sheetfile.h"

namespace sheetfile::records {
namespace {

struct Stamp {
    long long size = -1;
    long long seconds = 0;
    long long nanoseconds = 0;
    bool operator==(const Stamp &o) const {
        return size == o.size && seconds == o.seconds && nanoseconds == o.nanoseconds;
    }
};

bool stampOf(const char *path, Stamp &out) {
#if defined(_WIN32)
    struct _stat64 st;
    if (_stat64(path, &st) != 0) return false;
    out = {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtime), 0};
#else
    struct stat st;
    if (stat(path, &st) != 0) return false;
    out = {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
           static_cast<long long>(st.st_mtim.tv_nsec)};
#endif
    return true;
}

struct Kept {
    Stamp stamp;
    std::shared_ptr<const Bytes> bytes;
};

std::map<std::string, Kept> &kept() {
    static std::map<std::string, Kept> files;
    return files;
}

}  // namespace

std::shared_ptr<const Bytes> fileBytes(const char *path, std::string &error) {
    if (!Open_for_atat) return readFileFresh(path, error);
    Stamp before;
    if (!stampOf(path, before)) return readFileFresh(path, error);  // it says why
    try {
        auto found = kept().find(path);
        if (found != kept().end() && found->second.stamp == before) return found->second.bytes;
        std::shared_ptr<const Bytes> bytes = readFileFresh(path, error);
        Stamp after;
        // A file that changed while it was read is not kept.
        if (bytes && stampOf(path, after) && after == before) kept()[path] = {before, bytes};
        return bytes;
    } catch (const std::bad_alloc &) {
        // Keeping is an optimisation: without memory for it, read afresh.
        return readFileFresh(path, error);
    }
}

void releaseFileBytes() { kept().clear(); }

}  // namespace sheetfile::records
