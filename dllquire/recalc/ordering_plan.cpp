/*
 * Turns the references of each listed formula into calc-table entry numbers, stored in one flat
 * array. A first pass over the list fetches every formula's bytecode and enters its cell in an
 * address hash. The second pass walks the bytecode and must wait for that hash to be complete,
 * because a formula may refer to a cell further down the list. Resolved entries are appended to
 * the shared node array, where first and count mark out each formula's slice. If an allocation
 * fails, the partial plan is discarded and the caller gets null.
 */
#include "ordering_plan.h"

#include <cstring>

#include "engine/alloc.h"
#include "engine/cell_lookup.h"
#include "hidden_reads.h"
#include "references.h"

namespace {

// Formula cells by address: the entry each one names.
struct CellEntries {
    uint32_t mask;
    int32_t *keys;  // col * 8192 + row, -1 = empty
    int16_t *entries;

    // Unsigned arithmetic lets the product wrap instead of overflowing. With 64 slots, key 3 lands
    // in slot 19.
    static uint32_t slot(int32_t key, uint32_t mask) { return (uint32_t(key) * 2654435761u) & mask; }
    void insert(int32_t key, int16_t entry) {
        // Linear probing ends at the same key, whose entry is then overwritten, or at an empty
        // slot. The table is kept at most half full so that an empty slot is there to be met.
        uint32_t s = slot(key, mask);
        while (keys[s] >= 0 && keys[s] != key) s = (s + 1) & mask;
        keys[s] = key;
        entries[s] = entry;
    }
    // Returns 0 for an address that was not entered. Entry 0 is the list head, so it can't be
    // mistaken for a formula's entry.
    int16_t find(int32_t key) const {
        for (uint32_t s = slot(key, mask); keys[s] >= 0; s = (s + 1) & mask)
            if (keys[s] == key) return entries[s];
        return 0;
    }
};

struct Resolver {
    OrderingPlan *plan;
    const CellEntries *cells;
    const spreadsheet *sheet;
    int32_t capacity;
    uint8_t kind;
    bool outOfMemory;
};

// On failure the old array stays in the plan, still owned by it, so freeOrderingPlan can release
// it.
bool grow(OrderingPlan *plan, int32_t &capacity) {
    int32_t grown = capacity * 2;
    auto *nodes = static_cast<int16_t *>(quireAlloc(sizeof(int16_t) * grown));
    if (!nodes) return false;
    std::memcpy(nodes, plan->nodes, sizeof(int16_t) * plan->nodeCount);
    quireFree(plan->nodes);
    plan->nodes = nodes;
    capacity = grown;
    return true;
}

// Returns false only when memory runs out. A range adds no node and leaves just its bit in kind.
bool resolveReference(const Reference &ref, void *user) {
    auto *r = static_cast<Resolver *>(user);
    r->kind |= OrderingPlan::kHasReferences;
    if (ref.isRange) {
        r->kind |= OrderingPlan::kHasRanges;
        return true;
    }
    if (r->plan->nodeCount == r->capacity && !grow(r->plan, r->capacity)) {
        r->outOfMemory = true;
        return false;
    }
    // The address is checked first because keys are unique only inside the sheet: column 0, row
    // 8192 would share key 8192 with column 1, row 0.
    int16_t node = validCellAddress(ref.col1, ref.row1) ? r->cells->find(ref.col1 * 8192 + ref.row1) : 0;
    // A formula cell outside the list (its entry dropped as unwalkable) still
    // names an entry, perhaps one another cell has taken since; ordering
    // follows what the cell gives, as it does without the plan.
    if (!node) node = storedRecalcIndex(r->sheet, ref.col1, ref.row1);
    r->plan->nodes[r->plan->nodeCount++] = node;
    return true;
}

}  // namespace

void freeOrderingPlan(OrderingPlan *plan) {
    if (!plan) return;
    quireFree(plan->code);
    quireFree(plan->first);
    quireFree(plan->count);
    quireFree(plan->kind);
    quireFree(plan->nodes);
    quireFree(plan);
}

OrderingPlan *buildOrderingPlan(CQuire &q, const HiddenReadLog &hidden) {
    const int entries = q.Recalc->CTblEntrys;
    // The slot count stays a power of two so that slots - 1 works as a mask; 100 entries give 256
    // slots.
    uint32_t slots = 64;
    while (slots < uint32_t(entries) * 2) slots *= 2;
    auto *plan = static_cast<OrderingPlan *>(quireAllocZeroed(sizeof(OrderingPlan)));
    CellEntries cells{slots - 1, static_cast<int32_t *>(quireAlloc(sizeof(int32_t) * slots)),
                      static_cast<int16_t *>(quireAlloc(sizeof(int16_t) * slots))};
    int32_t capacity = entries * 4 + 16;
    bool ok = plan && cells.keys && cells.entries;
    if (ok) {
        plan->code = static_cast<const char **>(quireAllocZeroed(sizeof(char *) * entries));
        plan->first = static_cast<int32_t *>(quireAllocZeroed(sizeof(int32_t) * entries));
        plan->count = static_cast<int32_t *>(quireAllocZeroed(sizeof(int32_t) * entries));
        plan->kind = static_cast<uint8_t *>(quireAllocZeroed(entries));
        plan->nodes = static_cast<int16_t *>(quireAlloc(sizeof(int16_t) * capacity));
        ok = plan->code && plan->first && plan->count && plan->kind && plan->nodes;
    }
    if (ok) {
        std::memset(cells.keys, 0xFF, sizeof(int32_t) * slots);
        const CalcEntry *t = q.Recalc->CalcTable;
        for (short e = t[0].next; e != 0; e = t[e].next) {
            plan->code[e] = storedFormula(q.sheet, q.formTab, q.formTabSize, t[e].col, t[e].row);
            // The index stored in the cell is entered rather than e, so the hash answers as a
            // look-up in the store would.
            if (short own = storedRecalcIndex(q.sheet, t[e].col, t[e].row)) {
                plan->kind[e] |= OrderingPlan::kOwnFormula;
                cells.insert(t[e].col * 8192 + t[e].row, own);
            }
        }
        for (short e = t[0].next; e != 0 && ok; e = t[e].next) {
            Resolver r{plan, &cells, q.sheet, capacity, 0, false};
            plan->first[e] = plan->nodeCount;
            int bad;
            bool walked = plan->code[e] &&
                          walkFormulaReads(hidden, e, plan->code[e], t[e].col, t[e].row,
                                           q.argCount, resolveReference, &r, &bad);
            ok = !r.outOfMemory;
            capacity = r.capacity;
            // References met before a failed walk stay counted; the missing kWalkable bit shows
            // that the slice may be incomplete.
            plan->count[e] = plan->nodeCount - plan->first[e];
            plan->kind[e] |= r.kind | (walked ? OrderingPlan::kWalkable : 0);
        }
    }
    quireFree(cells.keys);
    quireFree(cells.entries);
    if (!ok) {
        freeOrderingPlan(plan);
        return nullptr;
    }
    return plan;
}
