// Lookup aids beside the formula table: a hash of each entry's bytecode, so
// that identical bytecode is found without scanning the table, and a bitmap
// of free slots, so that the last free slot is found at once.
#ifndef QUIRE_FORMULA_TABLE_H
#define QUIRE_FORMULA_TABLE_H

#include "CQuire.h"

// Most entries the table can hold: its size is a signed 16-bit number that
// grows in steps of 64.
constexpr int kFormulaTableLimit = 32704;
constexpr int kFormulaTableStep = 64;

void formulaIndexFree(FormulaTableIndex *index);

// Drops one cell's share of entry `index`; the last share frees the
// bytecode and the slot. The index of readers no longer holds after it.
void releaseFormulaRef(CQuire &q, short index);

#endif
