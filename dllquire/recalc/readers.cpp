/*
 * Inverts the references of all listed formulas, so that a cell can be asked which entries read
 * it. The list is walked twice with the same visitor, once to size the arrays and once to fill
 * them. Single cells go into a chained hash, narrow ranges into spans grouped by column, and wide
 * ranges into a plain list that each look-up scans. A per-entry shortcut is then derived from
 * these for cells with at most one reader. The engine keeps one index, built on first request and
 * reused until forgetReaders drops it.
 */
#include "readers.h"

#include <algorithm>
#include <cstring>

#include "calc_table_index.h"
#include "engine/alloc.h"
#include "engine/cell_lookup.h"
#include "engine/engine_internals.h"
#include "hidden_reads.h"
#include "references.h"

namespace {

// Ranges wider than this are few; they are checked on every look-up instead
// of being entered once per column.
constexpr int kWideColumns = 16;

struct CellLink {
    int32_t key;  // col * 8192 + row
    int16_t entry;
    int32_t next;  // next link with the same hash slot; -1 = end
};

// The column is not stored, since the span's place between two columnStart values implies it. A
// range over three columns becomes three spans.
struct Span {
    int16_t row1, row2, entry;
};

struct WideRange {
    int16_t col1, row1, col2, row2, entry;
};

// These bounds keep col * 8192 + row unique and non-negative; the highest key is 255 * 8192 + 8191
// = 2097151.
bool validCell(int col, int row) { return col >= 0 && col <= 255 && row >= 0 && row <= 8191; }

}  // namespace

struct ReaderIndex {
    uint32_t mask;
    int32_t *heads;  // per hash slot: first link, -1 = none
    CellLink *links;
    int32_t linkCount;
    Span *spans;  // by column, then by first row
    // Column c owns the spans from columnStart[c] up to, but not including, columnStart[c + 1].
    // The 257th element gives column 255 an end as well.
    int32_t columnStart[257];
    WideRange *wide;
    int32_t wideCount;
    int16_t *sole;  // per entry of the list as built: see soleReaderOf
    int32_t soleCount;
};

void readerIndexFree(ReaderIndex *index) {
    if (!index) return;
    quireFree(index->heads);
    quireFree(index->links);
    quireFree(index->spans);
    quireFree(index->wide);
    quireFree(index->sole);
    quireFree(index);
}

namespace {

uint32_t slotOf(int32_t key, uint32_t mask) { return (uint32_t(key) * 2654435761u) & mask; }

// Counts, then fills: the two walks over the list see the same references.
struct Builder {
    ReaderIndex *ix;
    const HiddenReadLog *hidden;
    bool filling;
    int32_t cells = 0, spans = 0, wide = 0;
    // While counting, this is the number of spans in each column; while filling, it is the offset
    // of the column's next free span.
    int32_t spanFill[256] = {};
    short entry = 0;
};

// Only the part of a range inside the sheet is kept, and the width is judged after clipping.
// Columns 250 to 300 shrink to 250 to 255, six columns, and so become spans rather than a wide
// range.
void addClipped(Builder &b, const Reference &r) {
    int c1 = std::max<int>(r.col1, 0), c2 = std::min<int>(r.col2, 255);
    int r1 = std::max<int>(r.row1, 0), r2 = std::min<int>(r.row2, 8191);
    if (c1 > c2 || r1 > r2) return;
    if (c2 - c1 + 1 > kWideColumns) {
        if (b.filling) b.ix->wide[b.wide] = WideRange{short(c1), short(r1), short(c2), short(r2), b.entry};
        ++b.wide;
        return;
    }
    for (int c = c1; c <= c2; ++c) {
        if (b.filling)
            b.ix->spans[b.ix->columnStart[c] + b.spanFill[c]++] = Span{short(r1), short(r2), b.entry};
        else
            ++b.spanFill[c];
        ++b.spans;
    }
}

bool addReference(const Reference &r, void *user) {
    auto &b = *static_cast<Builder *>(user);
    if (r.isRange) {
        addClipped(b, r);
    } else if (validCell(r.col1, r.row1)) {
        if (b.filling) {
            ReaderIndex *ix = b.ix;
            int32_t key = r.col1 * 8192 + r.row1;
            uint32_t slot = slotOf(key, ix->mask);
            // The new link goes to the front of its chain, taking over the old head as its next.
            // Links refer to each other by array index, not by pointer.
            ix->links[b.cells] = CellLink{key, b.entry, ix->heads[slot]};
            ix->heads[slot] = b.cells;
        }
        ++b.cells;
    }
    return true;
}

// The step limit ends the walk even if the list's links form a loop. Formulas and list must stay
// unchanged between the two walks, because the second writes into arrays sized by the first.
void walkList(CQuire &q, Builder &b) {
    CalcEntry *t = q.Recalc->CalcTable;
    int steps = 0;
    for (short i = t[0].next; i != 0 && steps < q.Recalc->CTblEntrys; i = t[i].next, ++steps) {
        const char *code = q.ssGetCellFormulaBin(t[i].col, t[i].row);
        if (!code) continue;
        b.entry = i;
        int bad;
        // References before an unknown opcode still count, as they do for a
        // single formula's walk.
        walkFormulaReads(*b.hidden, i, code, t[i].col, t[i].row, q.argCount, addReference, &b, &bad);
    }
}

// Most formula cells are read by one formula, or none, through cell
// references only: for those the update recalculation need not search the
// index for every entry it evaluates. A column that ranges reach is left to
// the search.
bool findSoleReaders(CQuire &q, ReaderIndex *ix) {
    const int entries = q.Recalc->CTblEntrys;
    ix->sole = static_cast<int16_t *>(quireAlloc(sizeof(int16_t) * entries));
    if (!ix->sole) return false;
    ix->soleCount = entries;
    bool rangesReach[256];
    for (int c = 0; c < 256; ++c) rangesReach[c] = ix->columnStart[c + 1] > ix->columnStart[c];
    for (int32_t w = 0; w < ix->wideCount; ++w)
        for (int c = ix->wide[w].col1; c <= ix->wide[w].col2; ++c) rangesReach[c] = true;
    // Entries that are unlisted or skipped below keep -1, which sends the caller to the full
    // search.
    for (int i = 0; i < entries; ++i) ix->sole[i] = -1;
    const CalcEntry *t = q.Recalc->CalcTable;
    int steps = 0;
    for (short e = t[0].next; e > 0 && e < entries && steps < entries; e = t[e].next, ++steps) {
        if (rangesReach[t[e].col] || !validCell(t[e].col, t[e].row)) continue;
        const int32_t key = t[e].col * 8192 + t[e].row;
        int16_t found = 0;
        for (int32_t l = ix->heads[slotOf(key, ix->mask)]; l >= 0 && found >= 0; l = ix->links[l].next) {
            if (ix->links[l].key != key) continue;
            // Found stays 0 without a reader, holds the entry while all matching links agree, and
            // turns -1 at the second distinct reader, which also ends the loop. Links from entries
            // 5 and 5 give 5; links from 5 and 7 give -1.
            found = (found == 0 || found == ix->links[l].entry) ? ix->links[l].entry : int16_t(-1);
        }
        ix->sole[e] = found;
    }
    return true;
}

}  // namespace

ReaderIndex *buildReaderIndex(CQuire &q, const HiddenReadLog &hidden) {
    auto *ix = static_cast<ReaderIndex *>(quireAllocZeroed(sizeof(ReaderIndex)));
    if (!ix) return nullptr;
    Builder count{ix, &hidden, false};
    walkList(q, count);

    uint32_t slots = 64;
    while (slots < uint32_t(count.cells) * 2) slots *= 2;
    ix->mask = slots - 1;
    ix->heads = static_cast<int32_t *>(quireAlloc(sizeof(int32_t) * slots));
    // The extra element keeps the requested size above zero when nothing was counted.
    ix->links = static_cast<CellLink *>(quireAlloc(sizeof(CellLink) * (count.cells + 1)));
    ix->spans = static_cast<Span *>(quireAlloc(sizeof(Span) * (count.spans + 1)));
    ix->wide = static_cast<WideRange *>(quireAlloc(sizeof(WideRange) * (count.wide + 1)));
    if (!ix->heads || !ix->links || !ix->spans || !ix->wide) {
        readerIndexFree(ix);
        return nullptr;
    }
    // Bytes of 0xFF make every head -1, the end-of-chain mark.
    std::memset(ix->heads, 0xFF, sizeof(int32_t) * slots);
    ix->columnStart[0] = 0;
    // Running totals turn counts into starts: columns with 2, 0 and 3 spans begin at 0, 2 and 2,
    // and the next column begins at 5.
    for (int c = 0; c < 256; ++c) ix->columnStart[c + 1] = ix->columnStart[c] + count.spanFill[c];

    // A fresh builder is needed because the counters now serve as write positions and must start
    // from zero again.
    Builder fill{ix, &hidden, true};
    walkList(q, fill);
    ix->linkCount = fill.cells;
    ix->wideCount = fill.wide;
    for (int c = 0; c < 256; ++c)
        std::sort(ix->spans + ix->columnStart[c], ix->spans + ix->columnStart[c + 1],
                  [](const Span &a, const Span &b) { return a.row1 < b.row1; });
    if (!findSoleReaders(q, ix)) {
        readerIndexFree(ix);
        return nullptr;
    }
    return ix;
}

ReaderIndex *readerIndexOf(CQuire &q) {
    CalcTableIndex *ix = EngineInternals::calcIndex(q);
    // A failed build leaves the pointer null, so the next request tries again.
    if (!ix->readers) ix->readers = buildReaderIndex(q, ix->hidden);
    return ix->readers;
}

void forgetReaders(CQuire &q) {
    CalcTableIndex *ix = EngineInternals::calcIndex(q);
    if (!ix || !ix->readers) return;
    readerIndexFree(ix->readers);
    ix->readers = nullptr;
}

short soleReaderOf(const ReaderIndex *ix, short entry) {
    // The bound is the table size at build time, so an entry number beyond it gets -1 instead of a
    // read past the array.
    return entry > 0 && entry < ix->soleCount ? ix->sole[entry] : short(-1);
}

bool readerStillReads(const CQuire &q, short entry) {
    const CalcEntry &e = q.Recalc->CalcTable[entry];
    return storedFormula(q.sheet, q.formTab, q.formTabSize, e.col, e.row) != nullptr;
}

// The column indexes columnStart unchecked and must lie between 0 and 255.
void forEachReader(const CQuire &q, const ReaderIndex *ix, short col, short row,
                   ReaderVisitor visit, void *user) {
    int32_t key = col * 8192 + row;
    auto reach = [&](short entry) { visit(entry, user); };
    for (int32_t l = ix->heads[slotOf(key, ix->mask)]; l >= 0; l = ix->links[l].next)
        if (ix->links[l].key == key) reach(ix->links[l].entry);
    for (int32_t s = ix->columnStart[col]; s < ix->columnStart[col + 1]; ++s) {
        const Span &span = ix->spans[s];
        // Spans are sorted by first row, so none after this one can reach the row. Last rows are
        // unordered and need their own test: for row 10, span 2-5 is skipped, 4-20 is reported and
        // 12-30 ends the loop.
        if (span.row1 > row) break;
        if (span.row2 >= row) reach(span.entry);
    }
    for (int32_t w = 0; w < ix->wideCount; ++w) {
        const WideRange &r = ix->wide[w];
        if (col >= r.col1 && col <= r.col2 && row >= r.row1 && row <= r.row2) reach(r.entry);
    }
}
