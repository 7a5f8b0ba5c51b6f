// The one allocator of the engine. Every heap block the engine owns comes
// from here and goes back here, so that tests can make any allocation fail
// and check that nothing leaks.
#ifndef QUIRE_ALLOC_H
#define QUIRE_ALLOC_H

#include <stddef.h>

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
// do not count as live.
void *quirePoolTake(size_t bytes);
void quirePoolGive(void *block, size_t bytes);

// Test hooks. quireAllocFailAt(n, persistent) makes the n-th allocation from
// now fail (n = 1 is the next one), and with `persistent` every allocation
// after it as well; n <= 0 turns failures off. quireAllocCount counts the
// allocations asked for since the last quireAllocFailAt; quireAllocLive is
// the number of blocks handed out and not yet freed.
QUIRE_API void quireAllocFailAt(long n, int persistent);
QUIRE_API long quireAllocCount();
QUIRE_API long quireAllocLive();

#endif
