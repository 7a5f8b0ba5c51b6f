#include "alloc.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// The counters serve the tests' failure hook and leak checks. They are
// atomic so that engines on several threads never tear them, but updated
// with a plain load and store rather than a locked add: the hot paths take
// and give scratch blocks for every evaluation, and the counts need only be
// exact while one thread allocates.
std::atomic<long> gRequested{0};  // allocations asked for since the hook was set
long gFailAt = 0;                 // 0 = never fail
bool gPersistent = false;
std::atomic<long> gLive{0};

void bump(std::atomic<long> &counter, long by) {
    counter.store(counter.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

bool shouldFail() {
    bump(gRequested, 1);
    if (gFailAt <= 0) return false;
    long n = gRequested.load(std::memory_order_relaxed);
    return gPersistent ? n >= gFailAt : n == gFailAt;
}

}  // namespace

void *quireAlloc(size_t bytes) {
    if (shouldFail()) return nullptr;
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

// A few parked blocks per size class; sizes are the engine's fixed buffers.
// The pool itself is plain data, so that a thread reaches it without an
// initialisation check; a second object, made once per thread when the
// pool first parks a block, frees the parked blocks when the thread ends.
constexpr int kClasses = 3;
constexpr size_t kClassSizes[kClasses] = {256, 1024, 2048};
constexpr int kDepth = 8;

struct ScratchPool {
    void *parked[kClasses][kDepth];
    int count[kClasses];
    bool cleanupRegistered;
};

#if defined(__GNUC__) && !defined(_WIN32)
__attribute__((tls_model("initial-exec")))
#endif
thread_local ScratchPool tPool;

struct ScratchPoolCleanup {
    ~ScratchPoolCleanup() {
        for (int c = 0; c < kClasses; ++c) {
            for (int i = 0; i < tPool.count[c]; ++i) std::free(tPool.parked[c][i]);
            tPool.count[c] = 0;
        }
    }
};

void registerPoolCleanup() {
    thread_local ScratchPoolCleanup cleanup;
    (void)cleanup;
    tPool.cleanupRegistered = true;
}

int classOf(size_t bytes) {
    for (int c = 0; c < kClasses; ++c)
        if (kClassSizes[c] == bytes) return c;
    return -1;
}

}  // namespace

void *quirePoolTake(size_t bytes) {
    int c = classOf(bytes);
    if (c < 0 || tPool.count[c] == 0) return quireAlloc(bytes);
    if (shouldFail()) return nullptr;
    bump(gLive, 1);
    return tPool.parked[c][--tPool.count[c]];
}

void quirePoolGive(void *block, size_t bytes) {
    if (!block) return;
    int c = classOf(bytes);
    if (c < 0 || tPool.count[c] == kDepth) {
        quireFree(block);
        return;
    }
    if (!tPool.cleanupRegistered) registerPoolCleanup();
    bump(gLive, -1);
    tPool.parked[c][tPool.count[c]++] = block;
}

void quireAllocFailAt(long n, int persistent) {
    gRequested = 0;
    gFailAt = n;
    gPersistent = persistent != 0;
}

long quireAllocCount() { return gRequested; }
long quireAllocLive() { return gLive; }
