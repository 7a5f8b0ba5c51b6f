// Cells a formula reads that its bytecode does not name: the field column of
// a database function when it lies outside the input range, the cells a
// formula criterion reads as it follows the records, and the cell an @@
// address names. Which cells these are is known only while the formula is
// evaluated, so the drivers note them then, per calc-table entry, and
// ordering and marking see the reads noted at each formula's last
// evaluation beside the references of its bytecode.
//
// A formula that reads a cell of another worksheet is volatile instead:
// nothing on this worksheet changes when that cell does, so every update
// recalculation evaluates it. It reads nothing here, so its place in the
// order list does not matter.
#ifndef QUIRE_HIDDEN_READS_H
#define QUIRE_HIDDEN_READS_H

#include <stdint.h>

#include "references.h"

class CQuire;
struct RangeType;

// What one entry's formula read beyond its bytecode at its last evaluation.
struct RecordedReads {
    int32_t count;
    bool volatileRead;  // it read a cell of another worksheet
    Reference reads[1];  // `count` of them
};

struct HiddenReadLog {
    RecordedReads **byEntry;  // per entry, null = nothing recorded; may be null
    int32_t capacity;         // entries byEntry has room for
    int32_t volatileEntries;  // entries whose record is volatile

    // The evaluation in progress: the entry being evaluated by a driver (0 =
    // none: reads are not noted) and what it read so far.
    short evaluating;
    Reference *noted;
    int32_t notedCount, notedCapacity;
    bool notedVolatile;
    bool notedLost;  // memory ran out for the notes
    bool anyNoted;   // notes above, or either flag

    // Some entry's record changed since the drivers last looked: ordering
    // and the index of readers no longer describe what formulas read.
    bool changed;
};

void hiddenReadsFree(HiddenReadLog &log);

inline const RecordedReads *recordedReads(const HiddenReadLog &log, short entry) {
    return log.byEntry && entry > 0 && entry < log.capacity ? log.byEntry[entry] : nullptr;
}

// The entry leaves the table or takes a new formula: its record goes.
void forgetRecordedReads(HiddenReadLog &log, short entry);

// Notes made while entry `entry` is evaluated; after the evaluation the
// notes replace its record (an evaluation that failed keeps the old one).
// Outside an evaluation nothing is noted: `anyNoted` is false and the
// notes are empty.
inline void beginNoting(HiddenReadLog &log, short entry) { log.evaluating = entry; }
void keepNotes(HiddenReadLog &log, short entry, bool succeeded);
inline void endNoting(HiddenReadLog &log, bool succeeded) {
    const short entry = log.evaluating;
    log.evaluating = 0;
    // Most formulas read nothing beyond their bytecode, and most sheets hold
    // no record at all.
    if (log.anyNoted || log.byEntry) keepNotes(log, entry, succeeded);
}
void noteRead(HiddenReadLog &log, const Reference &ref);
void noteVolatile(HiddenReadLog &log);

// walkReferences over the bytecode, then the reads recorded for `entry`
// (cells as cell references, bands as ranges) when the bytecode could be
// walked and the visitor did not stop.
bool walkWithRecordedReads(const RecordedReads &recorded, const char *code, short col, short row,
                           const int32_t *argCount, ReferenceVisitor visit, void *user,
                           int *badOpcode);
inline bool walkFormulaReads(const HiddenReadLog &log, short entry, const char *code, short col,
                             short row, const int32_t *argCount, ReferenceVisitor visit,
                             void *user, int *badOpcode) {
    const RecordedReads *r = recordedReads(log, entry);
    if (!r || r->count == 0) return walkReferences(code, col, row, argCount, visit, user, badOpcode);
    return walkWithRecordedReads(*r, code, col, row, argCount, visit, user, badOpcode);
}

// What the evaluator reports while a recalculation evaluates a formula,
// beyond the references its bytecode names: the cell an @@ address names,
// an @@ text naming another worksheet, and a database function's field
// column and criteria. Outside a driver's evaluation they note nothing.
void noteIndirectRead(CQuire &q, short col, short row);
void noteLinkedRead(CQuire &q, const char *text);
void noteDatabaseReads(CQuire &q, const RangeType &input, int fieldCol, const RangeType &criteria);

#endif
