#include "wk1/whole_file.h"

#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace sheetfile::wk1conv {
namespace {

bool flushToDisk(std::FILE *f) {
    if (std::fflush(f) != 0) return false;
#if defined(_WIN32)
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

bool renameOver(const std::string &from, const char *to) {
#if defined(_WIN32)
    return MoveFileExA(from.c_str(), to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from.c_str(), to) == 0;
#endif
}

// A name beside `path` that no file has yet.
std::string freeNameBeside(const char *path) {
    for (int n = 0;; ++n) {
        std::string name = std::string(path) + "." + std::to_string(n) + ".part";
        std::FILE *probe = std::fopen(name.c_str(), "rb");
        if (!probe) return name;
        std::fclose(probe);
    }
}

}  // namespace

bool readWholeFile(const char *path, std::vector<unsigned char> &out) {
    out.clear();
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return false;
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool replaceFile(const char *path, const std::vector<unsigned char> &bytes) {
    const std::string temp = freeNameBeside(path);
    std::FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = flushToDisk(f) && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok && renameOver(temp, path)) return true;
    std::remove(temp.c_str());
    return false;
}

}  // namespace sheetfile::wk1conv
