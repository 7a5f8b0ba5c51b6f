// The version text kept in the worksheet-file library's header, and the
// engine object's own copy of it.
#include <cstring>

#include "CQuire.h"
#include "labels.h"
#include "sheetfile.h"

namespace {

// The text at the version offset runs to the end of the header at most.
constexpr size_t kHeaderVersionSize = QSF_HEADER_SIZE - QSF_HEADER_VERSION_OFFSET;

}  // namespace

// `out` holds at least 28 bytes: the header keeps up to 27 characters.
void CQuire::sslib_get_global_QSF_version(char *out) {
    char header[QSF_HEADER_SIZE] = {};
    out[0] = '\0';
    if (!GetQsfHeader(header)) return;
    SetQsfHeader(header);
    copyBounded(out, header + QSF_HEADER_VERSION_OFFSET, kHeaderVersionSize);
}

void CQuire::sslib_set_version(const char *text) {
    char header[QSF_HEADER_SIZE] = {};
    if (GetQsfHeader(header)) {
        char *slot = header + QSF_HEADER_VERSION_OFFSET;
        std::memset(slot, 0, kHeaderVersionSize);
        copyBounded(slot, text, kHeaderVersionSize);
        SetQsfHeader(header);
    }
    copyBounded(version, text, sizeof version);
}
