/*
 * Steps through a formula's bytecode and hands each cell or range reference to a visitor callback.
 * Operands are skipped by their exact size, since a wrong step would take operand bytes for
 * opcodes. Two engine queries build on this walk: one copies the references into the caller's
 * buffers, the other stops at the first that covers a target cell. Both go through walkCellReads,
 * which adds the recorded reads only when the cell's calc-table entry matches the cell, and
 * otherwise walks the bytecode alone.
 */
#include "references.h"

#include <cstring>
#include <utility>

#include "calc_table_index.h"
#include "engine/cell_lookup.h"
#include "hidden_reads.h"
#include "wk1/opcodes.h"

namespace {

using wk1::readU16;

// The formula's own position takes part in the decoding, so equal bytes can name different cells
// in different formulas. Setting both corners alike lets checkTarget treat a cell as a range of
// one.
Reference decodeCell(const unsigned char *p, short col, short row) {
    short c = short(wk1::decodeColumn(readU16(p), col));
    short r = short(wk1::decodeRow(readU16(p + 2), row));
    return Reference{false, c, r, c, r};
}

// Columns and rows are put in order separately: corners (5, 2) and (3, 8) become (3, 2) and (5,
// 8). Containment tests rely on this order.
Reference decodeRange(const unsigned char *p, short col, short row) {
    Reference a = decodeCell(p, col, row), b = decodeCell(p + 4, col, row);
    Reference r{true, a.col1, a.row1, b.col1, b.row1};
    if (r.col1 > r.col2) std::swap(r.col1, r.col2);
    if (r.row1 > r.row2) std::swap(r.row1, r.row2);
    return r;
}

}  // namespace

bool walkReferences(const char *code, short col, short row, const int32_t *argCount,
                    ReferenceVisitor visit, void *user, int *badOpcode) {
    *badOpcode = -1;
    if (!code) return false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(code);
    // The first two bytes give the length of the program that follows them, so a length of 5 puts
    // the end 7 bytes after the start.
    const unsigned char *end = p + 2 + readU16(p);
    p += 2;
    while (p < end) {
        unsigned op = *p++;
        size_t operand = 0;
        switch (op) {
            case wk1::OP_END: return true;
            case wk1::OP_NUMBER: operand = 8; break;
            case wk1::OP_INTEGER: operand = 2; break;
            case wk1::OP_CELL:
            case wk1::OP_RANGE:
                operand = (op == wk1::OP_CELL) ? 4 : 8;
                // Checked before decoding, which reads all 4 or 8 operand bytes.
                if (size_t(end - p) < operand) return false;
                if (!visit(op == wk1::OP_CELL ? decodeCell(p, col, row)
                                              : decodeRange(p, col, row),
                           user))
                    return true;
                break;
            case wk1::OP_STRING: {
                const void *nul = std::memchr(p, 0, size_t(end - p));
                if (!nul) return false;
                // The terminator is part of the operand, so the text abc takes 4 bytes.
                operand = size_t(static_cast<const unsigned char *>(nul) - p) + 1;
                break;
            }
            default:
                if (op == wk1::OP_PAREN || (op >= wk1::OP_NEGATE && op <= wk1::OP_CONCAT)) break;
                if (wk1::isFunctionOpcode(op)) {
                    // Only functions with a variable number of arguments are followed by one more
                    // byte.
                    if (argCount[op - wk1::kFirstFunction] == WK1_VARARGS) operand = 1;
                    break;
                }
                *badOpcode = int(op);
                return false;
        }
        // Comparing the remaining size avoids forming a pointer beyond the end of the program.
        if (size_t(end - p) < operand) return false;
        p += operand;
    }
    // Running out of bytes without meeting the end opcode counts as failure, with badOpcode still
    // -1.
    return false;
}

namespace {

// Lists of the plain interface: cells as (col, row) pairs, ranges as
// (col1, row1, col2, row2), each list starting one byte into its buffer.
// The buffers are the 1024 bytes the interface documents; references past
// what they hold are counted but not written.
constexpr int kListBytes = 1024;
// The unused first byte leaves 1023, enough for 255 cells of 4 bytes or 127 ranges of 8.
constexpr int kMaxCells = (kListBytes - 1) / 4;
constexpr int kMaxRanges = (kListBytes - 1) / 8;

struct ReferenceLists {
    char *cells, *ranges;
    short cellCount = 0, rangeCount = 0;
};

// Copied bytewise because the lists start at offset 1, where a short may be misaligned.
void put16(char *p, short v) { std::memcpy(p, &v, 2); }

// Counting goes on past a full buffer, so ssGetReferedCells cuts both counts to the capacity
// before reporting them.
bool appendReference(const Reference &ref, void *user) {
    auto *lists = static_cast<ReferenceLists *>(user);
    if (!ref.isRange) {
        if (lists->cellCount < kMaxCells) {
            char *p = lists->cells + 1 + lists->cellCount * 4;
            put16(p, ref.col1);
            put16(p + 2, ref.row1);
        }
        ++lists->cellCount;
    } else {
        if (lists->rangeCount < kMaxRanges) {
            char *p = lists->ranges + 1 + lists->rangeCount * 8;
            put16(p, ref.col1);
            put16(p + 2, ref.row1);
            put16(p + 4, ref.col2);
            put16(p + 6, ref.row2);
        }
        ++lists->rangeCount;
    }
    return true;
}

struct Target {
    short col, row;
    bool found = false;
};

bool checkTarget(const Reference &ref, void *user) {
    auto *t = static_cast<Target *>(user);
    // Each call overwrites found, so a hit must stop the walk or a later reference could erase it.
    t->found = t->col >= ref.col1 && t->col <= ref.col2 && t->row >= ref.row1 && t->row <= ref.row2;
    return !t->found;
}

}  // namespace

namespace {

// Walks the formula of cell (col, row): its bytecode, then the reads
// recorded for the cell's own entry at its last evaluation.
bool walkCellReads(const CQuire &q, const CalcTableIndex *ix, const spreadsheet *sheet,
                   const char *code, short col, short row, ReferenceVisitor visit, void *user,
                   int *bad) {
    short e = (q.Recalc && validCellAddress(col, row)) ? storedRecalcIndex(sheet, col, row) : 0;
    // The entry must name this very cell; otherwise reads recorded for another cell would be
    // reported here. Without a calc table e is 0, and the first test settles it before the table
    // is touched.
    if (e <= 0 || e >= q.Recalc->CTblEntrys || q.Recalc->CalcTable[e].col != (unsigned char)col ||
        q.Recalc->CalcTable[e].row != row || !ix)
        return walkReferences(code, col, row, q.argCount, visit, user, bad);
    return walkFormulaReads(ix->hidden, e, code, col, row, q.argCount, visit, user, bad);
}

}  // namespace

// Returns 0 without setting the counts when there is no formula or the walk fails, although the
// buffers may by then hold some references.
short CQuire::ssGetReferedCells(short col, short row, char *cells, char *ranges,
                                short *cellCount, short *rangeCount) {
    const char *code = ssGetCellFormulaBin(col, row);
    if (!code) return 0;
    ReferenceLists lists{cells, ranges};
    int bad;
    if (!walkCellReads(*this, calcIndex_, sheet, code, col, row, appendReference, &lists, &bad)) {
        if (bad >= 0) ssEPrintf("ssIsCellRefered: Illegal opcode `%x'", bad);
        return 0;
    }
    *cellCount = lists.cellCount < kMaxCells ? lists.cellCount : short(kMaxCells);
    *rangeCount = lists.rangeCount < kMaxRanges ? lists.rangeCount : short(kMaxRanges);
    return 1;
}

short CQuire::ssIsCellRefered(short col, short row, short targetCol, short targetRow) {
    const char *code = ssGetCellFormulaBin(col, row);
    if (!code) return 0;
    Target target{targetCol, targetRow};
    int bad;
    // A failed walk does not change the answer: a target found earlier would have stopped the
    // walk, so the result here is 0. Only an unknown opcode is reported; a truncated program
    // passes silently.
    if (!walkCellReads(*this, calcIndex_, sheet, code, col, row, checkTarget, &target, &bad) &&
        bad >= 0)
        ssEPrintf("ssIsCellRefered: Illegal opcode `%x'", bad);
    return target.found ? 1 : 0;
}
