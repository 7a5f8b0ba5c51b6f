// Bookkeeping kept beside the calc table: the capacity of its entry array,
// which grows in doubling steps while CTblEntrys counts the entries in use.
#ifndef QUIRE_CALC_TABLE_INDEX_H
#define QUIRE_CALC_TABLE_INDEX_H

#include "CQuire.h"

// Most entries the table holds (entry 0 included): indexes are signed 16-bit.
constexpr int kCalcTableLimit = 32767;

struct CalcTableIndex {
    int capacity;  // entries allocated in Recalc->CalcTable
};

void calcIndexFree(CalcTableIndex *index);

#endif
