// The sparse cell store: a fixed directory of 64-row by 32-column regions,
// each a block of row slots, each row a band of 32 cell slots. Memory goes
// only to regions that hold cells; blocks and rows live until the sheet is
// released.
#include <cstring>

#include "CQuire.h"
#include "alloc.h"
#include "cell_lookup.h"
#include "formula_table.h"
#include "sheetfile.h"
#include "recalc/calc_table_index.h"
#include "recalc/readers.h"

namespace {

constexpr int kBlockRows = 64;
constexpr int kRowCells = 32;
constexpr int kDirectoryRows = 128;  // 8192 rows / 64

int directoryIndex(short col, short row) {
    return (col / kRowCells) * kDirectoryRows + row / kBlockRows;
}

bool validAddress(short col, short row) {
    return col >= 0 && col <= 255 && row >= 0 && row <= 8191;
}

void widen(RangeType &range, short col, short row) {
    if (col < range.col1)
        range.col1 = col;
    else if (col > range.col2)
        range.col2 = col;
    if (row < range.row1)
        range.row1 = row;
    else if (row > range.row2)
        range.row2 = row;
}

}  // namespace

// ---- creating and releasing a worksheet ----------------------------------

spreadsheet *CQuire::sslib_alloc_spreadsheet_header(spreadsheet *) {
    // Whatever the engine held before is the host's to have closed.
    Recalc = nullptr;
    formTab = nullptr;
    formTabSize = 0;
    formTabCount = 0;
    formIndex_ = nullptr;
    calcIndex_ = nullptr;
    sheet = nullptr;
    fileContext = 0;

    if (sslib_alloc_form_tab() != 0) return nullptr;

    spreadsheet *s = static_cast<spreadsheet *>(quireAllocZeroed(sizeof(spreadsheet)));
    sheet = s;
    if (s) {
        s->fileRange = static_cast<RangeType *>(quireAllocZeroed(sizeof(RangeType)));
        s->sheetRange = s->fileRange
                            ? static_cast<RangeType *>(quireAllocZeroed(sizeof(RangeType)))
                            : nullptr;
    }
    if (!s || !s->sheetRange || !sslib_alloc_recalc_header(nullptr)) {
        sslib_mem_err("sslib_alloc_spreadsheet_header");
        sslib_free_spreadsheet(s);  // the formula table and whatever was built
        return nullptr;
    }

    s->reservedCount = 1;
    s->reservedProtect = 0;
    s->reservedMode = 0xFF;
    s->reservedOrder = 0;
    protect = 0;
    calcMode = 0xFF;
    calcOrder = 0;
    CalcCount = 1;
    // A name context of the sheet's own, so that no other sheet sees its names.
    fileContext = wks_new_context();
    return s;
}

spreadsheet *CQuire::sslib_new() {
    spreadsheet *s = sslib_alloc_spreadsheet_header(nullptr);
    return s;
}

void CQuire::sslib_free_spreadsheet(spreadsheet *s) {
    if (formTab) {
        for (int i = 0; i < formTabSize; ++i) quireFree(formTab[i].code);
        quireFree(formTab);
    }
    formulaIndexFree(formIndex_);
    formIndex_ = nullptr;
    formTab = nullptr;
    formTabSize = 0;
    formTabCount = 0;

    if (Recalc) {
        quireFree(Recalc->CalcTable);
        quireFree(Recalc);
        Recalc = nullptr;
    }
    calcIndexFree(calcIndex_);
    calcIndex_ = nullptr;

    if (!s) return;
    quireFree(s->fileName);
    quireFree(s->fileRange);
    quireFree(s->sheetRange);
    for (block_ptr *block : s->blocks) {
        if (!block) continue;
        for (row_cell *row : block->rows) sslib_free_one_row(row);
        quireFree(block);
    }
    if (s == sheet) {
        sheet = nullptr;
        resetCache(*this);
        wks_release_context(fileContext);
        fileContext = 0;
    }
    if (s == cacheSheet) resetCache(*this);
    quireFree(s);
}

void CQuire::sslib_close() { sslib_free_spreadsheet(sheet); }

void CQuire::sslib_del_all_cells() { sslib_free_spreadsheet(sheet); }

short CQuire::ssDelAllCells() {
    sslib_free_spreadsheet(sheet);
    resetCache(*this);
    return 1;
}

// ---- allocation of the pieces --------------------------------------------

block_ptr *CQuire::sslib_alloc_one_block() {
    auto *block = static_cast<block_ptr *>(quireAllocZeroed(sizeof(block_ptr)));
    if (!block) sslib_mem_err("sslib_alloc_one_block");
    return block;
}

row_cell *CQuire::sslib_alloc_one_row() {
    auto *row = static_cast<row_cell *>(quireAllocZeroed(sizeof(row_cell)));
    if (!row) sslib_mem_err("sslib_alloc_one_row");
    return row;
}

MemCell *CQuire::sslib_alloc_one_cell() {
    auto *cell = static_cast<MemCell *>(quireAllocZeroed(sizeof(MemCell)));
    if (!cell) {
        sslib_mem_err("sslib_alloc_one_cell");
        return nullptr;
    }
    cell->value = 0.0;
    cell->formIndex = -1;
    cell->calcIndex = 0;
    cell->format = 0xFF;
    cell->Flag = 0;
    cell->attr.decimals = 2;
    return cell;
}

void CQuire::sslib_free_one_cell(MemCell *cell) {
    if (!cell) return;
    if ((cell->Flag & CELL_TEXT) && cell->text) quireFree(cell->text);
    quireFree(cell);
}

void CQuire::sslib_free_one_row(row_cell *row) {
    if (!row) return;
    for (MemCell *cell : row->cells) sslib_free_one_cell(cell);
    quireFree(row);
}

// ---- finding cells -------------------------------------------------------

short CQuire::sslib_col_row_ok(short col, short row) { return validAddress(col, row) ? 1 : 0; }

// The raw look-ups check the address too: an invalid one would index past
// the directory.
row_cell *CQuire::sslib_get_row_ptr(spreadsheet *s, short col, short row) {
    if (!s || !validAddress(col, row)) return nullptr;
    block_ptr *block = s->blocks[directoryIndex(col, row)];
    return block ? block->rows[row % kBlockRows] : nullptr;
}

MemCell *CQuire::sslib_get_cell_ptr(spreadsheet *s, short col, short row) {
    return storedCell(s, col, row);
}

MemCell *CQuire::sslib_get_cell_addr(short col, short row) { return storedCell(sheet, col, row); }

MemCell *CQuire::ssGetCellAddr(short col, short row) { return cachedCell(*this, col, row); }

// ---- creating and deleting cells -----------------------------------------

MemCell *CQuire::sslib_create_cell(short col, short row) {
    if (!sheet || !validAddress(col, row)) return nullptr;
    block_ptr *&block = sheet->blocks[directoryIndex(col, row)];
    if (!block) {
        block = sslib_alloc_one_block();
        if (!block) return nullptr;
    }
    row_cell *r = block->rows[row % kBlockRows];
    const bool newRow = (r == nullptr);
    if (newRow) {
        r = sslib_alloc_one_row();
        if (!r) return nullptr;
    }
    MemCell *&slot = r->cells[col % kRowCells];
    if (slot) {
        if (slot->formIndex >= 0) forgetReaders(*this);
        if (cacheCell == slot) cacheCell = nullptr;
        sslib_free_one_cell(slot);
        slot = nullptr;  // never leave the slot pointing at a freed cell
    }
    MemCell *cell = sslib_alloc_one_cell();
    if (!cell) {
        if (newRow) quireFree(r);  // not linked yet: it would leak
        return nullptr;
    }
    slot = cell;
    block->rows[row % kBlockRows] = r;
    sslib_update_range(col, row);
    return cell;
}

MemCell *CQuire::ssCreateCell(short col, short row) {
    if (!sslib_col_row_ok(col, row)) return nullptr;
    MemCell *cell = sslib_create_cell(col, row);
    if (cell) rememberCell(*this, cell, col, row);
    return cell;
}

void CQuire::sslib_del_one_cell(short col, short row) {
    row_cell *r = sslib_get_row_ptr(sheet, col, row);
    if (!r) return;
    MemCell *&slot = r->cells[col % kRowCells];
    if (!slot) return;
    if (cacheCell == slot) cacheCell = nullptr;
    sslib_free_one_cell(slot);
    slot = nullptr;
}

short CQuire::ssDeleteCell(short col, short row) { return ssDelContents(col, row); }

// ---- ranges ----------------------------------------------------------------

void CQuire::sslib_update_range(short col, short row) {
    if (sheet && sheet->sheetRange) widen(*sheet->sheetRange, col, row);
    widen(usedRange, col, row);
}

// The end cell: last used row, the column before the last used column.
void CQuire::sslib_get_end_cell(char *text) {
    // With column A as the last used column there is no column before it;
    // the text then names column A rather than wrapping to IV.
    short col = usedRange.col2 > 0 ? short(usedRange.col2 - 1) : short(0);
    RangeType end{col, usedRange.row2, col, usedRange.row2};
    ssRangeToStr(&end, text);
}

void CQuire::sslib_get_end_cell(short *row, short *col) {
    *row = short(usedRange.row2 + 1);
    *col = usedRange.col2;
}
