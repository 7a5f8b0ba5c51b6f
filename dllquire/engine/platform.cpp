#include "platform.h"

#include <cctype>
#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

void platformBeep() {
#if defined(_WIN32)
    MessageBeep(0xFFFFFFFF);
#else
    // Without a window system the beep is the terminal bell, when there is a
    // terminal to ring.
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
#endif
}

int platformStrCaseCmp(const char *a, const char *b) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *q = reinterpret_cast<const unsigned char *>(b);
    for (;; ++p, ++q) {
        int x = std::tolower(*p), y = std::tolower(*q);
        if (x != y || x == 0) return x - y;
    }
}

bool platformFileExists(const char *path) {
    std::FILE *f = std::fopen(path, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}
