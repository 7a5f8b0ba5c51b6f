// Marking formulas for recalculation: a changed cell marks the formulas that
// read it, and each marked formula marks the chain of dependents that pulled
// it forward in the last ordering (its parent links).
#include "marking.h"

#include "calc_table_index.h"
#include "engine/engine_internals.h"
#include "readers.h"

// Sets 0x01 on `from` and on every entry along its parent links. A walk that
// meets an entry marked by an earlier walk with the same stamp stops there:
// that walk has marked the rest of the chain already, as long as no mark was
// cleared in between. Walks are bounded, so damaged parent links cannot
// loop.
void markChain(CQuire &q, short from, uint32_t stamp, bool stopAtStamp) {
    CalcEntry *t = q.Recalc->CalcTable;
    CalcTableIndex *ix = EngineInternals::calcIndex(q);
    CalcEntryAux *aux = ix->aux;
    const int limit = q.Recalc->CTblEntrys;
    for (int steps = 0; from > 0 && from < limit && steps < limit; ++steps) {
        if (stopAtStamp && aux[from].markStamp == stamp) return;
        aux[from].markStamp = stamp;
        if (!(t[from].flag & CALC_DIRTY)) {
            t[from].flag |= CALC_DIRTY;
            if (aux[from].inList) noteMarked(*ix, from);
        }
        from = t[from].parent;
    }
}

namespace {

struct MarkReaders {
    CQuire *engine;
    CalcEntry *table;
    uint32_t stamp;
};

void markIfClear(short entry, void *user) {
    auto *m = static_cast<MarkReaders *>(user);
    if (!(m->table[entry].flag & CALC_DIRTY) && readerStillReads(*m->engine, entry))
        markChain(*m->engine, entry, m->stamp, true);
}

}  // namespace

// Every listed entry is marked already while the list is as a reset left
// it, and marking changes nothing then: the list stays fit for the fast
// ordering.
void CQuire::ssCellToCalc(short col, short row) {
    if (!Recalc || calcIndex_->clean) return;
    CalcEntry *t = Recalc->CalcTable;
    const bool valid = sslib_col_row_ok(col, row);
    ReaderIndex *index = valid ? readerIndexOf(*this) : nullptr;
    if (index) {
        MarkReaders m{this, t, ++calcIndex_->stamp};
        forEachReader(*this, index, col, row, markIfClear, &m);
        return;
    }
    int steps = 0;
    for (short e = t[0].next; e != 0 && steps < Recalc->CTblEntrys; e = t[e].next, ++steps)
        if (!(t[e].flag & CALC_DIRTY) && ssIsCellRefered(t[e].col, t[e].row, col, row))
            markChain(*this, e, 0, false);
}
