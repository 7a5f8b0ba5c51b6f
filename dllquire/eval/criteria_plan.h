// The field of each criteria column, found once for a whole database walk.
// Which input column a criteria header names depends on the two header rows
// only, so looking it up again for every record and every alternative (up
// to 256 x 256 label comparisons each) is work the walk can do without.
#ifndef QUIRE_CRITERIA_PLAN_H
#define QUIRE_CRITERIA_PLAN_H

#include "CQuire.h"
#include "wk1/opcodes.h"

struct CriteriaPlan {
    RangeType input;
    RangeType criteria;
    int firstRow, lastRow;            // the alternatives inside the grid
    int columns;                      // criteria columns looked at, from the first
    short fieldCol[wk1::kColumns];    // the input column each one names
};

// Finds the fields of the criteria columns, up to the first column whose
// header names none (the columns after it are never looked at).
void planCriteria(CQuire &q, const RangeType &input, const RangeType &criteria, CriteriaPlan *plan);

// ssMeetsCriteria with the fields found beforehand.
bool meetsCriteria(CQuire &q, CriteriaPlan &plan, short recordRow);

#endif
