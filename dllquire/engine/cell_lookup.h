// The cell store's look-up, inline for the hot paths (evaluation, ordering,
// recalculation). The methods of the cell store use the same two steps.
#ifndef QUIRE_CELL_LOOKUP_H
#define QUIRE_CELL_LOOKUP_H

#include "CQuire.h"

inline bool validCellAddress(int col, int row) {
    return unsigned(col) <= 255u && unsigned(row) <= 8191u;
}

// The cell at a valid address of sheet `s`, or null. No cache.
inline MemCell *storedCell(const spreadsheet *s, int col, int row) {
    if (!s || !validCellAddress(col, row)) return nullptr;
    const block_ptr *block = s->blocks[(col >> 5) * 128 + (row >> 6)];
    if (!block) return nullptr;
    const row_cell *r = block->rows[row & 63];
    return r ? r->cells[col & 31] : nullptr;
}

// The one-cell cache of ssGetCellAddr: filled with a cell found, emptied
// when a cell or the sheet goes.
inline void rememberCell(CQuire &q, MemCell *cell, short col, short row) {
    q.cacheSheet = q.sheet;
    q.cacheCell = cell;
    q.cacheCol = col;
    q.cacheRow = row;
}

inline void resetCache(CQuire &q) {
    q.cacheSheet = nullptr;
    q.cacheCell = nullptr;
    q.cacheCol = -1;
    q.cacheRow = -1;
}

// The cell at (col, row) of the engine's sheet through its one-cell cache,
// as ssGetCellAddr answers: a hit answers from the cache, a found cell
// becomes the cached one, a miss leaves the cache alone. Inline because
// every cell a formula reads comes through here.
inline MemCell *cachedCell(CQuire &q, short col, short row) {
    if (!validCellAddress(col, row)) return nullptr;
    if (q.cacheSheet == q.sheet && q.cacheCol == col && q.cacheRow == row) return q.cacheCell;
    MemCell *cell = storedCell(q.sheet, col, row);
    if (cell) rememberCell(q, cell, col, row);
    return cell;
}

// The calc-table entry of a formula cell, as ssGetRecalcIndex gives it.
inline short storedRecalcIndex(const spreadsheet *s, int col, int row) {
    const MemCell *cell = storedCell(s, col, row);
    return (cell && (cell->Flag & CELL_FORMULA) && cell->formIndex != -1) ? short(cell->calcIndex) : 0;
}

// The bytecode of a cell's formula, as ssGetCellFormulaBin gives it.
inline const char *storedFormula(const spreadsheet *s, const FormEntry *table, int tableSize,
                                 int col, int row) {
    const MemCell *cell = storedCell(s, col, row);
    if (!cell || cell->formIndex < 0 || cell->formIndex >= tableSize) return nullptr;
    return table[cell->formIndex].code;
}

#endif
