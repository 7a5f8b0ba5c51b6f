#include "hidden_reads.h"

#include <algorithm>
#include <cstring>

#include "CQuire.h"
#include "calc_table_index.h"
#include "engine/alloc.h"
#include "engine/cell_lookup.h"
#include "engine/engine_internals.h"
#include "wk1/opcodes.h"

// ---- the log ------------------------------------------------------------------

namespace {

bool sameReference(const Reference &a, const Reference &b) {
    return a.isRange == b.isRange && a.col1 == b.col1 && a.row1 == b.row1 && a.col2 == b.col2 &&
           a.row2 == b.row2;
}

}  // namespace

void hiddenReadsFree(HiddenReadLog &log) {
    for (int32_t i = 0; log.byEntry && i < log.capacity; ++i) quireFree(log.byEntry[i]);
    quireFree(log.byEntry);
    quireFree(log.noted);
    log = HiddenReadLog{};
}

void forgetRecordedReads(HiddenReadLog &log, short entry) {
    RecordedReads *r = const_cast<RecordedReads *>(recordedReads(log, entry));
    if (!r) return;
    if (r->volatileRead) --log.volatileEntries;
    quireFree(r);
    log.byEntry[entry] = nullptr;
}

void noteRead(HiddenReadLog &log, const Reference &ref) {
    if (!log.evaluating) return;
    // A criterion or an @@ met once per record notes the same cell again
    // and again; the last note is the one most often repeated.
    if (log.notedCount > 0) {
        if (sameReference(log.noted[log.notedCount - 1], ref)) return;
    }
    if (log.notedCount == log.notedCapacity) {
        const int32_t grown = log.notedCapacity ? log.notedCapacity * 2 : 16;
        auto *noted = static_cast<Reference *>(quireAlloc(sizeof(Reference) * grown));
        if (!noted) {
            log.notedLost = log.anyNoted = true;
            return;
        }
        if (log.notedCount) std::memcpy(noted, log.noted, sizeof(Reference) * log.notedCount);
        quireFree(log.noted);
        log.noted = noted;
        log.notedCapacity = grown;
    }
    log.noted[log.notedCount++] = ref;
    log.anyNoted = true;
}

void noteVolatile(HiddenReadLog &log) {
    if (log.evaluating) log.notedVolatile = log.anyNoted = true;
}

namespace {

bool sameAsNoted(const HiddenReadLog &log, const RecordedReads *r) {
    if (!r) return log.notedCount == 0 && !log.notedVolatile;
    if (r->count != log.notedCount || r->volatileRead != log.notedVolatile) return false;
    for (int32_t i = 0; i < r->count; ++i)
        if (!sameReference(r->reads[i], log.noted[i])) return false;
    return true;
}

bool makeRoomFor(HiddenReadLog &log, short entry) {
    if (entry < log.capacity) return true;
    int32_t grown = std::max<int32_t>(log.capacity * 2, 64);
    while (grown <= entry) grown *= 2;
    auto *byEntry = static_cast<RecordedReads **>(quireAllocZeroed(sizeof(RecordedReads *) * grown));
    if (!byEntry) return false;
    if (log.capacity) std::memcpy(byEntry, log.byEntry, sizeof(RecordedReads *) * log.capacity);
    quireFree(log.byEntry);
    log.byEntry = byEntry;
    log.capacity = grown;
    return true;
}

void record(HiddenReadLog &log, short entry) {
    if (log.notedLost) log.notedVolatile = true;
    if (sameAsNoted(log, recordedReads(log, entry))) return;
    forgetRecordedReads(log, entry);
    log.changed = true;
    if (log.notedCount == 0 && !log.notedVolatile) return;
    if (!makeRoomFor(log, entry)) return;
    const size_t bytes = sizeof(RecordedReads) + sizeof(Reference) * size_t(log.notedCount);
    auto *r = static_cast<RecordedReads *>(quireAlloc(bytes));
    if (!r) return;
    r->count = log.notedCount;
    r->volatileRead = log.notedVolatile;
    if (log.notedCount) std::memcpy(r->reads, log.noted, sizeof(Reference) * size_t(log.notedCount));
    if (r->volatileRead) ++log.volatileEntries;
    log.byEntry[entry] = r;
}

}  // namespace

// When memory runs out for a record, the entry is recorded as volatile with
// the reads it could keep: evaluated by every update, it cannot fall behind
// a change it was not told of.
void keepNotes(HiddenReadLog &log, short entry, bool succeeded) {
    if (succeeded && entry > 0) record(log, entry);
    log.notedCount = 0;
    log.notedVolatile = log.notedLost = log.anyNoted = false;
}

// ---- walking ----------------------------------------------------------------------

namespace {

struct StopWatch {
    ReferenceVisitor visit;
    void *user;
    bool stopped;
};

bool watchStop(const Reference &ref, void *user) {
    auto *w = static_cast<StopWatch *>(user);
    if (w->visit(ref, w->user)) return true;
    w->stopped = true;
    return false;
}

}  // namespace

bool walkWithRecordedReads(const RecordedReads &recorded, const char *code, short col, short row,
                           const int32_t *argCount, ReferenceVisitor visit, void *user,
                           int *badOpcode) {
    StopWatch w{visit, user, false};
    if (!walkReferences(code, col, row, argCount, watchStop, &w, badOpcode)) return false;
    for (int32_t i = 0; i < recorded.count && !w.stopped; ++i) watchStop(recorded.reads[i], &w);
    return true;
}

// ---- what the evaluator reports --------------------------------------------------------

namespace {

// The log of the evaluation in progress, or null when no driver evaluates.
HiddenReadLog *evaluationLog(CQuire &q) {
    CalcTableIndex *index = EngineInternals::calcIndex(q);
    return index && index->hidden.evaluating ? &index->hidden : nullptr;
}

}  // namespace

void noteIndirectRead(CQuire &q, short col, short row) {
    if (HiddenReadLog *log = evaluationLog(q)) noteRead(*log, Reference{false, col, row, col, row});
}

// Another worksheet's cell: volatile. A text that names no file gives ERR
// whatever changes, and a name that leads back to this very worksheet reads
// one of its own cells, which ordering must see.
void noteLinkedRead(CQuire &q, const char *text) {
    HiddenReadLog *log = evaluationLog(q);
    if (!log) return;
    const char *name = text + 2;
    const size_t length = std::strcspn(name, ">");
    char given[256], fileName[1024], address[256];
    if (std::strncmp(name + length, ">>", 2) != 0 || length >= sizeof given) return;
    std::memcpy(given, name, length);
    given[length] = '\0';
    gLinkedFileName(q.sslib_get_filename(), given, fileName, sizeof fileName);  // as @@ resolves it
    if (gGetOpenedCQuire(fileName) != &q) {
        noteVolatile(*log);
        return;
    }
    std::strncpy(address, name + length + 2, sizeof address - 1);
    address[sizeof address - 1] = '\0';
    RangeType target;
    if (q.ssStrToRange(address, &target, 1)) noteIndirectRead(q, target.col1, target.row1);
}

namespace {

// A relative reference of a criterion follows the records; the rows it
// covers over all of them lie between those of the first and the last
// record, unless they wrap around the grid.
Reference coverBoth(const Reference &a, const Reference &b, int rowShift) {
    Reference c{true, std::min(a.col1, b.col1), std::min(a.row1, b.row1), std::max(a.col2, b.col2),
                std::max(a.row2, b.row2)};
    const int d1 = b.row1 - a.row1, d2 = b.row2 - a.row2;
    if ((d1 != 0 && d1 != rowShift) || (d2 != 0 && d2 != rowShift)) {
        c.row1 = 0;
        c.row2 = wk1::kRows - 1;
    }
    return c;
}

struct CriterionWalk {
    Reference refs[2][64];
    int count[2] = {0, 0};
    int side = 0;
    bool overflow = false;
};

bool collectCriterionRef(const Reference &ref, void *user) {
    auto *w = static_cast<CriterionWalk *>(user);
    if (w->count[w->side] == 64) {
        w->overflow = true;
        return false;
    }
    w->refs[w->side][w->count[w->side]++] = ref;
    return true;
}

}  // namespace

// The field column outside the input, over the records' rows; and for each
// formula among the criteria, the cells its references reach as it is
// evaluated for the first record through the last.
void noteDatabaseReads(CQuire &q, const RangeType &input, int fieldCol, const RangeType &criteria) {
    HiddenReadLog *evaluating = evaluationLog(q);
    if (!evaluating) return;
    HiddenReadLog &log = *evaluating;
    const int first = std::max(input.row1 + 1, 0), last = std::min<int>(input.row2, wk1::kRows - 1);
    if (first > last) return;
    if ((fieldCol < input.col1 || fieldCol > input.col2) && fieldCol >= 0 && fieldCol < wk1::kColumns)
        noteRead(log, Reference{true, short(fieldCol), short(first), short(fieldCol), short(last)});

    const int shiftFirst = first - (input.row1 + 1), shift = last - first;
    const int c1 = std::max<int>(criteria.col1, 0), c2 = std::min<int>(criteria.col2, wk1::kColumns - 1);
    const int r1 = std::max(criteria.row1 + 1, 0), r2 = std::min<int>(criteria.row2, wk1::kRows - 1);
    for (int c = c1; c <= c2; ++c)
        for (int r = r1; r <= r2; ++r) {
            const char *code = storedFormula(q.sheet, q.formTab, q.formTabSize, c, r);
            if (!code) continue;
            CriterionWalk w;
            int bad;
            const int atFirst = r + shiftFirst;
            for (w.side = 0; w.side < 2; ++w.side) {
                const short evalRow = short(w.side ? atFirst + shift : atFirst);
                walkReferences(code, short(c), evalRow, q.argCount, collectCriterionRef, &w, &bad);
            }
            if (w.overflow || w.count[0] != w.count[1]) {
                noteVolatile(log);  // too many to follow: evaluated by every update
                continue;
            }
            for (int i = 0; i < w.count[0]; ++i) noteRead(log, coverBoth(w.refs[0][i], w.refs[1][i], shift));
        }
}
