/*
 * Serves the engine's heap blocks from malloc and calloc. A request is first counted and put to
 * the failure hook, and gLive rises only once a block is obtained. Blocks parked in a thread's
 * pool are freed when that thread ends.
 */
#include "alloc.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace alloc_detail {

std::atomic<long> gRequested{0};
long gFailAt = 0;
bool gPersistent = false;
std::atomic<long> gLive{0};

#if defined(__GNUC__) && !defined(_WIN32)
__attribute__((tls_model("initial-exec")))
#endif
thread_local ScratchPool tPool;

// shouldFail has already counted this request, so n starts at 1: with gFailAt 3 the third request
// fails, and when persistent every later one too.
bool failAfterCount() {
    const long n = gRequested.load(std::memory_order_relaxed);
    return gPersistent ? n >= gFailAt : n == gFailAt;
}

}  // namespace alloc_detail

using namespace alloc_detail;

void *quireAlloc(size_t bytes) {
    if (shouldFail()) return nullptr;
    // malloc(0) may return null, which would read as exhausted memory.
    void *block = std::malloc(bytes ? bytes : 1);
    if (block) bump(gLive, 1);
    return block;
}

void *quireAllocZeroed(size_t bytes) {
    if (shouldFail()) return nullptr;
    void *block = std::calloc(1, bytes ? bytes : 1);
    if (block) bump(gLive, 1);
    return block;
}

void quireFree(void *block) {
    if (!block) return;
    bump(gLive, -1);
    std::free(block);
}

char *quireStrdup(const char *text) {
    size_t len = std::strlen(text) + 1;
    char *copy = static_cast<char *>(quireAlloc(len));
    if (copy) std::memcpy(copy, text, len);
    return copy;
}

namespace {

struct ScratchPoolCleanup {
    ~ScratchPoolCleanup() {
        for (int c = 0; c < kClasses; ++c) {
            // quirePoolGive already took these blocks off gLive, so quireFree would subtract them
            // twice.
            for (int i = 0; i < tPool.count[c]; ++i) std::free(tPool.parked[c][i]);
            tPool.count[c] = 0;
        }
    }
};

}  // namespace

namespace alloc_detail {

void registerPoolCleanup() {
    // Constructed on a thread's first call; its destructor runs at thread exit.
    thread_local ScratchPoolCleanup cleanup;
    (void)cleanup;
    tPool.cleanupRegistered = true;
}

}  // namespace alloc_detail

void quireAllocFailAt(long n, int persistent) {
    gRequested = 0;
    gFailAt = n;
    gPersistent = persistent != 0;
}

long quireAllocCount() { return gRequested; }
long quireAllocLive() { return gLive; }

