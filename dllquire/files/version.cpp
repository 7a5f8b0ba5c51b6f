// The version text: kept in the library's current file header (saved with
// every file) and in the engine's own copy.
#include <cstring>

#include "CQuire.h"
#include "sheetfile.h"

namespace {

constexpr size_t kHeaderVersionSize = 28;  // 27 characters and the NUL
constexpr size_t kEngineVersionSize = sizeof(CQuire::version);

void copyBounded(char *to, const char *from, size_t size) {
    // Zero-padded like the header around it, so a saved header never
    // carries bytes of an older, longer text behind the terminator.
    const void *end = std::memchr(from, 0, size - 1);
    size_t n = end ? size_t(static_cast<const char *>(end) - from) : size - 1;
    std::memset(to, 0, size);
    std::memcpy(to, from, n);
}

}  // namespace

void CQuire::sslib_get_global_QSF_version(char *out) {
    if (!out) return;
    char header[QSF_HEADER_SIZE] = {};
    if (GetQsfHeader(header)) {
        SetQsfHeader(header);
        copyBounded(out, header + QSF_HEADER_VERSION_OFFSET, kHeaderVersionSize);
    } else {
        out[0] = '\0';
    }
}

void CQuire::sslib_set_version(const char *text) {
    if (!text) return;
    char header[QSF_HEADER_SIZE] = {};
    if (GetQsfHeader(header)) {
        copyBounded(header + QSF_HEADER_VERSION_OFFSET, text, kHeaderVersionSize);
        SetQsfHeader(header);
    }
    copyBounded(version, text, kEngineVersionSize);
}
