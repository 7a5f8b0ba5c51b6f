// The files read for linked cells, kept between the reads of one
// recalculation. A reference to another worksheet reads that worksheet's file
// at every evaluation; with a thousand references into one saved worksheet
// that would be a thousand reads of the same bytes. Here the first read is
// kept, and every later read checks that the file on disk is still the one
// kept (size, modification and change time, identity) before using it, so
// what a reader sees is what a fresh read would give. Everything is dropped
// when a recalculation starts and when it ends (cleanup_file_list), and
// whenever the library writes a file.
// A kept file also gets an index of its cell records, so that a reference
// reads its cell's few records instead of scanning the file.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <vector>
#include <new>
#include <string>

#include "records/file_bytes.h"
#include "sheetfile.h"

namespace sheetfile::records {
namespace {

// What tells one version of a file from the next. Size and modification
// time alone miss a file replaced within the clock's resolution (FAT keeps
// two seconds, some network file systems one) or given its old time back:
// the file's identity (device and inode) and its change time, which no
// program can set, are compared as well where the platform has them.
struct Stamp {
    long long size = -1;
    long long seconds = 0, nanoseconds = 0;              // modified
    long long changeSeconds = 0, changeNanoseconds = 0;  // status changed (created, on Windows)
    unsigned long long device = 0, inode = 0;
    bool operator==(const Stamp &o) const {
        return size == o.size && seconds == o.seconds && nanoseconds == o.nanoseconds &&
               changeSeconds == o.changeSeconds && changeNanoseconds == o.changeNanoseconds &&
               device == o.device && inode == o.inode;
    }
};

bool stampOf(const char *path, Stamp &out) {
#if defined(_WIN32)
    struct _stat64 st;
    if (_stat64(path, &st) != 0) return false;
    out = Stamp{};
    out.size = static_cast<long long>(st.st_size);
    out.seconds = static_cast<long long>(st.st_mtime);
    out.changeSeconds = static_cast<long long>(st.st_ctime);
#else
    struct stat st;
    if (stat(path, &st) != 0) return false;
    out.size = static_cast<long long>(st.st_size);
#if defined(__APPLE__)
    out.seconds = st.st_mtimespec.tv_sec;
    out.nanoseconds = st.st_mtimespec.tv_nsec;
    out.changeSeconds = st.st_ctimespec.tv_sec;
    out.changeNanoseconds = st.st_ctimespec.tv_nsec;
#else
    out.seconds = static_cast<long long>(st.st_mtim.tv_sec);
    out.nanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    out.changeSeconds = static_cast<long long>(st.st_ctim.tv_sec);
    out.changeNanoseconds = static_cast<long long>(st.st_ctim.tv_nsec);
#endif
    out.device = static_cast<unsigned long long>(st.st_dev);
    out.inode = static_cast<unsigned long long>(st.st_ino);
#endif
    return true;
}

// Every cell record of the file as (cell key << 32 | offset), sorted: the
// records of one cell lie together, in file order.
using CellIndex = std::vector<uint64_t>;

std::shared_ptr<CellIndex> buildIndex(const Bytes &bytes) {
    auto index = std::make_shared<CellIndex>();
    forEachCellRecord(bytes, [&](uint32_t key, uint32_t at) { index->push_back(uint64_t(key) << 32 | at); });
    // Files are written row by row, so the keys mostly come in order already.
    if (!std::is_sorted(index->begin(), index->end())) std::sort(index->begin(), index->end());
    return index;
}

struct Kept {
    Stamp stamp;
    std::shared_ptr<const Bytes> bytes;
    std::shared_ptr<CellIndex> index;  // built at the first request for a cell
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
        if (bytes && stampOf(path, after) && after == before) kept()[path] = {before, bytes, nullptr};
        return bytes;
    } catch (const std::bad_alloc &) {
        // Keeping is an optimisation: without memory for it, read afresh.
        return readFileFresh(path, error);
    }
}

std::shared_ptr<const std::vector<uint32_t>> keptCellRecords(const std::shared_ptr<const Bytes> &bytes,
                                                             int col, int row) {
    for (auto &[path, k] : kept()) {
        if (k.bytes != bytes) continue;
        try {
            if (!k.index) k.index = buildIndex(*bytes);
            const uint64_t key = uint64_t(cellKey(col, row)) << 32;
            auto first = std::lower_bound(k.index->begin(), k.index->end(), key);
            auto offsets = std::make_shared<std::vector<uint32_t>>();
            for (auto it = first; it != k.index->end() && (*it >> 32) == (key >> 32); ++it)
                offsets->push_back(uint32_t(*it));
            return offsets;
        } catch (const std::bad_alloc &) {
            return nullptr;  // the caller scans instead
        }
    }
    return nullptr;
}

void releaseFileBytes() { kept().clear(); }

}  // namespace sheetfile::records
