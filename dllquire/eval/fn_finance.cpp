// Financial @functions: annuities (@PMT, @PV, @FV, @RATE, @TERM, @CTERM),
// depreciation (@SLN, @SYD, @DDB) and cash flows over a row or a column of
// cells (@NPV, @IRR).
//
// Every argument must be a plain number, and the cash-flow argument a range
// written as one: a blank cell, a text, a one-cell range where a number is
// wanted, ERR and NA all give ERR. Inside a cash-flow range, on the other
// hand, blanks and labels count as 0, while an ERR cell makes the result
// ERR and an NA cell (with no ERR) makes it NA: a broken row of flows must
// not pass for one of zeros.
#include <cmath>

#include "CQuire.h"
#include "results.h"
#include "engine/alloc.h"
#include "finance.h"
#include "stack.h"

using namespace evalstack;

using namespace evalresult;

namespace {

double magnitude(double x) { return x > 0 ? x : -x; }

// The arguments of one call in formula order; `range` holds the cash-flow
// range of @NPV and @IRR.
struct Args {
    double v[4];
    RangeType range;
};

// Consumes the `count` arguments and reads them on the way. False unless
// argument `rangeAt` (-1: none) is a range and every other one a number.
bool takeArgs(CQuire &q, unsigned char *stack, short *top, int count, int rangeAt, Args *a) {
    short pos = *top;
    bool usable = true;
    for (int i = count - 1; i >= 0; --i) {
        OperandType x;
        q.ssGetArgValue(&x, stack, &pos, 0);
        if (i == rangeAt) {
            usable = usable && x.type == TYPE_RANGE;
            a->range = RangeType{x.col1, x.row1, x.col2, x.row2};
        } else {
            usable = usable && x.type == TYPE_NUMBER;
            a->v[i] = x.value;
        }
    }
    *top = pos;
    return usable;
}

// A formula over the arguments in formula order; false for ERR.
using Formula = bool (*)(const double *a, double *out);

short compute(CQuire &q, unsigned char *stack, short *top, short argc, short need,
              ResultType *result, Formula f) {
    if (argc != need) return finish(result, TYPE_UNUSABLE);
    Args a;
    double out;
    if (!takeArgs(q, stack, top, need, -1, &a) || !f(a.v, &out)) return finish(result, TYPE_ERR);
    return number(result, out);
}

// ---- annuities -----------------------------------------------------------

// principal, rate, periods. A zero rate is an even split; otherwise a
// discount that leaves nothing to divide (no periods, or a rate too small
// to show in (1 + r)^-n) is ERR.
bool payment(const double *a, double *out) {
    const double p = a[0], r = a[1], n = a[2];
    if (r == 0) {
        *out = p / n;
        return true;
    }
    const double discount = std::pow(1 + r, -n);
    if (n == 0 || discount == 1) return false;
    *out = p * (r / (1 - discount));
    return true;
}

// payment, rate, periods. At a zero rate the annuity's limit, payment x
// periods, as for @FV.
bool presentValue(const double *a, double *out) {
    const double pay = a[0], r = a[1], n = a[2];
    *out = r == 0 ? pay * n : pay * ((1 - std::pow(1 + r, -n)) / r);
    return true;
}

// payment, rate, periods
bool futureValue(const double *a, double *out) {
    const double pay = a[0], r = a[1], n = a[2];
    *out = r == 0 ? pay * n : pay * (((std::pow(1 + r, n) - 1) / r));
    return true;
}

// future value, present value, periods
bool periodicRate(const double *a, double *out) {
    const double fv = a[0], pv = a[1], n = a[2];
    if (pv == 0 || n == 0) return false;
    *out = std::pow(fv / pv, 1 / n) - 1;
    return true;
}

// payment, rate, future value. A zero payment is not refused: the
// logarithm of infinity gives what it gives.
bool term(const double *a, double *out) {
    const double pay = a[0], r = a[1], fv = a[2];
    if (r <= 0) return false;
    *out = std::log(1 + fv * r / pay) / std::log(1 + r);
    return true;
}

// rate, future value, present value
bool compoundTerm(const double *a, double *out) {
    const double r = a[0], fv = a[1], pv = a[2];
    if (pv == 0) return false;
    *out = std::log(fv / pv) / std::log(1 + r);
    return true;
}

// ---- depreciation --------------------------------------------------------

// cost, salvage, life
bool straightLine(const double *a, double *out) {
    const double cost = a[0], salvage = a[1], life = a[2];
    if (life == 0) return false;
    *out = (cost - salvage) / life;
    return true;
}

// cost, salvage, life, period
bool sumOfYears(const double *a, double *out) {
    const double cost = a[0], salvage = a[1], life = a[2], period = a[3];
    if (life <= 0 || period > life) return false;
    *out = (cost - salvage) * (life - period + 1) / (life * ((life + 1) / 2));
    return true;
}

// cost, salvage, life, period: the declining balance at twice the
// straight-line rate. Short lives (up to 6 periods) write the rest down to
// salvage in their last period, phased in over its last 0.31; a period may
// overrun the life by 0.0001 to absorb rounding in the caller's count.
double ddbRule(double cost, double salvage, double life, double period) {
    const double f = 1 - 2 / life;
    double depreciation = cost * std::pow(f, period - 1) * 2 / life;
    if (life <= 6 && period > life - 0.31) {
        const double p = period < life ? period : life;
        depreciation += (cost * std::pow(f, life) - salvage) * ((p - life) / 0.31 + 1);
    }
    return depreciation;
}

// The book value at the start of `period`: the balance the declining rule
// leaves, cost x f^(period - 1), but never below salvage. For a whole period
// that is exactly what the capped periods before it leave (they never reach
// the short-life correction, which only a life's last period has); between
// whole periods it is the same balance taken at that point.
double ddbBookValue(double cost, double salvage, double life, double period) {
    const double balance = cost * std::pow(1 - 2 / life, period - 1);
    return balance > salvage ? balance : salvage;
}

// Never below salvage: the period's depreciation is the rule's, capped at
// the book value above salvage and never negative, so that the periods of
// any life add up to at most cost - salvage.
bool decliningBalance(const double *a, double *out) {
    const double cost = a[0], salvage = a[1], life = a[2], period = a[3];
    if (life <= 0 || period <= 0 || period > life + 0.0001) return false;
    const double d = ddbRule(cost, salvage, life, period);
    const double book = ddbBookValue(cost, salvage, life, period);
    if (!std::isfinite(d) || !std::isfinite(book)) return false;
    const double room = book - salvage > 0 ? book - salvage : 0;
    *out = d < 0 ? 0 : d > room ? room : d;
    return true;
}

// A range of cells, walked in order, 0-based index k.
template <class Visit>
void eachCell(const RangeType &r, Visit visit) {
    int k = 0;
    if (r.row1 == r.row2) {
        for (int col = r.col1; col <= r.col2; ++col) visit(short(col), r.row1, k++);
    } else {
        for (int row = r.row1; row <= r.row2; ++row) visit(r.col1, short(row), k++);
    }
}

bool oneDimensional(const RangeType &r) { return r.row1 == r.row2 || r.col1 == r.col2; }

// One cell of a cash flow: its number, 0 for a blank or a label. An ERR
// cell makes *status ERR, an NA cell makes it NA unless it is ERR already.
double flowValue(CQuire &q, short col, short row, short *status) {
    double value;
    char *text;
    switch (q.ssGetCellValue(col, row, &value, &text)) {
        case TYPE_ERR: *status = TYPE_ERR; return 0;
        case TYPE_NA:
            if (*status != TYPE_ERR) *status = TYPE_NA;
            return 0;
        case TYPE_NUMBER: return value;
        default: return 0;
    }
}

}  // namespace

// ---- supporting methods --------------------------------------------------

double CQuire::ssAbsVal(double x) { return magnitude(x); }

// A range from a file may lie partly or wholly outside the grid; its cells
// there read as 0 like any empty cell. A count that a short cannot hold
// (only such a range has one) is refused like a wrong shape.
short CQuire::ssMakeValArray(RangeType *range, double **values, short *count) {
    *values = nullptr;
    *count = 0;
    RangeType r = *range;
    ssOrderRange(&r);
    if (!oneDimensional(r)) return TYPE_ERR;
    const long cells = r.row1 == r.row2 ? long(r.col2) - r.col1 + 1 : long(r.row2) - r.row1 + 1;
    if (cells > 32767) return TYPE_ERR;
    double *array = static_cast<double *>(quireAlloc(size_t(cells) * sizeof(double)));
    if (!array) {
        sslib_mem_err("ssMakeValArray::ValArray");
        return TYPE_ERR;
    }
    short status = 0;
    eachCell(r, [&](short col, short row, int k) { array[k] = flowValue(*this, col, row, &status); });
    if (status != 0) {
        quireFree(array);
        return status;
    }
    *values = array;
    *count = short(cells);
    return 0;
}

// The first value is discounted by one full period.
short CQuire::ssGetNPV(double rate, RangeType *range, double *result) {
    *result = 0;
    ssOrderRange(range);
    if (!oneDimensional(*range)) return TYPE_ERR;
    double sum = 0;
    short status = 0;
    eachCell(*range, [&](short col, short row, int k) {
        sum += flowValue(*this, col, row, &status) / std::pow(1 + rate, k + 1);
    });
    if (status != 0) return status;
    *result = sum;
    return 0;
}

// ---- handlers --------------------------------------------------------------

short CQuire::ssAtPMT(unsigned char *stack, short *top, short argc, ResultType *result) {
    return compute(*this, stack, top, argc, 3, result, payment);
}

short CQuire::ssAtPV(unsigned char *stack, short *top, short argc, ResultType *result) {
    return compute(*this, stack, top, argc, 3, result, presentValue);
}

short CQuire::ssAtFV(unsigned char *stack, short *top, short argc, ResultType *result) {
    return compute(*this, stack, top, argc, 3, result, futureValue);
}

short CQuire::ssAtRATE(unsigned char *stack, short *top, short argc, ResultType *result) {
    return compute(*this, stack, top, argc, 3, result, periodicRate);
}

short CQuire::ssAtTERM(unsigned char *stack, short *top, short argc, ResultType *result) {
    return compute(*this, stack, top, argc, 3, result, term);
}

short CQuire::ssAtCTERM(unsigned char *stack, short *top, short argc, ResultType *result) {
    return compute(*this, stack, top, argc, 3, result, compoundTerm);
}

short CQuire::ssAtSLN(unsigned char *stack, short *top, short argc, ResultType *result) {
    return compute(*this, stack, top, argc, 3, result, straightLine);
}

short CQuire::ssAtSYD(unsigned char *stack, short *top, short argc, ResultType *result) {
    return compute(*this, stack, top, argc, 4, result, sumOfYears);
}

short CQuire::ssAtDDB(unsigned char *stack, short *top, short argc, ResultType *result) {
    return compute(*this, stack, top, argc, 4, result, decliningBalance);
}

// @NPV(rate, range)
short CQuire::ssAtNPV(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 2) return finish(result, TYPE_UNUSABLE);
    Args a;
    double npv;
    if (!takeArgs(*this, stack, top, 2, 1, &a)) return finish(result, TYPE_ERR);
    const short status = ssGetNPV(a.v[0], &a.range, &npv);
    if (status != 0) return special(result, (unsigned char)status);
    return number(result, npv);
}

// @IRR(guess, range): a rate above -100 %, or ERR (flows of one sign have
// none). A single flow has no rate; it gives a text of one blank, which a
// sheet shows as an empty cell.
short CQuire::ssAtIRR(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 2) return finish(result, TYPE_UNUSABLE);
    Args a;
    if (!takeArgs(*this, stack, top, 2, 1, &a)) return finish(result, TYPE_ERR);
    double *flows;
    short count;
    const short status = ssMakeValArray(&a.range, &flows, &count);
    if (status != 0) return special(result, (unsigned char)status);
    if (count == 1) {
        quireFree(flows);
        result->text[0] = ' ';
        result->text[1] = '\0';
        return finish(result, TYPE_STRING);
    }
    const size_t work = (size_t(count) + 1) * sizeof(double);
    double *b = static_cast<double *>(quireAlloc(work));
    double *c = b ? static_cast<double *>(quireAlloc(work)) : nullptr;
    if (!b) sslib_mem_err("ssAtIRR::Barray");
    else if (!c) sslib_mem_err("ssAtIRR::Crray");
    finance::IrrSolution s{false, 0.0, 0};
    if (b && c) s = finance::irrRate(flows, count, a.v[0], b, c);
    quireFree(c);
    quireFree(b);
    quireFree(flows);
    return s.found ? number(result, s.rate) : finish(result, TYPE_ERR);
}
