// Marking formulas for recalculation, shared by the cell marking of a
// changed cell and the recalculation drivers.
#ifndef QUIRE_MARKING_H
#define QUIRE_MARKING_H

#include <stdint.h>

#include "CQuire.h"

// Sets 0x01 on entry `from` and on every entry along its parent links. With
// `stopAtStamp`, a walk that meets an entry an earlier walk marked with the
// same `stamp` stops there.
void markChain(CQuire &q, short from, uint32_t stamp, bool stopAtStamp);

#endif
