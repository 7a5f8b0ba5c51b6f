// The current native file header: one process-wide block, absent until a
// file or a caller supplies one.
#include <cstring>

#include "sheetfile.h"

namespace {

char gHeader[QSF_HEADER_SIZE];
bool gHaveHeader = false;

bool allZero(const char *buffer) {
    for (int i = 0; i < QSF_HEADER_SIZE; ++i)
        if (buffer[i] != 0) return false;
    return true;
}

}  // namespace

extern "C" char *get_qsf_header(void) { return gHaveHeader ? gHeader : nullptr; }

extern "C" short GetQsfHeader(char *buffer) {
    if (!gHaveHeader || !buffer) return 0;
    std::memcpy(buffer, gHeader, QSF_HEADER_SIZE);
    return 1;
}

extern "C" void SetQsfHeader(const char *buffer) {
    if (!buffer || allZero(buffer)) {
        std::memset(gHeader, 0, sizeof gHeader);
        gHaveHeader = false;
        return;
    }
    std::memcpy(gHeader, buffer, QSF_HEADER_SIZE);
    gHaveHeader = true;
}
