// The plain algorithms of ordering and marking, written out step by step
// with the engine's public calls, for comparing the engine's faster ones
// against them.
#ifndef RECALC_REFERENCE_H
#define RECALC_REFERENCE_H

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CQuire.h"

namespace reference {

inline short read16(const char *p) {
    short v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void order(CQuire &q) {
    CalcEntry *t = q.Recalc->CalcTable;
    short prev = 0, cur = t[0].next;
    while (cur != 0) {
        short start = prev;
        if (t[cur].flag & 0x04) {
            prev = cur;
            cur = t[cur].next;
            continue;
        }
        t[cur].flag |= 0x04;
        char cells[1024], ranges[1024];
        short nc = 0, nr = 0;
        const short col = t[cur].col, row = t[cur].row;
        if (!q.ssGetReferedCells(col, row, cells, ranges, &nc, &nr)) {
            t[cur].flag = 0x08;
            t[prev].next = t[cur].next;
            t[cur].parent = 0;
            t[cur].next = q.Recalc->freeHead;
            q.Recalc->freeHead = cur;
            nc = nr = 0;
        }
        if (nc == 0 && nr == 0 && q.ssGetRecalcIndex(col, row) == 0) break;
        for (int i = 0; i < nc; ++i) {
            short c = read16(cells + 1 + 4 * i), r = read16(cells + 3 + 4 * i);
            if (short node = q.ssGetRecalcIndex(c, r)) prev = q.ssMoveRecalcNode(node, cur, prev);
        }
        for (int i = 0; i < nr; ++i) {
            const char *p = ranges + 1 + 8 * i;
            for (short c = read16(p); c <= read16(p + 4); ++c)
                for (short r = read16(p + 2); r <= read16(p + 6); ++r)
                    if (short node = q.ssGetRecalcIndex(c, r))
                        prev = q.ssMoveRecalcNode(node, cur, prev);
        }
        cur = t[start].next;
        prev = start;
    }
    q.Recalc->ToOrder = 0;
}

inline void markChain(CQuire &q, short e) {
    for (; e != 0; e = q.Recalc->CalcTable[e].parent) q.Recalc->CalcTable[e].flag |= 0x01;
}

inline void cellToCalc(CQuire &q, short col, short row) {
    CalcEntry *t = q.Recalc->CalcTable;
    for (short e = t[0].next; e != 0; e = t[e].next)
        if (!(t[e].flag & 0x01) && q.ssIsCellRefered(t[e].col, t[e].row, col, row))
            markChain(q, e);
}

// The update recalculation; `evaluated` receives the entries in the order
// they were evaluated.
inline void recalcUpdate(CQuire &q, std::vector<short> *evaluated) {
    if (q.Recalc->CTblEntrys <= 1) return;
    if (q.Recalc->ToOrder == 1) order(q);
    CalcEntry *t = q.Recalc->CalcTable;
    for (int pass = 0; pass < q.CalcCount; ++pass) {
        for (short e = t[0].next; e != 0; e = t[e].next) {
            if (!(t[e].flag & 0x01)) continue;
            if (evaluated) evaluated->push_back(e);
            if (q.ssEvalCellValue(t[e].col, t[e].row) != 0) return;
            t[e].flag &= ~0x01;
            markChain(q, t[e].parent);
            for (short s = t[e].next; s != 0; s = t[s].next)
                if (!(t[s].flag & 0x01) && q.ssIsCellRefered(t[s].col, t[s].row, t[e].col, t[e].row))
                    markChain(q, s);
        }
    }
}

// The full recalculation: ordered anew, then every pass in natural order or
// sweeping the used range column by column or row by row.
inline void recalcFull(CQuire &q) {
    q.Recalc->ToOrder = 1;
    if (q.Recalc->CTblEntrys <= 1) return;
    if (q.Recalc->ToOrder == 1) order(q);
    CalcEntry *t = q.Recalc->CalcTable;
    const RangeType u = q.usedRange;
    for (int pass = 0; pass < q.CalcCount; ++pass) {
        if (q.calcOrder == 1 || q.calcOrder == 0xFF) {
            const bool byRow = q.calcOrder == 0xFF;
            const int outerFrom = byRow ? u.row1 : u.col1, outerTo = byRow ? u.row2 : u.col2;
            const int innerFrom = byRow ? u.col1 : u.row1, innerTo = byRow ? u.col2 : u.row2;
            for (int a = outerFrom; a <= outerTo; ++a)
                for (int b = innerFrom; b <= innerTo; ++b) {
                    const short c = short(byRow ? b : a), r = short(byRow ? a : b);
                    if (q.ssGetCellAddr(c, r) && q.ssEvalCellValue(c, r) != 0) return;
                }
            continue;
        }
        for (short e = t[0].next; e != 0; e = t[e].next) {
            if (q.ssEvalCellValue(t[e].col, t[e].row) != 0) return;
            t[e].flag &= ~0x01;
        }
    }
}

// Makes `to` (a new worksheet) hold what `from` holds in its first cols x
// rows cells: the same formulas, numbers, flags and entry indexes, and the
// same calc table, so that the plain algorithms can run on `to` from the
// state the engine's own ran from. Cells must not hold texts.
inline void copyState(CQuire &from, CQuire &to, int cols, int rows) {
    for (short c = 0; c < cols; ++c)
        for (short r = 0; r < rows; ++r) {
            MemCell *m = from.ssGetCellAddr(c, r);
            if (!m) continue;
            if (m->formIndex >= 0)
                to.ssPutCellFormulaBin(c, r, from.ssGetCellFormulaBin(c, r));
            MemCell *n = to.ssGetCellAddr(c, r);
            if (!n) n = to.ssCreateCell(c, r);
            n->value = m->value;
            n->Flag = m->Flag;
            n->calcIndex = m->calcIndex;
        }
    while (to.Recalc->CTblEntrys < from.Recalc->CTblEntrys) to.ssAddToCalcTbl(0, 0);
    to.Recalc->CTblEntrys = from.Recalc->CTblEntrys;  // the array may be longer
    std::memcpy(to.Recalc->CalcTable, from.Recalc->CalcTable,
                sizeof(CalcEntry) * size_t(from.Recalc->CTblEntrys));
    to.Recalc->freeHead = from.Recalc->freeHead;
    to.Recalc->ToOrder = from.Recalc->ToOrder;
    to.Recalc->circular = from.Recalc->circular;
    to.CalcCount = from.CalcCount;
    to.calcOrder = from.calcOrder;
    to.usedRange = from.usedRange;
}

// Everything ordering and marking can change, as one comparable text.
inline std::string tableState(const CQuire &q) {
    std::string s = "free=" + std::to_string(q.Recalc->freeHead) +
                    " circular=" + std::to_string(q.Recalc->circular) +
                    " toOrder=" + std::to_string(q.Recalc->ToOrder) +
                    " entries=" + std::to_string(q.Recalc->CTblEntrys) + "\n";
    for (int i = 0; i < q.Recalc->CTblEntrys; ++i) {
        const CalcEntry &e = q.Recalc->CalcTable[i];
        s += std::to_string(i) + ": col=" + std::to_string(e.col) + " row=" + std::to_string(e.row) +
             " flag=" + std::to_string(e.flag) + " next=" + std::to_string(e.next) +
             " parent=" + std::to_string(e.parent) + "\n";
    }
    return s;
}

// The values of the first cols x rows cells, as one comparable text.
inline std::string sheetValues(CQuire &q, int cols, int rows) {
    std::string s;
    for (short c = 0; c < cols; ++c)
        for (short r = 0; r < rows; ++r) s += std::to_string(q.ssGetValue(c, r)) + " ";
    return s;
}

// Runs `engineStep` on the engine and `plainStep` on a copy of its state
// (cols x rows cells), and compares the tables and values they leave.
template <typename E, typename P>
void compareStep(CQuire &q, int cols, int rows, E engineStep, P plainStep,
                 const std::string &where) {
    CQuire plain;
    ASSERT_NE(plain.sslib_new(), nullptr);
    copyState(q, plain, cols, rows);
    engineStep(q);
    plainStep(plain);
    EXPECT_EQ(tableState(q), tableState(plain)) << where;
    EXPECT_EQ(sheetValues(q, cols, rows), sheetValues(plain, cols, rows)) << where;
    plain.sslib_close();
}

}  // namespace reference

#endif
