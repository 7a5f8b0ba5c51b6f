// The recalculation drivers: which formula cells are evaluated, in which
// order and how many times.
#include <cstdint>

#include "CQuire.h"
#include "calc_table_index.h"
#include "engine/engine_internals.h"
#include "marking.h"
#include "readers.h"
#include "sheetfile.h"

namespace {

constexpr int kRowsPerBlock = 64;
constexpr int kColsPerRow = 32;

// Evaluations run again after a change of what formulas read, before the
// recalculation gives up settling (reads that move with every evaluation).
constexpr int kSettleRounds = 4;

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

short CQuire::sslib_recalc(short full) {
    if (full && Recalc) Recalc->ToOrder = 1;
    ssRecalc(full);
    return 1;
}

void CQuire::ssRecalc(short full) {
    // Files kept for linked cells read outside a recalculation (by formula
    // entry) are not trusted to be current: this one reads them again.
    cleanup_file_list();
    if (full)
        ssRecalcFullTbl();
    else
        ssRecalcUpdCells();
    cleanup_file_list();
}

namespace {

// Evaluates the formula of listed entry `e`, noting what it reads beyond its
// bytecode.
inline short evaluateEntry(CQuire &q, short e) {
    HiddenReadLog &log = EngineInternals::calcIndex(q)->hidden;
    const CalcEntry &entry = q.Recalc->CalcTable[e];
    beginNoting(log, e);
    const short rc = q.ssEvalCellValue(entry.col, entry.row);
    endNoting(log, rc == 0);
    return rc;
}

// Evaluates the formula cells of a range column by column, or row by row.
// Addresses without a formula cell evaluate to nothing, so only the regions
// of the store that hold cells are visited. Returns the first non-zero
// evaluation result. A full recalculation notes what the formulas read; a
// host's range recalculation leaves the calc table alone.
short evaluateRange(CQuire &q, const RangeType &range, bool rowByRow, bool noteReads) {
    int c1 = clampInt(range.col1, 0, 256), c2 = clampInt(range.col2, -1, 255);
    int r1 = clampInt(range.row1, 0, 8192), r2 = clampInt(range.row2, -1, 8191);
    if (!q.sheet || c1 > c2 || r1 > r2) return 0;
    auto evalAt = [&](int c, int r) -> short {
        row_cell *slots = q.sslib_get_row_ptr(q.sheet, short(c), short(r));
        MemCell *cell = slots ? slots->cells[c % kColsPerRow] : nullptr;
        if (!cell || cell->formIndex < 0) return 0;
        const short e = short(cell->calcIndex);
        const bool own = noteReads && e > 0 && e < q.Recalc->CTblEntrys &&
                         q.Recalc->CalcTable[e].col == (unsigned char)c &&
                         q.Recalc->CalcTable[e].row == r;
        return own ? evaluateEntry(q, e) : q.ssEvalCellValue(short(c), short(r));
    };
    if (rowByRow) {
        for (int r = r1; r <= r2; ++r)
            for (int band = c1 / kColsPerRow; band <= c2 / kColsPerRow; ++band) {
                if (!q.sheet->blocks[band * 128 + r / kRowsPerBlock]) continue;
                int from = band * kColsPerRow > c1 ? band * kColsPerRow : c1;
                int to = band * kColsPerRow + kColsPerRow - 1 < c2 ? band * kColsPerRow + kColsPerRow - 1 : c2;
                for (int c = from; c <= to; ++c)
                    if (short rc = evalAt(c, r)) return rc;
            }
    } else {
        for (int c = c1; c <= c2; ++c)
            for (int block = r1 / kRowsPerBlock; block <= r2 / kRowsPerBlock; ++block) {
                if (!q.sheet->blocks[(c / kColsPerRow) * 128 + block]) continue;
                int from = block * kRowsPerBlock > r1 ? block * kRowsPerBlock : r1;
                int to = block * kRowsPerBlock + kRowsPerBlock - 1 < r2 ? block * kRowsPerBlock + kRowsPerBlock - 1 : r2;
                for (int r = from; r <= to; ++r)
                    if (short rc = evalAt(c, r)) return rc;
            }
    }
    return 0;
}

// One pass over the whole order list; false when an evaluation failed.
bool fullNaturalPass(CQuire &q) {
    CalcEntry *t = q.Recalc->CalcTable;
    CalcTableIndex *ix = EngineInternals::calcIndex(q);
    ix->clean = false;
    for (short e = t[0].next; e != 0; e = t[e].next) {
        if (evaluateEntry(q, e) != 0) {
            ix->dirtyUnknown = true;
            return false;
        }
        t[e].flag &= ~CALC_DIRTY;
    }
    // A whole pass leaves no listed entry marked.
    clearPending(*ix);
    ix->dirtyUnknown = false;
    return true;
}

// Some formula read other cells beyond its bytecode than it did before, so
// the order list and the index of readers describe reads of the past. The
// list is ordered again as after a formula change and, when `reevaluate`,
// every formula is evaluated in the new order: a formula evaluated before a
// cell it now reads took that cell's old value. Reads that still move after
// a few rounds leave every entry marked for the next recalculation.
bool settleHiddenReads(CQuire &q, bool reevaluate) {
    CalcTableIndex *ix = EngineInternals::calcIndex(q);
    HiddenReadLog &log = ix->hidden;
    for (int round = 0; log.changed; ++round) {
        log.changed = false;
        forgetReaders(q);
        ix->clean = false;
        resetOrderList(*q.Recalc, *ix, 0);
        if (!reevaluate || round == kSettleRounds) return true;
        q.ssOrderCalcTbl();
        readerIndexOf(q);
        if (!fullNaturalPass(q)) return false;
    }
    return true;
}

}  // namespace

void CQuire::ssRecalcFullTbl() {
    if (!Recalc || Recalc->CTblEntrys <= 1) return;
    settleHiddenReads(*this, false);  // reads that changed in a recalculation cut short
    if (Recalc->ToOrder == 1) ssOrderCalcTbl();
    // The index of readers is built here, when a sheet's formulas changed,
    // rather than in the update recalculation that follows.
    readerIndexOf(*this);
    for (int pass = 0; pass < CalcCount; ++pass) {
        if (calcOrder == 1 || calcOrder == 0xFF) {
            const bool failed = evaluateRange(*this, usedRange, calcOrder == 0xFF, true) != 0;
            settleHiddenReads(*this, false);  // a sweep does not follow the list
            if (failed) return;
            continue;
        }
        if (!fullNaturalPass(*this) || !settleHiddenReads(*this, true)) return;
    }
}

short CQuire::ssRecalcCells(RangeType *range, short passes, short order) {
    for (int pass = 0; pass < passes; ++pass)
        if (short rc = evaluateRange(*this, *range, order == 255, false)) return rc;
    return 0;
}

// ---- update recalculation -------------------------------------------------------

namespace {

struct ReaderMarks {
    CQuire *engine;
    CalcEntry *table;
    CalcEntryAux *aux;
    int32_t after;  // position of the entry just evaluated
    uint32_t stamp;
    bool stopEarly;
};

void markLaterReader(short s, void *user) {
    auto *m = static_cast<ReaderMarks *>(user);
    if (m->aux[s].position > m->after && !(m->table[s].flag & CALC_DIRTY) &&
        readerStillReads(*m->engine, s))
        markChain(*m->engine, s, m->stamp, m->stopEarly);
}

// Marks the formulas after entry `e` that read its cell, with their chains.
void markReadersAfter(CQuire &q, short e, uint32_t stamp, bool stopEarly) {
    CalcEntry *t = q.Recalc->CalcTable;
    const CalcTableIndex *ix = EngineInternals::calcIndex(q);
    if (ix->readers) {
        ReaderMarks m{&q, t, ix->aux, ix->aux[e].position, stamp, stopEarly};
        const short sole = soleReaderOf(ix->readers, e);
        if (sole > 0)
            markLaterReader(sole, &m);
        else if (sole < 0)
            forEachReader(q, ix->readers, t[e].col, t[e].row, markLaterReader, &m);
        return;
    }
    for (short s = t[e].next; s != 0; s = t[s].next)
        if (!(t[s].flag & CALC_DIRTY) && q.ssIsCellRefered(t[s].col, t[s].row, t[e].col, t[e].row))
            markChain(q, s, 0, false);
}

// One pass of the update recalculation that walks the whole list: used when
// marks may lie anywhere, when many entries are marked, or when parent
// links may run backward. The entries marked behind the walk stay pending
// for the next pass.
bool updatePassOverList(CQuire &q, uint32_t stamp, bool stopEarly) {
    CalcEntry *t = q.Recalc->CalcTable;
    CalcTableIndex *ix = EngineInternals::calcIndex(q);
    clearPending(*ix);
    ix->dirtyUnknown = true;  // until the pass is complete
    for (short e = t[0].next; e != 0; e = t[e].next) {
        if (!(t[e].flag & CALC_DIRTY)) continue;
        if (evaluateEntry(q, e) != 0) return false;
        t[e].flag &= ~CALC_DIRTY;
        markChain(q, t[e].parent, stamp, stopEarly);
        markReadersAfter(q, e, stamp, stopEarly);
    }
    keepMarkedPending(*q.Recalc, *ix);
    ix->dirtyUnknown = false;
    return true;
}

// One pass that visits only the marked entries, in list order, taking them
// from a queue ordered by list position: the pending entries to begin with,
// then each entry marked ahead of the one being evaluated. Parent links run
// forward here, so every mark lies ahead.
bool updatePassQueued(CQuire &q, uint32_t stamp) {
    CalcEntry *t = q.Recalc->CalcTable;
    CalcTableIndex *ix = EngineInternals::calcIndex(q);
    ix->queueCount = 0;
    for (int32_t i = 0; i < ix->pendingCount; ++i) {
        const short e = ix->aux[i].dirtySlot;
        if (ix->aux[e].inList && (t[e].flag & CALC_DIRTY)) queuePush(*ix, e);
    }
    clearPending(*ix);
    ix->queueActive = true;
    ix->cursor = INT32_MIN;
    for (short e = queuePop(*ix); e != 0; e = queuePop(*ix)) {
        if (!(t[e].flag & CALC_DIRTY)) continue;
        ix->cursor = ix->aux[e].position;
        if (evaluateEntry(q, e) != 0) {
            ix->queueActive = false;
            ix->dirtyUnknown = true;
            return false;
        }
        t[e].flag &= ~CALC_DIRTY;
        markChain(q, t[e].parent, stamp, true);
        markReadersAfter(q, e, stamp, true);
    }
    ix->queueActive = false;
    return true;
}

// Formulas that read another worksheet: nothing here tells when that cell
// changes, so every update recalculation evaluates them.
void markVolatileEntries(CQuire &q) {
    const CalcTableIndex *ix = EngineInternals::calcIndex(q);
    const HiddenReadLog &log = ix->hidden;
    if (log.volatileEntries == 0) return;
    const int entries = q.Recalc->CTblEntrys < log.capacity ? q.Recalc->CTblEntrys : log.capacity;
    for (short e = 1; e < entries; ++e) {
        const RecordedReads *r = log.byEntry[e];
        if (r && r->volatileRead && ix->aux[e].inList) markChain(q, e, 0, false);
    }
}

}  // namespace

// Evaluates the marked entries in list order; each evaluated entry marks its
// dependents. When every parent lies after its entry, a chain walk can stop
// at an entry marked earlier in the same pass: the rest of that chain lies
// ahead of the pass and no mark ahead of the pass is cleared.
void CQuire::ssRecalcUpdCells() {
    if (!Recalc || Recalc->CTblEntrys <= 1) return;
    settleHiddenReads(*this, false);  // reads that changed in a recalculation cut short
    if (Recalc->ToOrder == 1) ssOrderCalcTbl();
    CalcTableIndex *ix = calcIndex_;
    ix->clean = false;
    readerIndexOf(*this);  // when it cannot be built, the formulas are walked instead
    establishListFacts(*Recalc, *ix);
    const bool stopEarly = ix->parentsForward;
    markVolatileEntries(*this);

    for (int pass = 0; pass < CalcCount; ++pass) {
        uint32_t stamp = stopEarly ? ++ix->stamp : 0;
        // A queue pays a little per entry; past a few per cent of the table
        // the walk of the list is cheaper.
        const bool queued = stopEarly && !ix->dirtyUnknown && ix->readers &&
                            ix->pendingCount < Recalc->CTblEntrys / 16;
        const bool complete = queued ? updatePassQueued(*this, stamp)
                                      : updatePassOverList(*this, stamp, stopEarly);
        if (!complete || !settleHiddenReads(*this, true)) return;
    }
}
