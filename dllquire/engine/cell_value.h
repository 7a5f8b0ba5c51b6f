// What a cell gives a formula that reads it: its type code on the evaluation
// stack and its number or text. One definition, inline, for
// ssGetCellValue and for the range walks that read cells block by block.
#ifndef QUIRE_CELL_VALUE_H
#define QUIRE_CELL_VALUE_H

#include <cmath>

#include "CQuire.h"
#include "engine/labels.h"
#include "eval/special_values.h"

// `cell` may be null (no cell there). `empty` is the text given for cells
// without one.
inline unsigned char cellValueOf(const MemCell *cell, double *value, char **text, char *empty) {
    *value = 0.0;
    *text = empty;
    if (!cell || cell->Flag == 0) return TYPE_BLANK;
    // Numbers first, the common case: no error, NA or text bit.
    if (!(cell->Flag & (CELL_ERR | CELL_NA | 0x04 | CELL_TEXT))) {
        if (cell->Flag & CELL_NUMBER) *value = cell->value;
        return TYPE_NUMBER;
    }
    if (cell->Flag & CELL_ERR) {
        *value = errDouble();
        return TYPE_ERR;
    }
    if (cell->Flag & (CELL_NA | 0x04)) {
        *value = naDouble();
        return TYPE_NA;
    }
    if (cell->Flag & CELL_TEXT) {
        if (cell->text) *text = const_cast<char *>(labelBody(cell->text));
        if (cell->Flag & CELL_NUMBER) *value = cell->value;
        return TYPE_TEXT;
    }
    if (cell->Flag & CELL_NUMBER) *value = cell->value;
    return TYPE_NUMBER;
}

// Stores a number in a cell; error bits it has stay. A double that is no
// finite number makes the cell the one it stands for, with that pattern as
// its value: +infinity and every NaN (the text-result marker among them)
// ERR, -infinity NA. No cell then reads as a number without a finite value,
// and none can save the marker as a number.
inline void storeNumber(MemCell *cell, double value) {
    cell->Flag |= CELL_NUMBER;
    cell->value = value;
    if (std::isfinite(value)) return;
    const bool na = value < 0;  // false for a NaN
    cell->Flag |= na ? CELL_NA : CELL_ERR;
    cell->value = na ? naDouble() : errDouble();
}

// The number a cell stands for when its value is copied alone: the ERR or
// NA pattern for a cell marked so, else its value. False for a cell that is
// no number (a label, a text result, a blank).
inline bool numberOf(const MemCell *cell, double *value) {
    if (cell->Flag & CELL_ERR) {
        *value = errDouble();
    } else if (cell->Flag & (CELL_NA | 0x04)) {
        *value = naDouble();
    } else if ((cell->Flag & (CELL_NUMBER | CELL_TEXT)) == CELL_NUMBER) {
        *value = cell->value;
    } else {
        return false;
    }
    return true;
}

#endif
