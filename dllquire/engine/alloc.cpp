#include "alloc.h"

#include <cstdlib>
#include <cstring>

namespace {

long gRequested = 0;      // allocations asked for since the hook was set
long gFailAt = 0;         // 0 = never fail
bool gPersistent = false;
long gLive = 0;

bool shouldFail() {
    ++gRequested;
    if (gFailAt <= 0) return false;
    return gPersistent ? gRequested >= gFailAt : gRequested == gFailAt;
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

void quireAllocFailAt(long n, int persistent) {
    gRequested = 0;
    gFailAt = n;
    gPersistent = persistent != 0;
}

long quireAllocCount() { return gRequested; }
long quireAllocLive() { return gLive; }
