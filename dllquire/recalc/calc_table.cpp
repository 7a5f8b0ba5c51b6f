// The calc table: one entry per formula cell, linked into the order list
// that recalculation walks. Entry 0 heads the list; freed entries go on a
// free list and are reused first.
#include <cstdint>
#include <cstring>

#include "CQuire.h"
#include "calc_table_index.h"
#include "engine/alloc.h"
#include "readers.h"

void calcIndexFree(CalcTableIndex *index) {
    if (!index) return;
    readerIndexFree(index->readers);
    hiddenReadsFree(index->hidden);
    quireFree(index->aux);
    quireFree(index);
}

// ---- list edits -------------------------------------------------------------

// After any add or remove the whole list must be ordered again: every listed
// entry needs recalculation and has no parent. When nothing touched flags or
// parents since the last reset, only the entry just added needs it.
void resetOrderList(CalcType &calc, CalcTableIndex &ix, short added) {
    CalcEntry *t = calc.CalcTable;
    if (ix.clean) {
        if (added) {
            t[added].flag = CALC_DIRTY;
            t[added].parent = 0;
        }
    } else {
        int steps = 0;
        for (short i = t[0].next; i != 0 && steps < calc.CTblEntrys; i = t[i].next, ++steps) {
            t[i].flag = CALC_DIRTY;
            t[i].parent = 0;
        }
        ix.clean = true;
    }
    ix.forwardKnown = true;
    ix.parentsForward = true;
    ix.dirtyUnknown = true;  // every listed entry is marked
    ix.allOrdered = false;
    calc.ToOrder = 1;
    calc.circular = 0;
}

// The entry before `index` in the order list (which must hold it).
short listPredecessor(const CalcType &calc, CalcTableIndex &ix, short index) {
    if (!ix.predValid) {
        const CalcEntry *t = calc.CalcTable;
        int steps = 0;
        for (short p = 0, i = t[0].next; i != 0 && steps < calc.CTblEntrys;
             p = i, i = t[i].next, ++steps)
            ix.aux[i].pred = p;
        ix.predValid = true;
    }
    return ix.aux[index].pred;
}

void unlinkEntry(CalcType &calc, CalcTableIndex &ix, short index) {
    CalcEntry *t = calc.CalcTable;
    short before = listPredecessor(calc, ix, index);
    t[before].next = t[index].next;
    if (t[index].next) ix.aux[t[index].next].pred = before;
    ix.aux[index].inList = 0;
}

// ---- the calc table ---------------------------------------------------------

CalcType *CQuire::sslib_alloc_recalc_header(CalcType *) {
    Recalc = static_cast<CalcType *>(quireAllocZeroed(sizeof(CalcType)));
    calcIndex_ = Recalc ? static_cast<CalcTableIndex *>(quireAllocZeroed(sizeof(CalcTableIndex)))
                        : nullptr;
    CalcEntryAux *aux =
        calcIndex_ ? static_cast<CalcEntryAux *>(quireAllocZeroed(sizeof(CalcEntryAux)))
                   : nullptr;
    if (!Recalc || !calcIndex_ || !aux) {
        sslib_mem_err("sslib_alloc_recalc_tab::Recalc");
        return nullptr;
    }
    calcIndex_->aux = aux;
    Recalc->CalcTable = static_cast<CalcEntry *>(quireAllocZeroed(sizeof(CalcEntry)));
    if (!Recalc->CalcTable) {
        sslib_mem_err("sslib_alloc_recalc_tab::Recalc->CalcTable");
        return nullptr;
    }
    calcIndex_->capacity = 1;
    calcIndex_->clean = true;
    calcIndex_->predValid = true;
    calcIndex_->forwardKnown = true;
    calcIndex_->parentsForward = true;
    calcIndex_->positionsValid = true;
    Recalc->CTblEntrys = 1;
    Recalc->CalcTable[0].next = 0;
    return Recalc;
}

// Adds one entry at the end of the array. The arrays themselves grow in
// doubling steps, so that adding n entries copies O(n) entries in all.
short CQuire::sslib_alloc_recalc_tab() {
    const int used = Recalc->CTblEntrys;
    if (used >= kCalcTableLimit) {
        ssEPrintf("calc table full at %d entries", used);
        return -1;
    }
    CalcTableIndex *ix = calcIndex_;
    if (used >= ix->capacity) {
        int grown = ix->capacity * 2;
        if (grown > kCalcTableLimit) grown = kCalcTableLimit;
        auto *entries = static_cast<CalcEntry *>(quireAllocZeroed(sizeof(CalcEntry) * grown));
        auto *aux = static_cast<CalcEntryAux *>(quireAllocZeroed(sizeof(CalcEntryAux) * grown));
        if (!entries || !aux) {
            quireFree(entries);
            quireFree(aux);
            sslib_mem_err("sslib_alloc_recalc_tab");
            return -1;
        }
        std::memcpy(entries, Recalc->CalcTable, sizeof(CalcEntry) * used);
        std::memcpy(aux, ix->aux, sizeof(CalcEntryAux) * used);
        quireFree(Recalc->CalcTable);
        quireFree(ix->aux);
        Recalc->CalcTable = entries;
        ix->aux = aux;
        ix->capacity = grown;
    }
    Recalc->CalcTable[used] = CalcEntry{};
    ix->aux[used] = CalcEntryAux{};
    Recalc->CTblEntrys = short(used + 1);
    return 0;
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
    CalcEntryAux *aux = calcIndex_->aux;
    t[index].col = static_cast<unsigned char>(col);
    t[index].row = row;
    forgetRecordedReads(calcIndex_->hidden, index);
    t[index].next = t[0].next;
    aux[index].pred = 0;
    aux[index].inList = 1;
    // The new first entry takes a position before the old first one.
    const short first = t[0].next;
    if (calcIndex_->positionsValid) {
        if (!first)
            aux[index].position = 0;
        else if (aux[first].position > INT32_MIN)
            aux[index].position = aux[first].position - 1;
        else
            calcIndex_->positionsValid = false;
    }
    if (first) aux[first].pred = index;
    t[0].next = index;
    forgetReaders(*this);
    resetOrderList(*Recalc, *calcIndex_, index);
    return index;
}

// Takes a formula cell out of the order list; returns what the cell's
// calcIndex must become (0 when removed, the hint when it names no listed
// entry of this cell).
short CQuire::ssDelInCalcTbl(short col, short row, short hint) {
    if (!Recalc) return hint;
    CalcEntry *t = Recalc->CalcTable;
    short found = 0;
    if (hint == 0) {
        // A cell without an entry index is searched for, first in list order.
        int steps = 0;
        for (short i = t[0].next; i != 0 && steps < Recalc->CTblEntrys; i = t[i].next, ++steps) {
            if (t[i].col == (unsigned char)col && t[i].row == row) {
                found = i;
                break;
            }
        }
        if (!found) return 0;
    } else {
        if (hint < 0 || hint >= Recalc->CTblEntrys || !calcIndex_->aux[hint].inList) return hint;
        // Unlike the search, the hint is checked against the whole column.
        if (t[hint].col != col || t[hint].row != row) return hint;
        found = hint;
    }
    unlinkEntry(*Recalc, *calcIndex_, found);
    t[found].next = Recalc->freeHead;
    Recalc->freeHead = found;
    t[found].flag = CALC_FREE;
    forgetRecordedReads(calcIndex_->hidden, found);
    forgetReaders(*this);
    resetOrderList(*Recalc, *calcIndex_, 0);
    return 0;
}
