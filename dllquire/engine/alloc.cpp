#include "alloc.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Counters are atomic so that engines used on different threads keep them
// exact; the failure hook itself is for single-threaded tests.
std::atomic<long> gRequested{0};  // allocations asked for since the hook was set
long gFailAt = 0;                 // 0 = never fail
bool gPersistent = false;
std::atomic<long> gLive{0};

bool shouldFail() {
    long n = ++gRequested;
    if (gFailAt <= 0) return false;
    return gPersistent ? n >= gFailAt : n == gFailAt;
}

}  // namespace

void *quireAlloc(size_t bytes) {
    if (shouldFail()) return nullptr;
    void *block = std::malloc(bytes ? bytes : 1);
    if (block) ++gLive;
    return block;
}

void *quireAllocZeroed(size_t bytes) {
    if (shouldFail()) return nullptr;
    void *block = std::calloc(1, bytes ? bytes : 1);
    if (block) ++gLive;
    return block;
}

void quireFree(void *block) {
    if (!block) return;
    --gLive;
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
struct ScratchPool {
    static constexpr int kClasses = 3;
    static constexpr size_t kSizes[kClasses] = {256, 1024, 2048};
    static constexpr int kDepth = 8;
    void *parked[kClasses][kDepth] = {};
    int count[kClasses] = {};

    static int classOf(size_t bytes) {
        for (int c = 0; c < kClasses; ++c)
            if (kSizes[c] == bytes) return c;
        return -1;
    }
    ~ScratchPool() {
        for (int c = 0; c < kClasses; ++c)
            for (int i = 0; i < count[c]; ++i) std::free(parked[c][i]);
    }
};

// Initial-exec keeps each access a plain offset from the thread pointer
// instead of a call per access; the pool is a few hundred bytes.
#if defined(__GNUC__) && !defined(_WIN32)
__attribute__((tls_model("initial-exec")))
#endif
thread_local ScratchPool tPool;

}  // namespace

void *quirePoolTake(size_t bytes) {
    int c = ScratchPool::classOf(bytes);
    if (c < 0 || tPool.count[c] == 0) return quireAlloc(bytes);
    if (shouldFail()) return nullptr;
    ++gLive;
    return tPool.parked[c][--tPool.count[c]];
}

void quirePoolGive(void *block, size_t bytes) {
    if (!block) return;
    int c = ScratchPool::classOf(bytes);
    if (c < 0 || tPool.count[c] == ScratchPool::kDepth) {
        quireFree(block);
        return;
    }
    --gLive;
    tPool.parked[c][tPool.count[c]++] = block;
}

void quireAllocFailAt(long n, int persistent) {
    gRequested = 0;
    gFailAt = n;
    gPersistent = persistent != 0;
}

long quireAllocCount() { return gRequested; }
long quireAllocLive() { return gLive; }
