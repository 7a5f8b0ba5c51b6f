// Who reads which cell: built from the formulas of the order list, so that
// the dependents of a changed cell are found without walking every formula.
#ifndef QUIRE_READERS_H
#define QUIRE_READERS_H

#include "CQuire.h"

struct ReaderIndex;

// Builds the index for the entries of the order list; null when memory ran
// out (callers then walk the formulas themselves).
ReaderIndex *buildReaderIndex(CQuire &q);

// Calls visit(entry, user) for every listed entry whose formula reads the
// valid cell (col, row), directly or through a range. An entry may be named
// more than once.
typedef void (*ReaderVisitor)(short entry, void *user);
void forEachReader(const CQuire &q, const ReaderIndex *index, short col, short row,
                   ReaderVisitor visit, void *user);

#endif
