// The recalculation drivers: which formula cells are evaluated, in which
// order and how many times.
#include "CQuire.h"
#include "calc_table_index.h"
#include "readers.h"
#include "sheetfile.h"

namespace {

constexpr int kRowsPerBlock = 64;
constexpr int kColsPerRow = 32;

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

short CQuire::sslib_recalc(short full) {
    if (full && Recalc) Recalc->ToOrder = 1;
    ssRecalc(full);
    return 1;
}

void CQuire::ssRecalc(short full) {
    if (full)
        ssRecalcFullTbl();
    else
        ssRecalcUpdCells();
    cleanup_file_list();
}

// Evaluates the formula cells of a range column by column, or row by row.
// Addresses without a formula cell evaluate to nothing, so only the regions
// of the store that hold cells are visited. Returns the first non-zero
// evaluation result.
short CQuire::evaluateRange(const RangeType &range, bool rowByRow) {
    int c1 = clampInt(range.col1, 0, 256), c2 = clampInt(range.col2, -1, 255);
    int r1 = clampInt(range.row1, 0, 8192), r2 = clampInt(range.row2, -1, 8191);
    if (!sheet || c1 > c2 || r1 > r2) return 0;
    auto evalAt = [&](int c, int r) -> short {
        row_cell *slots = sslib_get_row_ptr(sheet, short(c), short(r));
        MemCell *cell = slots ? slots->cells[c % kColsPerRow] : nullptr;
        return (cell && cell->formIndex >= 0) ? ssEvalCellValue(short(c), short(r)) : 0;
    };
    if (rowByRow) {
        for (int r = r1; r <= r2; ++r)
            for (int band = c1 / kColsPerRow; band <= c2 / kColsPerRow; ++band) {
                if (!sheet->blocks[band * 128 + r / kRowsPerBlock]) continue;
                int from = band * kColsPerRow > c1 ? band * kColsPerRow : c1;
                int to = band * kColsPerRow + kColsPerRow - 1 < c2 ? band * kColsPerRow + kColsPerRow - 1 : c2;
                for (int c = from; c <= to; ++c)
                    if (short rc = evalAt(c, r)) return rc;
            }
    } else {
        for (int c = c1; c <= c2; ++c)
            for (int block = r1 / kRowsPerBlock; block <= r2 / kRowsPerBlock; ++block) {
                if (!sheet->blocks[(c / kColsPerRow) * 128 + block]) continue;
                int from = block * kRowsPerBlock > r1 ? block * kRowsPerBlock : r1;
                int to = block * kRowsPerBlock + kRowsPerBlock - 1 < r2 ? block * kRowsPerBlock + kRowsPerBlock - 1 : r2;
                for (int r = from; r <= to; ++r)
                    if (short rc = evalAt(c, r)) return rc;
            }
    }
    return 0;
}

void CQuire::ssRecalcFullTbl() {
    if (!Recalc || Recalc->CTblEntrys <= 1) return;
    if (Recalc->ToOrder == 1) ssOrderCalcTbl();
    CalcEntry *t = Recalc->CalcTable;
    for (int pass = 0; pass < CalcCount; ++pass) {
        if (calcOrder == 1 || calcOrder == 0xFF) {
            if (evaluateRange(usedRange, calcOrder == 0xFF)) return;
            continue;
        }
        calcIndex_->clean = false;
        for (short e = t[0].next; e != 0; e = t[e].next) {
            if (ssEvalCellValue(t[e].col, t[e].row) != 0) return;
            t[e].flag &= ~CALC_DIRTY;
        }
    }
}

short CQuire::ssRecalcCells(RangeType *range, short passes, short order) {
    for (int pass = 0; pass < passes; ++pass)
        if (short rc = evaluateRange(*range, order == 255)) return rc;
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

}  // namespace

void CQuire::markLaterReader(short s, void *user) {
    auto *m = static_cast<ReaderMarks *>(user);
    if (m->aux[s].position > m->after && !(m->table[s].flag & CALC_DIRTY))
        m->engine->markChain(s, m->stamp, m->stopEarly);
}

// Marks the formulas after entry `e` that read its cell, with their chains.
void CQuire::markReadersAfter(short e, uint32_t stamp, bool stopEarly) {
    CalcEntry *t = Recalc->CalcTable;
    if (calcIndex_->readers) {
        ReaderMarks m{this, t, calcIndex_->aux, calcIndex_->aux[e].position, stamp, stopEarly};
        forEachReader(*this, calcIndex_->readers, t[e].col, t[e].row, markLaterReader, &m);
        return;
    }
    for (short s = t[e].next; s != 0; s = t[s].next)
        if (!(t[s].flag & CALC_DIRTY) && ssIsCellRefered(t[s].col, t[s].row, t[e].col, t[e].row))
            markChain(s, 0, false);
}

// Evaluates the marked entries in list order; each evaluated entry marks its
// dependents. Chains run forward through the list after a fresh ordering, so
// a chain walk can stop at an entry marked earlier in the same pass: no mark
// ahead of the pass has been cleared since.
void CQuire::ssRecalcUpdCells() {
    if (!Recalc || Recalc->CTblEntrys <= 1) return;
    if (Recalc->ToOrder == 1) ssOrderCalcTbl();
    CalcTableIndex *ix = calcIndex_;
    ix->clean = false;
    CalcEntry *t = Recalc->CalcTable;
    readers();  // when it cannot be built, the formulas are walked instead
    const bool stopEarly = ix->parentsForward;
    int32_t position = 0;
    for (short e = t[0].next; e != 0; e = t[e].next) ix->aux[e].position = position++;

    for (int pass = 0; pass < CalcCount; ++pass) {
        uint32_t stamp = stopEarly ? ++ix->stamp : 0;
        for (short e = t[0].next; e != 0; e = t[e].next) {
            if (!(t[e].flag & CALC_DIRTY)) continue;
            if (ssEvalCellValue(t[e].col, t[e].row) != 0) return;
            t[e].flag &= ~CALC_DIRTY;
            markChain(t[e].parent, stamp, stopEarly);
            markReadersAfter(e, stamp, stopEarly);
        }
    }
}
