// User messages: formatted here, shown by a sink the host may replace.
#include <cstdarg>
#include <cstdio>

#include "sheetfile.h"

namespace {

void standardErrorSink(const char *message, void *) {
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
}

wkswin_sink gSink = standardErrorSink;
void *gSinkUser = nullptr;

}  // namespace

extern "C" void wkswin_set_sink(wkswin_sink sink, void *user) {
    // A null sink brings back the default, so gSink is never null and wkswin_printf calls it
    // unchecked.
    gSink = sink ? sink : standardErrorSink;
    gSinkUser = sink ? user : nullptr;
}

// Writes through both pointers unconditionally, so neither may be null.
extern "C" void wkswin_get_sink(wkswin_sink *sink, void **user) {
    *sink = gSink;
    *user = gSinkUser;
}

extern "C" void wkswin_printf(const char *format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters plus the terminator.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    gSink(message, gSinkUser);
}
