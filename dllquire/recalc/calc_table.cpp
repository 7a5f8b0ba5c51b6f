// The calc table: one entry per formula cell, linked into the order list
// that recalculation walks. Entry 0 heads the list; freed entries go on a
// free list and are reused first.
#include <cstring>

#include "CQuire.h"
#include "calc_table_index.h"
#include "engine/alloc.h"

void calcIndexFree(CalcTableIndex *index) { quireFree(index); }

CalcType *CQuire::sslib_alloc_recalc_header(CalcType *) {
    Recalc = static_cast<CalcType *>(quireAllocZeroed(sizeof(CalcType)));
    calcIndex_ = Recalc ? static_cast<CalcTableIndex *>(quireAllocZeroed(sizeof(CalcTableIndex)))
                        : nullptr;
    if (!Recalc || !calcIndex_) {
        sslib_mem_err("sslib_alloc_recalc_tab::Recalc");
        return nullptr;
    }
    Recalc->CalcTable = static_cast<CalcEntry *>(quireAllocZeroed(sizeof(CalcEntry)));
    if (!Recalc->CalcTable) {
        sslib_mem_err("sslib_alloc_recalc_tab::Recalc->CalcTable");
        return nullptr;
    }
    calcIndex_->capacity = 1;
    Recalc->CTblEntrys = 1;
    Recalc->CalcTable[0].next = 0;
    return Recalc;
}

// Adds one entry at the end of the array. The array itself grows in
// doubling steps, so that adding n entries copies O(n) entries in all.
short CQuire::sslib_alloc_recalc_tab() {
    const int used = Recalc->CTblEntrys;
    if (used >= kCalcTableLimit) {
        ssEPrintf("calc table full at %d entries", used);
        return -1;
    }
    if (used >= calcIndex_->capacity) {
        int grown = calcIndex_->capacity * 2;
        if (grown > kCalcTableLimit) grown = kCalcTableLimit;
        auto *entries = static_cast<CalcEntry *>(quireAllocZeroed(sizeof(CalcEntry) * grown));
        if (!entries) {
            sslib_mem_err("sslib_alloc_recalc_tab");
            return -1;
        }
        std::memcpy(entries, Recalc->CalcTable, sizeof(CalcEntry) * used);
        quireFree(Recalc->CalcTable);
        Recalc->CalcTable = entries;
        calcIndex_->capacity = grown;
    }
    Recalc->CalcTable[used] = CalcEntry{};
    Recalc->CTblEntrys = short(used + 1);
    return 0;
}

// After any add or remove the whole list must be ordered again.
void CQuire::resetOrderList() {
    CalcEntry *t = Recalc->CalcTable;
    int steps = 0;
    for (short i = t[0].next; i != 0 && steps < Recalc->CTblEntrys; i = t[i].next, ++steps) {
        t[i].flag = CALC_DIRTY;
        t[i].parent = 0;
    }
    Recalc->ToOrder = 1;
    Recalc->circular = 0;
}

short CQuire::ssAddToCalcTbl(short col, short row) {
    if (!Recalc) return 0;
    short index;
    if (Recalc->freeHead != 0) {
        index = Recalc->freeHead;
        Recalc->freeHead = Recalc->CalcTable[index].next;
    } else {
        if (sslib_alloc_recalc_tab() != 0) return 0;
        index = short(Recalc->CTblEntrys - 1);
    }
    CalcEntry *t = Recalc->CalcTable;
    t[index].col = static_cast<unsigned char>(col);
    t[index].row = row;
    t[index].next = t[0].next;
    t[0].next = index;
    resetOrderList();
    return index;
}

// Takes a formula cell out of the order list; returns what the cell's
// calcIndex must become (0 when removed, the hint when it names no entry of
// this cell).
short CQuire::ssDelInCalcTbl(short col, short row, short hint) {
    if (!Recalc) return hint;
    CalcEntry *t = Recalc->CalcTable;
    const int count = Recalc->CTblEntrys;
    if (hint < 0 || hint >= count) return hint;

    short prev = 0;
    short found = 0;
    int steps = 0;
    for (short i = t[0].next; i != 0 && steps < count; prev = i, i = t[i].next, ++steps) {
        bool match = hint ? (i == hint) : (t[i].col == (unsigned char)col && t[i].row == row);
        if (match) {
            found = i;
            break;
        }
    }
    if (!found) return hint;
    if (hint && (t[found].col != (unsigned char)col || t[found].row != row)) return hint;

    t[prev].next = t[found].next;
    t[found].next = Recalc->freeHead;
    Recalc->freeHead = found;
    t[found].flag = CALC_FREE;
    resetOrderList();
    return 0;
}
