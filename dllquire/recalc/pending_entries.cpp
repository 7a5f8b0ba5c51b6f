// What the update recalculation needs to know about the order list without
// walking it each time: each entry's place in it, whether parent links all
// run forward, and which entries carry the needs-recalculation mark.
#include "calc_table_index.h"

// Renumbers the list (membership included, so that a list relinked by a
// host's own moves is described as it is) and checks that every listed
// entry's parent is a listed entry further on.
void establishListFacts(const CalcType &calc, CalcTableIndex &ix) {
    const CalcEntry *t = calc.CalcTable;
    const int limit = calc.CTblEntrys;
    CalcEntryAux *aux = ix.aux;
    if (!ix.positionsValid) {
        for (int i = 0; i < limit; ++i) aux[i].inList = 0;
        int32_t position = 0;
        int steps = 0;
        for (short e = t[0].next; e > 0 && e < limit && steps < limit; e = t[e].next, ++steps) {
            aux[e].inList = 1;
            aux[e].position = position++;
        }
        ix.positionsValid = true;
    }
    if (!ix.forwardKnown) {
        bool forward = true;
        int steps = 0;
        for (short e = t[0].next; forward && e > 0 && e < limit && steps < limit;
             e = t[e].next, ++steps) {
            const short p = t[e].parent;
            if (p == 0) continue;
            forward = p > 0 && p < limit && aux[p].inList && aux[p].position > aux[e].position;
        }
        ix.parentsForward = forward;
        ix.forwardKnown = true;
    }
}

// ---- pending entries --------------------------------------------------------

void noteMarked(CalcTableIndex &ix, short entry) {
    CalcEntryAux *aux = ix.aux;
    if (ix.queueActive && aux[entry].position > ix.cursor) {
        queuePush(ix, entry);
        return;
    }
    if (aux[entry].pending) return;
    aux[entry].pending = 1;
    aux[ix.pendingCount++].dirtySlot = entry;
}

void clearPending(CalcTableIndex &ix) {
    for (int32_t i = 0; i < ix.pendingCount; ++i) ix.aux[ix.aux[i].dirtySlot].pending = 0;
    ix.pendingCount = 0;
}

void keepMarkedPending(const CalcType &calc, CalcTableIndex &ix) {
    CalcEntryAux *aux = ix.aux;
    int32_t kept = 0;
    for (int32_t i = 0; i < ix.pendingCount; ++i) {
        const short e = aux[i].dirtySlot;
        if (aux[e].inList && (calc.CalcTable[e].flag & CALC_DIRTY))
            aux[kept++].dirtySlot = e;
        else
            aux[e].pending = 0;
    }
    ix.pendingCount = kept;
}

// ---- the queue: a binary heap on list position ---------------------------------

void queuePush(CalcTableIndex &ix, short entry) {
    CalcEntryAux *aux = ix.aux;
    const int32_t key = aux[entry].position;
    int32_t at = ix.queueCount++;
    while (at > 0) {
        const int32_t up = (at - 1) / 2;
        const short above = aux[up].heapSlot;
        if (aux[above].position <= key) break;
        aux[at].heapSlot = above;
        at = up;
    }
    aux[at].heapSlot = entry;
}

short queuePop(CalcTableIndex &ix) {
    if (ix.queueCount == 0) return 0;
    CalcEntryAux *aux = ix.aux;
    const short top = aux[0].heapSlot;
    const short last = aux[--ix.queueCount].heapSlot;
    const int32_t n = ix.queueCount, key = aux[last].position;
    int32_t at = 0;
    for (;;) {
        int32_t child = 2 * at + 1;
        if (child >= n) break;
        if (child + 1 < n && aux[aux[child + 1].heapSlot].position < aux[aux[child].heapSlot].position)
            ++child;
        if (aux[aux[child].heapSlot].position >= key) break;
        aux[at].heapSlot = aux[child].heapSlot;
        at = child;
    }
    if (n > 0) aux[at].heapSlot = last;
    return top;
}
