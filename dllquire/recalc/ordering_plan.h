// The references of every listed formula, resolved once before ordering to
// the calc-table entries they name, so that the ordering pass itself reads
// only small arrays instead of looking cells up in the store again and
// again. Formulas and cells do not change while the list is ordered, so the
// entries resolved up front are those the pass would find.
#ifndef QUIRE_ORDERING_PLAN_H
#define QUIRE_ORDERING_PLAN_H

#include <stdint.h>

#include "CQuire.h"

struct HiddenReadLog;

struct OrderingPlan {
    enum : uint8_t { kWalkable = 1, kHasRanges = 2, kOwnFormula = 4, kHasReferences = 8 };
    const char **code;   // per entry: its cell's bytecode
    int32_t *first;      // per entry: its first resolved cell reference
    int32_t *count;      // per entry: resolved cell references (0 = no entry there)
    uint8_t *kind;       // per entry: the bits above
    int16_t *nodes;      // resolved cell references, entry by entry
    int32_t nodeCount;
};

// Null when memory ran out; ordering then resolves references as it goes.
// The reads recorded in `hidden` count as references.
OrderingPlan *buildOrderingPlan(CQuire &q, const HiddenReadLog &hidden);
void freeOrderingPlan(OrderingPlan *plan);

#endif
