// The error sink, the debug report, the beep and the out-of-memory alert.
#include "diagnostics.h"

#include <cstdarg>
#include <cstdio>

#include "platform.h"
#include "sheetfile.h"

const char kOutOfMemoryText[] =
    "ERROR: Out of Memory !\n\nPlease save all your work then terminate the program and "
    "restart the computer.";

namespace {

QuireTextObserver gErrorObserver = nullptr;
void *gErrorUser = nullptr;
QuireTextObserver gMemErrObserver = nullptr;
void *gMemErrUser = nullptr;

}  // namespace

void quireSetErrorObserver(QuireTextObserver observer, void *user) {
    gErrorObserver = observer;
    gErrorUser = user;
}

void quireSetMemErrObserver(QuireTextObserver observer, void *user) {
    gMemErrObserver = observer;
    gMemErrUser = user;
}

// Internal errors are formatted and then dropped: the engine shows them
// nowhere. An observer, when one is set, sees them.
void CQuire::ssEPrintf(const char *format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (gErrorObserver) gErrorObserver(message, gErrorUser);
}

void CQuire::ssDebug(const char *format, ...) {
    char message[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::FILE *report = std::fopen("ss_debug.rpt", "a");
    if (!report) return;
    std::fprintf(report, "%s\n", message);
    std::fclose(report);
}

void CQuire::sslib_beep() { platformBeep(); }

long gMemErrCount = 0;

long quireMemErrCount() { return gMemErrCount; }

void CQuire::sslib_mem_err(const char *routine) {
    ++gMemErrCount;
    if (gMemErrObserver) gMemErrObserver(routine, gMemErrUser);
    sslib_beep();
    wkswin_printf("%s", kOutOfMemoryText);
}
