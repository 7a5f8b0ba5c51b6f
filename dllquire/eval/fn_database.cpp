// Database @functions: @DSUM, @DCOUNT, @DAVG, @DMIN, @DMAX, @DVAR, @DSTD.
//
// All take (input range, offset, criteria range). The input's first row
// holds field names, each row below it a record; the field aggregated is
// the column `offset` to the right of the input's first column, inside the
// input or not. The records that the criteria select (criteria.cpp) are
// visited top to bottom.
#include <algorithm>
#include <cmath>

#include "CQuire.h"
#include "criteria_plan.h"
#include "results.h"
#include "engine/cell_lookup.h"
#include "engine/diagnostics.h"
#include "recalc/hidden_reads.h"
#include "special_values.h"
#include "wk1/opcodes.h"

using namespace evalresult;

namespace {

struct Table {
    RangeType input;
    RangeType criteria;
    int fieldCol;  // may lie beyond the grid: then no record has a field cell
};

// Takes the three arguments off the stack, whatever they are. False when
// they are not two ranges and an offset >= 0.
bool readTable(CQuire &q, unsigned char *stack, short *top, Table *t) {
    short pos = *top;
    OperandType criteria, offset, input;
    q.ssGetArgValue(&criteria, stack, &pos, 0);
    q.ssGetArgValue(&offset, stack, &pos, 0);
    q.ssGetArgValue(&input, stack, &pos, 0);
    *top = pos;
    if (input.type != TYPE_RANGE || criteria.type != TYPE_RANGE) return false;
    if (offset.type != TYPE_NUMBER && offset.type != TYPE_BLANK) return false;
    const double off = offset.type == TYPE_NUMBER ? offset.value : 0.0;
    if (!(off >= 0)) return false;
    t->input = {input.col1, input.row1, input.col2, input.row2};
    t->criteria = {criteria.col1, criteria.row1, criteria.col2, criteria.row2};
    // Any offset past the grid's width lands on a column without cells.
    t->fieldCol = off < wk1::kColumns ? input.col1 + int(off) : input.col1 + wk1::kColumns;
    return true;
}

// Calls visit(type, value) with the field cell of each selected record:
// the code of ssGetCellValue, and the number (0 for anything else). visit
// returns false to stop.
template <class Visit>
void forEachRecord(CQuire &q, const Table &t, Visit visit) {
    RangeType input = t.input;
    CriteriaPlan plan;
    planCriteria(q, t.input, t.criteria, &plan);
    // Records outside the grid hold no cells and are not part of the table,
    // as the list functions leave them out of their ranges; a range from a
    // file may reach row 32767.
    const int first = std::max(input.row1 + 1, 0), last = std::min<int>(input.row2, wk1::kRows - 1);
    for (int r = first; r <= last; ++r) {
        if (!meetsCriteria(q, plan, short(r))) continue;
        unsigned char type = TYPE_BLANK;
        double value = 0;
        if (validCellAddress(t.fieldCol, r)) {
            char *text;
            type = q.ssGetCellValue(short(t.fieldCol), short(r), &value, &text);
        }
        if (!visit(type, type == TYPE_NUMBER ? value : 0.0)) return;
    }
}

// @DSUM and @DCOUNT of one walk: status is 0, or NA or ERR from a field
// cell (ERR wins).
struct Totals {
    unsigned char status = 0;
    double sum = 0;
    double count = 0;  // field cells with any content
};

Totals totals(CQuire &q, const Table &t) {
    Totals s;
    forEachRecord(q, t, [&](unsigned char type, double v) {
        if (type != TYPE_BLANK) s.count += 1;
        if (type == TYPE_NUMBER) s.sum += v;
        if (type == TYPE_ERR) s.status = TYPE_ERR;
        if (type == TYPE_NA && s.status == 0) s.status = TYPE_NA;
        return true;
    });
    return s;
}

// The mean: the sum over the count, so labels in the field count in the
// divisor and add nothing. Status ERR when nothing counted.
struct Mean {
    unsigned char status;
    double value;
};

Mean mean(CQuire &q, const Table &t) {
    Totals s = totals(q, t);
    if (s.status) return {s.status, 0};
    if (s.count == 0) return {TYPE_ERR, 0};
    return {0, s.sum / s.count};
}

// The population variance about the mean, over the numbers of the field.
// Any ERR or NA on the way, and a field without a number to vary, give ERR.
Mean variance(CQuire &q, const Table &t) {
    Mean m = mean(q, t);
    if (m.status) return {TYPE_ERR, 0};
    double squares = 0, n = 0;
    forEachRecord(q, t, [&](unsigned char type, double v) {
        if (type != TYPE_NUMBER) return true;
        squares += (v - m.value) * (v - m.value);
        n += 1;
        return true;
    });
    if (n == 0) return {TYPE_ERR, 0};
    return {0, squares / n};
}

// A field cell that holds no number counts as 0. The first record sets the
// start; later ones replace it only when strictly beyond it.
double extreme(CQuire &q, const Table &t, bool largest) {
    bool any = false;
    double best = 0;
    forEachRecord(q, t, [&](unsigned char, double v) {
        if (!any || (largest ? v > best : v < best)) best = v;
        any = true;
        return true;
    });
    return best;
}

// The steps every member shares: the count, then the three arguments.
// Memory running out while criteria formulas are evaluated leaves records
// unselected that may qualify: the result is then ERR, as for the other
// functions that run out of memory, not a wrong number.
template <class Compute>
short database(CQuire &q, unsigned char *stack, short *top, short argc, ResultType *result,
               Compute compute) {
    if (argc != 3) return finish(result, TYPE_UNUSABLE);
    Table t;
    if (!readTable(q, stack, top, &t)) return special(result, TYPE_ERR);
    noteDatabaseReads(q, t.input, t.fieldCol, t.criteria);  // reads its ranges do not name
    const long memoryFailures = quireMemErrCount();
    short rc = compute(t);
    return quireMemErrCount() == memoryFailures ? rc : special(result, TYPE_ERR);
}

}  // namespace

short CQuire::ssAtDSUM(unsigned char *stack, short *top, short argc, ResultType *result) {
    return database(*this, stack, top, argc, result, [&](const Table &t) {
        Totals s = totals(*this, t);
        return s.status ? special(result, s.status) : number(result, s.sum);
    });
}

short CQuire::ssAtDCOUNT(unsigned char *stack, short *top, short argc, ResultType *result) {
    return database(*this, stack, top, argc, result,
                    [&](const Table &t) { return number(result, totals(*this, t).count); });
}

short CQuire::ssAtDAVG(unsigned char *stack, short *top, short argc, ResultType *result) {
    return database(*this, stack, top, argc, result, [&](const Table &t) {
        Mean m = mean(*this, t);
        return m.status ? special(result, m.status) : number(result, m.value);
    });
}

short CQuire::ssAtDMIN(unsigned char *stack, short *top, short argc, ResultType *result) {
    return database(*this, stack, top, argc, result,
                    [&](const Table &t) { return number(result, extreme(*this, t, false)); });
}

short CQuire::ssAtDMAX(unsigned char *stack, short *top, short argc, ResultType *result) {
    return database(*this, stack, top, argc, result,
                    [&](const Table &t) { return number(result, extreme(*this, t, true)); });
}

short CQuire::ssAtDVAR(unsigned char *stack, short *top, short argc, ResultType *result) {
    return database(*this, stack, top, argc, result, [&](const Table &t) {
        Mean v = variance(*this, t);
        return v.status ? special(result, v.status) : number(result, v.value);
    });
}

short CQuire::ssAtDSTD(unsigned char *stack, short *top, short argc, ResultType *result) {
    return database(*this, stack, top, argc, result, [&](const Table &t) {
        Mean v = variance(*this, t);
        return v.status ? special(result, v.status) : number(result, std::sqrt(v.value));
    });
}
