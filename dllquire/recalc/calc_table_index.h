// Bookkeeping kept beside the calc table so that ordering, marking and
// removal cost time in proportion to the references involved rather than to
// the length of the order list. Nothing here is visible in the table itself:
// every field of CalcType and CalcEntry reads as the plain list operations
// would leave it.
#ifndef QUIRE_CALC_TABLE_INDEX_H
#define QUIRE_CALC_TABLE_INDEX_H

#include "CQuire.h"

// Most entries the table holds (entry 0 included): indexes are signed 16-bit.
constexpr int kCalcTableLimit = 32767;

struct ReaderIndex;
struct OrderingPlan;

// Per entry, beside CalcTable[i].
struct CalcEntryAux {
    int16_t pred;         // the entry before it in the order list, while predValid
    uint8_t inList;       // 1 while the entry is in the order list
    uint8_t onChain;      // ordering: on the parent chain of the entry being ordered
    uint32_t moveStamp;   // ordering: the step that last moved it
    uint32_t markStamp;   // marking: the walk that last marked it
    int32_t position;     // recalculation: its place in the order list
    int16_t stackSlot;    // ordering: the chain stack, by depth
};

struct CalcTableIndex {
    int capacity;        // entries allocated in CalcTable and aux
    CalcEntryAux *aux;
    bool clean;          // no flag or parent changed since the last reset
    bool predValid;      // aux[].pred describes the order list
    bool parentsForward; // every parent lies after its entry in the list
    uint32_t stamp;      // last stamp handed out
    ReaderIndex *readers;  // who reads which cell; null = not built
};

// The state of one ordering run.
struct OrderingPass {
    bool fast = false;     // the constant-time questions apply
    bool reliable = true;  // the chain stack matches the parent links
    int depth = 0;         // entries on the chain stack
    uint32_t step = 0;     // stamp of the entry being ordered
    OrderingPlan *plan = nullptr;  // references resolved up front, when built
};

void calcIndexFree(CalcTableIndex *index);
void readerIndexFree(ReaderIndex *readers);

#endif
