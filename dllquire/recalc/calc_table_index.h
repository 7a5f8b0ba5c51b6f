// Bookkeeping kept beside the calc table so that ordering, marking and
// removal cost time in proportion to the references involved rather than to
// the length of the order list. Nothing here is visible in the table itself:
// every field of CalcType and CalcEntry reads as the plain list operations
// would leave it.
#ifndef QUIRE_CALC_TABLE_INDEX_H
#define QUIRE_CALC_TABLE_INDEX_H

#include "CQuire.h"
#include "hidden_reads.h"

// Most entries the table holds (entry 0 included): indexes are signed 16-bit.
constexpr int kCalcTableLimit = 32767;

struct ReaderIndex;

// Per entry, beside CalcTable[i].
struct CalcEntryAux {
    int16_t pred;         // the entry before it in the order list, while predValid
    uint8_t inList;       // 1 while the entry is in the order list
    uint8_t onChain;      // ordering: on the parent chain of the entry being ordered
    uint32_t moveStamp;   // ordering: the step that last moved it
    uint32_t markStamp;   // marking: the walk that last marked it
    int32_t position;     // its place in the order list, while positionsValid
    int16_t stackSlot;    // ordering: the chain stack, by depth
    int16_t dirtySlot;    // the dirtySlot-th pending entry (see CalcTableIndex)
    int16_t heapSlot;     // update recalculation: the queue, as a binary heap
    uint8_t pending;      // 1 while the entry is among the pending entries
};

struct CalcTableIndex {
    int capacity;        // entries allocated in CalcTable and aux
    CalcEntryAux *aux;
    bool clean;          // no flag or parent changed since the last reset
    bool predValid;      // aux[].pred describes the order list
    bool forwardKnown;   // parentsForward describes the list as it stands
    bool parentsForward; // every listed entry's parent is listed after it
    bool positionsValid; // aux[].position increases along the order list
    bool allOrdered;     // every listed entry carries 0x04 (see ssOrderCalcTbl)
    uint32_t stamp;      // last stamp handed out
    ReaderIndex *readers;  // who reads which cell; null = not built

    // Listed entries carrying 0x01. Unless dirtyUnknown, every listed entry
    // with 0x01 is pending (aux[].pending), so that an update recalculation
    // can start from them instead of searching the list; pending entries
    // whose mark has gone since are skipped. Their indexes are kept in
    // aux[0 .. pendingCount - 1].dirtySlot.
    bool dirtyUnknown;   // marks may be anywhere in the list (after a reset)
    int32_t pendingCount;

    // The queue of an update recalculation in progress: marked entries after
    // `cursor` join it, those at or before it become pending for a later pass.
    bool queueActive;
    int32_t cursor;
    int32_t queueCount;  // in aux[0 .. queueCount - 1].heapSlot

    // What formulas read beyond their bytecode (hidden_reads.h).
    HiddenReadLog hidden;
};

void calcIndexFree(CalcTableIndex *index);

// Edits of the order list, made by the calc table, ordering and the drivers.
// Marks every listed entry for recalculation without a parent and asks for
// ordering, as after any add or remove; `added` (0 = none) is the entry just
// added, the only one to touch when nothing changed flags or parents since
// the last reset.
void resetOrderList(CalcType &calc, CalcTableIndex &ix, short added);
// The entry before `index` in the order list (which must hold it).
short listPredecessor(const CalcType &calc, CalcTableIndex &ix, short index);
// Takes `index` out of the order list; its own links stay as they were.
void unlinkEntry(CalcType &calc, CalcTableIndex &ix, short index);

// Positions and the parent property of the list as it stands, computed
// from the list when not known.
void establishListFacts(const CalcType &calc, CalcTableIndex &ix);

// An entry of the order list has just received 0x01.
void noteMarked(CalcTableIndex &ix, short entry);
// Forgets every pending entry.
void clearPending(CalcTableIndex &ix);
// Keeps the pending entries that still carry 0x01 and are listed.
void keepMarkedPending(const CalcType &calc, CalcTableIndex &ix);

// The queue of an update recalculation, ordered by list position.
void queuePush(CalcTableIndex &ix, short entry);
short queuePop(CalcTableIndex &ix);  // 0 when empty
void readerIndexFree(ReaderIndex *readers);

#endif
