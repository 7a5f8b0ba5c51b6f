// Who reads which cell: built from the formulas of the order list, so that
// the dependents of a changed cell are found without walking every formula.
#ifndef QUIRE_READERS_H
#define QUIRE_READERS_H

#include "CQuire.h"

struct ReaderIndex;
struct HiddenReadLog;

// Builds the index for the entries of the order list, the reads recorded in
// `hidden` included; null when memory ran out (callers then walk the
// formulas themselves).
ReaderIndex *buildReaderIndex(CQuire &q, const HiddenReadLog &hidden);

// The engine's index, built when first needed after a formula change; null
// when it cannot be built.
ReaderIndex *readerIndexOf(CQuire &q);

// Drops the engine's index: it no longer holds after a formula, a cell or
// the order list changed.
void forgetReaders(CQuire &q);

// Calls visit(entry, user) for every listed entry whose formula read the
// valid cell (col, row), directly or through a range, when the index was
// built. An entry may be named more than once. Its cell may have left the
// store since: a visitor that acts on an entry checks readerStillReads
// first (after its own, cheaper, tests).
typedef void (*ReaderVisitor)(short entry, void *user);
void forEachReader(const CQuire &q, const ReaderIndex *index, short col, short row,
                   ReaderVisitor visit, void *user);

// What forEachReader would visit for the cell of listed entry `entry`, when
// that is known to be little: 0 = nothing, a positive entry = that entry
// only (perhaps several times). -1 = ask forEachReader.
short soleReaderOf(const ReaderIndex *index, short entry);

// A cell can leave the store while its entry stays listed; from then on its
// formula reads nothing, whatever the index recorded.
bool readerStillReads(const CQuire &q, short entry);

#endif
