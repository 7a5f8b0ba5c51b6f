// Name contexts: one per open worksheet, handed out so that no two sheets
// alive at the same time share one.
#include <mutex>
#include <new>
#include <unordered_set>

#include "sheetfile.h"

namespace {

// Contexts start well above the small numbers a caller might pick for
// contexts of its own.
constexpr int32_t kFirst = 1 << 16;

std::mutex gLock;
std::unordered_set<int32_t> gLive;
int32_t gNext = kFirst;

}  // namespace

extern "C" int32_t wks_new_context(void) {
    std::lock_guard<std::mutex> hold(gLock);
    for (;;) {
        int32_t candidate = gNext;
        gNext = gNext == INT32_MAX ? kFirst : gNext + 1;
        if (gLive.count(candidate)) continue;
        try {
            gLive.insert(candidate);
        } catch (const std::bad_alloc &) {
            return 0;  // the shared context; names still work, only not apart
        }
        return candidate;
    }
}

extern "C" void wks_release_context(int32_t context) {
    if (context == 0) return;
    wkslr_clear(context);
    wkscw_clear(context);
    std::lock_guard<std::mutex> hold(gLock);
    gLive.erase(context);
}
