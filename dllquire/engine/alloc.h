// The one allocator of the engine. Every heap block the engine owns comes
// from here and goes back here, so that tests can make any allocation fail
// and check that nothing leaks.
#ifndef QUIRE_ALLOC_H
#define QUIRE_ALLOC_H

#include <stddef.h>

#include <atomic>

#include "CQuire.h"

// Exported, so that a block the engine frees can come from a test or host.
QUIRE_API void *quireAlloc(size_t bytes);        // null when memory ran out
QUIRE_API void *quireAllocZeroed(size_t bytes);  // zero-filled, or null
QUIRE_API void quireFree(void *block);           // null is ignored
QUIRE_API char *quireStrdup(const char *text);   // heap copy, or null

// Scratch blocks of a fixed size that the hot paths take and give back many
// times a second (the evaluation stack, result texts). A taken block comes
// from a small per-thread pool when one is parked there, else from the heap;
// either way the take counts as an allocation for the failure hook, so an
// injected failure behaves exactly like running out of memory. Parked blocks
// do not count as live. Inline (below), as every formula evaluation takes
// and gives a few.
inline void *quirePoolTake(size_t bytes);
inline void quirePoolGive(void *block, size_t bytes);

// Test hooks. quireAllocFailAt(n, persistent) makes the n-th allocation from
// now fail (n = 1 is the next one), and with `persistent` every allocation
// after it as well; n <= 0 turns failures off. quireAllocCount counts the
// allocations asked for since the last quireAllocFailAt; quireAllocLive is
// the number of blocks handed out and not yet freed.
QUIRE_API void quireAllocFailAt(long n, int persistent);
QUIRE_API long quireAllocCount();
QUIRE_API long quireAllocLive();


// ---- the counters and the pool, for the inline functions above ----------

namespace alloc_detail {

// The counters serve the tests' failure hook and leak checks. They are
// atomic so that engines on several threads never tear them, but updated
// with a plain load and store rather than a locked add: the hot paths take
// and give scratch blocks for every evaluation, and the counts need only be
// exact while one thread allocates.
extern std::atomic<long> gRequested;  // allocations asked for since the hook was set
extern long gFailAt;                  // 0 = never fail
extern bool gPersistent;
extern std::atomic<long> gLive;

inline void bump(std::atomic<long> &counter, long by) {
    counter.store(counter.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

bool failAfterCount();  // the hook's verdict on the allocation just counted

// Counts an allocation; true when the failure hook makes this one fail.
inline bool shouldFail() {
    bump(gRequested, 1);
    return gFailAt > 0 && failAfterCount();
}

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
extern thread_local ScratchPool tPool __attribute__((tls_model("initial-exec")));
#else
extern thread_local ScratchPool tPool;
#endif

void registerPoolCleanup();

inline int classOf(size_t bytes) {
    for (int c = 0; c < kClasses; ++c)
        if (kClassSizes[c] == bytes) return c;
    return -1;
}

}  // namespace alloc_detail

inline void *quirePoolTake(size_t bytes) {
    using namespace alloc_detail;
    const int c = classOf(bytes);
    if (c < 0 || tPool.count[c] == 0) return quireAlloc(bytes);
    if (shouldFail()) return nullptr;
    bump(gLive, 1);
    return tPool.parked[c][--tPool.count[c]];
}

inline void quirePoolGive(void *block, size_t bytes) {
    using namespace alloc_detail;
    if (!block) return;
    const int c = classOf(bytes);
    if (c < 0 || tPool.count[c] == kDepth) {
        quireFree(block);
        return;
    }
    if (!tPool.cleanupRegistered) registerPoolCleanup();
    bump(gLive, -1);
    tPool.parked[c][tPool.count[c]++] = block;
}

#endif
