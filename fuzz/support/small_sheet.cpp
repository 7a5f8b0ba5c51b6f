#include "small_sheet.h"

#include "CQuire.h"

namespace fuzz {

namespace {

void formula(CQuire &q, short col, short row, const char *text) {
    q.ssPutCellFormulaStr(col, row, 127, text);
}

}  // namespace

void fillSmallSheet(CQuire &q) {
    // Column A: numbers.
    const double numbers[] = {0, 1, -2.5, 1e300, 3.25e-310, 42, 7, 65536};
    for (short r = 0; r < 8; ++r) q.ssPutValue(0, r, numbers[r]);
    // Column B: labels, each alignment, an empty one and a long one.
    const char *labels[] = {"'left", "\"right", "^centre", "|hidden", "'", "'12", "'a*b?c",
                            "'a label of some length to be cut somewhere down the line"};
    for (short r = 0; r < 8; ++r) q.ssPutLabel(1, r, labels[r]);
    // Column C: formulas over the numbers and labels; ERR and NA cells.
    formula(q, 2, 0, "+A1+A2*A3");
    formula(q, 2, 1, "@SUM(A1..A8)");
    formula(q, 2, 2, "+B1&B3");
    formula(q, 2, 3, "1/0");
    formula(q, 2, 4, "@NA");
    formula(q, 2, 5, "@IF(A2>0,C1,C2)");
    q.ssPutCellFlag(2, 6, CELL_ERR);
    q.ssPutCellFlag(2, 7, CELL_NA);
    // D1..F6: a database with field names; H1..H3 its criteria.
    const char *fields[] = {"NAME", "COST", "QTY"};
    for (short c = 0; c < 3; ++c) q.ssPutLabel(short(3 + c), 0, fields[c]);
    const char *names[] = {"Pump", "pipe", "Valve", "tank", "PUMP"};
    for (short r = 1; r <= 5; ++r) {
        q.ssPutLabel(3, r, names[r - 1]);
        q.ssPutValue(4, r, 50.0 * r);
        q.ssPutValue(5, r, 10 - r);
    }
    q.ssPutLabel(7, 0, "COST");
    q.ssPutValue(7, 1, 100);
    formula(q, 7, 2, "+E2>150");
    // A formula reading the free cells, so that they take part in ordering.
    formula(q, 2, 8, "@SUM(I1..P16)");
}

}  // namespace fuzz
