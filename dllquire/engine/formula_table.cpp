// The formula table: every distinct bytecode of the worksheet stored once,
// shared by reference count. Entries never move, so a cell's formIndex stays
// valid while the cell holds the formula.
#include "formula_table.h"

#include <cstring>

#include "alloc.h"
#include "engine_internals.h"
#include "recalc/readers.h"

#if defined(_MSC_VER)
#include <intrin.h>
#endif

struct FormulaTableIndex {
    uint32_t *hashes;   // per slot: hash of its bytecode while in use
    int16_t *buckets;   // open addressing with linear probing; -1 = empty
    uint32_t bucketMask;
    int capacity;       // entries allocated in formTab and hashes
    // Bit i of freeWords: slot i is free. Bit w of freeSummary: freeWords[w]
    // has a bit set. Together they give the highest free slot in two steps.
    uint64_t freeWords[(kFormulaTableLimit + 63) / 64];
    uint64_t freeSummary[8];
};

namespace {

uint16_t codeLength(const char *code) {
    return uint16_t((unsigned char)code[0] | ((unsigned char)code[1] << 8));
}

// Eight bytes per multiply: a byte at a time made every entry wait on a
// chain of one multiply per byte. The final mix brings the high bits, where
// the multiplies gather the input, down to the low bits that pick a bucket.
uint32_t hashBytes(const char *bytes, size_t len) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    uint64_t h = 0x243F6A8885A308D3ull ^ len;
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * kMultiplier;
    }
    uint64_t tail = 0;
    for (size_t k = 0; i + k < len; ++k) tail |= uint64_t((unsigned char)bytes[i + k]) << (8 * k);
    h = (h ^ tail) * kMultiplier;
    h ^= h >> 29;
    h *= kMultiplier;
    return uint32_t(h ^ (h >> 32));
}

int highestBit(uint64_t word) {
#if defined(_MSC_VER)
    unsigned long i;
    _BitScanReverse64(&i, word);
    return int(i);
#else
    return 63 - __builtin_clzll(word);
#endif
}

void setFree(FormulaTableIndex *ix, int slot, bool free) {
    uint64_t &word = ix->freeWords[slot / 64];
    if (free)
        word |= uint64_t(1) << (slot % 64);
    else
        word &= ~(uint64_t(1) << (slot % 64));
    uint64_t &summary = ix->freeSummary[(slot / 64) / 64];
    uint64_t bit = uint64_t(1) << ((slot / 64) % 64);
    summary = word ? (summary | bit) : (summary & ~bit);
}

int highestFree(const FormulaTableIndex *ix) {
    for (int s = 7; s >= 0; --s) {
        if (!ix->freeSummary[s]) continue;
        int w = s * 64 + highestBit(ix->freeSummary[s]);
        return w * 64 + highestBit(ix->freeWords[w]);
    }
    return -1;
}

void bucketInsert(FormulaTableIndex *ix, int slot) {
    uint32_t b = ix->hashes[slot] & ix->bucketMask;
    while (ix->buckets[b] >= 0) b = (b + 1) & ix->bucketMask;
    ix->buckets[b] = int16_t(slot);
}

// Removal with backward shift keeps every probe chain unbroken.
void bucketRemove(FormulaTableIndex *ix, int slot) {
    uint32_t mask = ix->bucketMask;
    uint32_t b = ix->hashes[slot] & mask;
    while (ix->buckets[b] != slot) b = (b + 1) & mask;
    uint32_t hole = b;
    for (uint32_t next = (hole + 1) & mask; ix->buckets[next] >= 0; next = (next + 1) & mask) {
        uint32_t home = ix->hashes[ix->buckets[next]] & mask;
        bool movable = (hole <= next) ? (home <= hole || home > next) : (home <= hole && home > next);
        if (movable) {
            ix->buckets[hole] = ix->buckets[next];
            hole = next;
        }
    }
    ix->buckets[hole] = -1;
}

uint32_t bucketCountFor(int slots) {
    uint32_t n = 128;
    while (n < uint32_t(slots) * 2) n *= 2;
    return n;
}

// Reallocates the entry array, the hashes and (when their count changes)
// the buckets for at least `needed` entries; false when memory ran out, with
// nothing changed.
bool growFormulaArrays(CQuire &q, int needed) {
    FormulaTableIndex *&formIndex = EngineInternals::formulaIndex(q);
    const bool firstTime = (formIndex == nullptr);
    int capacity = firstTime ? kFormulaTableStep : formIndex->capacity * 2;
    if (capacity < needed) capacity = needed;
    if (capacity > kFormulaTableLimit) capacity = kFormulaTableLimit;
    const uint32_t oldBuckets = firstTime ? 0 : formIndex->bucketMask + 1;
    const uint32_t newBuckets = bucketCountFor(capacity);

    auto *entries = static_cast<FormEntry *>(quireAllocZeroed(sizeof(FormEntry) * capacity));
    auto *ix = firstTime ? static_cast<FormulaTableIndex *>(
                               quireAllocZeroed(sizeof(FormulaTableIndex)))
                         : formIndex;
    auto *hashes = static_cast<uint32_t *>(quireAlloc(sizeof(uint32_t) * capacity));
    int16_t *buckets = nullptr;
    if (newBuckets != oldBuckets)
        buckets = static_cast<int16_t *>(quireAlloc(sizeof(int16_t) * newBuckets));
    if (!entries || !ix || !hashes || (newBuckets != oldBuckets && !buckets)) {
        quireFree(entries);
        quireFree(hashes);
        quireFree(buckets);
        if (firstTime) quireFree(ix);
        return false;
    }

    const int used = q.formTabSize;
    if (used) std::memcpy(entries, q.formTab, sizeof(FormEntry) * used);
    if (used) std::memcpy(hashes, ix->hashes, sizeof(uint32_t) * used);
    quireFree(q.formTab);
    quireFree(ix->hashes);
    q.formTab = entries;
    ix->hashes = hashes;
    ix->capacity = capacity;
    formIndex = ix;
    if (buckets) {
        quireFree(ix->buckets);
        ix->buckets = buckets;
        ix->bucketMask = newBuckets - 1;
        std::memset(buckets, 0xFF, sizeof(int16_t) * newBuckets);
        for (int slot = 0; slot < used; ++slot)
            if (q.formTab[slot].refCount) bucketInsert(ix, slot);
    }
    return true;
}

}  // namespace

void formulaIndexFree(FormulaTableIndex *index) {
    if (!index) return;
    quireFree(index->hashes);
    quireFree(index->buckets);
    quireFree(index);
}

// Grows the table by 64 free entries; the index grows with it. The arrays
// underneath grow in doubling steps, so that n formulas cost O(n) copying
// while formTabSize still steps by 64. On failure the table and its index
// are unchanged.
short CQuire::sslib_alloc_form_tab() {
    const int oldSize = formTabSize;
    const int newSize = oldSize + kFormulaTableStep;
    if (newSize > kFormulaTableLimit) {
        ssEPrintf("formula table full at %d entries", oldSize);
        return -1;
    }
    if (!formIndex_ || newSize > formIndex_->capacity) {
        if (!growFormulaArrays(*this, newSize)) {
            sslib_mem_err("sslib_alloc_form_tab");
            return -1;
        }
    }
    std::memset(&formTab[oldSize], 0, sizeof(FormEntry) * kFormulaTableStep);
    for (int slot = oldSize; slot < newSize; ++slot) setFree(formIndex_, slot, true);
    formTabSize = short(newSize);
    return 0;
}

// Finds or stores bytecode. Identical bytecode already in the table gains a
// reference; new bytecode goes to the highest free slot, or to a new slot
// when none is free. An entry whose reference count is at its 16-bit limit
// is not shared further: the bytecode is stored again.
short CQuire::ssAddToFormTbl(const char *code) {
    if (!code || !formIndex_) return -1;
    FormulaTableIndex *ix = formIndex_;
    // An entry's length, prefix included, must fit its 16-bit field.
    if (codeLength(code) > 0xFFFF - 2) return -1;
    const uint16_t len = uint16_t(codeLength(code) + 2);
    const uint32_t hash = hashBytes(code, len);

    for (uint32_t b = hash & ix->bucketMask; ix->buckets[b] >= 0; b = (b + 1) & ix->bucketMask) {
        FormEntry &e = formTab[ix->buckets[b]];
        if (ix->hashes[ix->buckets[b]] == hash && e.length == len &&
            std::memcmp(e.code, code, len) == 0 && e.refCount < 0xFFFF) {
            ++e.refCount;
            return ix->buckets[b];
        }
    }

    int slot = highestFree(ix);
    if (slot < 0) {
        slot = formTabSize;
        if (sslib_alloc_form_tab() != 0) return -1;
    }
    FormEntry &e = formTab[slot];
    char *copy = static_cast<char *>(quireAlloc(len));
    if (!copy) {
        sslib_mem_err("ssAddToFormTbl");
        return -1;
    }
    std::memcpy(copy, code, len);
    quireFree(e.code);
    e.code = copy;
    e.refCount = 1;
    e.length = len;
    ix->hashes[slot] = hash;
    bucketInsert(ix, slot);
    setFree(ix, slot, false);
    return short(slot);
}

// Drops one cell's reference; the last one frees the bytecode and the slot.
void releaseFormulaRef(CQuire &q, short index) {
    forgetReaders(q);  // the cell no longer reads what this formula reads
    if (!q.formTab || index < 0 || index >= q.formTabSize) return;
    FormEntry &e = q.formTab[index];
    if (e.refCount == 0) return;
    if (--e.refCount != 0) return;
    FormulaTableIndex *ix = EngineInternals::formulaIndex(q);
    bucketRemove(ix, index);
    setFree(ix, index, true);
    quireFree(e.code);
    e.code = nullptr;
}
