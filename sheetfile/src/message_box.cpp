// The message box a Windows host may choose for user messages.
#include <cstdio>

#include "sheetfile.h"

#if defined(_WIN32)
#include <windows.h>
#endif

extern "C" void wkswin_message_box_sink(const char *message, void *ownerWindow) {
#if defined(_WIN32)
    // Task-modal, so that the host's windows wait for the answer. Without a
    // desktop (a service, a test run) no box can open and the call answers 0
    // or -1: the message then goes to standard error rather than being lost.
    if (MessageBoxA(static_cast<HWND>(ownerWindow), message, nullptr,
                    MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL) > 0)
        return;
#else
    (void)ownerWindow;
#endif
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
}
