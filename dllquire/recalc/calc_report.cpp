// Diagnostics of the calc table: a dump to "calc.tab" and a traced
// natural-order recalculation through the error sink.
#include <cstdio>

#include "CQuire.h"

void CQuire::ssPrintCalcTbl() {
    if (!Recalc) return;
    std::FILE *out = std::fopen("calc.tab", "a");
    if (!out) return;
    std::fprintf(out, "\n************************************************\n");
    // Goes by array index, not list order, so the head (entry 0) and freed entries appear too; a
    // freed entry's next links the free list.
    for (int i = 0; i < Recalc->CTblEntrys; ++i) {
        const CalcEntry &e = Recalc->CalcTable[i];
        std::fprintf(out, "\nCalcEntry %d  row=%d  col=%u  flag=%x  next=%d  parent=%d", i, e.row,
                     unsigned(e.col), unsigned(e.flag), e.next, e.parent);
    }
    std::fclose(out);
}

void CQuire::ssCalcTblError(const char *label) {
    if (!Recalc) return;
    ssEPrintf("%s   Recalc->CTblEntrys %d  Recalc->ToOrder %d  CalcCount %d", label,
              Recalc->CTblEntrys, Recalc->ToOrder, CalcCount);
    // A count of 1 means only the list head exists.
    if (Recalc->CTblEntrys <= 1 || calcOrder != 0) return;
    CalcEntry *t = Recalc->CalcTable;
    // Each pass walks the whole list: with CalcCount 2 and links 0, 3, 1, 0, the entries evaluated
    // are 3, 1, 3, 1.
    for (int i = 0; i < CalcCount; ++i) {
        for (short e = t[0].next; e != 0; e = t[e].next) {
            ssEPrintf("ssRecalcFullTbl  i=%d  next %d  calc->col  %d    calc->row  %d", i, e,
                      t[e].col, t[e].row);
            // A nonzero result also cancels the passes still to come.
            if (ssEvalCellValue(t[e].col, t[e].row) != 0) return;
        }
    }
}
