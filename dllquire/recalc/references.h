// Walking a formula's bytecode for the cells and ranges it reads. Ordering,
// the marking of dependents and the index of readers all see a formula's
// references through this one walk.
#ifndef QUIRE_REFERENCES_H
#define QUIRE_REFERENCES_H

#include "CQuire.h"

// One reference, decoded against the formula's own cell; a range has its
// corners in order, a cell reference has both corners equal.
struct Reference {
    bool isRange;
    short col1, row1, col2, row2;
};

// Calls visit(ref, user) for every reference of the bytecode, in bytecode
// order, until the visitor returns false. Returns true when the walk reached
// the end opcode or the visitor stopped it; false for an opcode it does not
// know or a program that runs past its length (the references met before
// that point have been visited). `badOpcode` receives the unknown opcode, or
// -1 when there was none.
typedef bool (*ReferenceVisitor)(const Reference &ref, void *user);
bool walkReferences(const char *code, short col, short row, const int32_t *argCount,
                    ReferenceVisitor visit, void *user, int *badOpcode);

#endif
