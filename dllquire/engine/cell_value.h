// What a cell gives a formula that reads it: its type code on the evaluation
// stack and its number or text. One definition, inline, for
// ssGetCellValue and for the range walks that read cells block by block.
#ifndef QUIRE_CELL_VALUE_H
#define QUIRE_CELL_VALUE_H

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

#endif
