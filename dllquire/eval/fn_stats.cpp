// The list functions @SUM, @MIN, @MAX, @COUNT, @AVG, @VAR and @STD.
//
// They differ in what counts: @SUM, @MIN and @MAX take numbers only; @COUNT
// counts every single argument and every non-empty cell of a range; @AVG
// divides the one by the other, so labels and references to blank cells
// enter an average as 0. Every argument is consumed on every path, even
// after an ERR has ended the looking.
#include <algorithm>
#include <cmath>

#include "CQuire.h"
#include "stack.h"

using namespace evalstack;

namespace {

// Calls visit(type, value, inRange) for each value the arguments hold: each
// argument that is not a range once, each cell of a range, column by
// column. The value is 0 for anything but a number. visit
// returns false to stop looking; the rest of the arguments are then stepped
// over unread. Returns the position past all the arguments.
template <class Visit>
bool walkRange(CQuire &q, const OperandType &range, Visit &visit) {
    // No cell exists outside the grid, and a range from a file may reach
    // far beyond it: walk only the part inside.
    const int c1 = std::max<int>(range.col1, 0), c2 = std::min<int>(range.col2, wk1::kColumns - 1);
    const int r1 = std::max<int>(range.row1, 0), r2 = std::min<int>(range.row2, wk1::kRows - 1);
    for (int c = c1; c <= c2; ++c)
        for (int r = r1; r <= r2; ++r) {
            double value;
            char *text;
            unsigned char type = q.ssGetCellValue(short(c), short(r), &value, &text);
            if (!visit(type, type == TYPE_NUMBER ? value : 0.0, true)) return false;
        }
    return true;
}

template <class Visit>
short walk(CQuire &q, unsigned char *stack, short pos, short argc, Visit visit) {
    OperandType arg;
    for (short i = 0; i < argc; ++i) {
        q.ssGetArgValue(&arg, stack, &pos, 0);
        const bool looking = arg.type == TYPE_RANGE
                                 ? walkRange(q, arg, visit)
                                 : visit(arg.type, arg.type == TYPE_NUMBER ? arg.value : 0.0, false);
        if (!looking) return skipEntries(stack, pos, argc - i - 1);
    }
    return pos;
}

// A list function's outcome: status 0, NA or ERR, the value, and the
// position past the arguments.
struct Outcome {
    unsigned char status;
    double value;
    short end;
};

short deliver(const Outcome &o, short *top, ResultType *result) {
    *top = o.end;
    result->type = o.status;
    result->value = o.value;
    return o.status;
}

// NA sticks unless ERR comes; ERR ends the looking.
bool noteSpecial(unsigned char type, unsigned char *status) {
    if (type == TYPE_NA && *status == 0) *status = TYPE_NA;
    if (type != TYPE_ERR) return true;
    *status = TYPE_ERR;
    return false;
}

enum class Keep { Sum, Max, Min };

Outcome aggregate(CQuire &q, unsigned char *stack, short top, short argc, Keep keep) {
    Outcome o{0, 0.0, top};
    bool any = false;
    o.end = walk(q, stack, top, argc, [&](unsigned char type, double v, bool) {
        if (type != TYPE_NUMBER) return noteSpecial(type, &o.status);
        if (!any)
            o.value = v;
        else if (keep == Keep::Sum)
            o.value += v;
        else if (keep == Keep::Max ? v > o.value : v < o.value)
            o.value = v;
        any = true;
        return true;
    });
    return o;
}

// Never ERR or NA: those count like anything else.
Outcome count(CQuire &q, unsigned char *stack, short top, short argc) {
    Outcome o{0, 0.0, top};
    o.end = walk(q, stack, top, argc, [&](unsigned char type, double, bool inRange) {
        if (!inRange || type != TYPE_BLANK) o.value += 1;
        return true;
    });
    return o;
}

Outcome mean(CQuire &q, unsigned char *stack, short top, short argc) {
    Outcome sum = aggregate(q, stack, top, argc, Keep::Sum);
    if (sum.status != 0) return sum;
    Outcome n = count(q, stack, top, argc);
    if (n.value == 0) return {TYPE_ERR, 0.0, n.end};
    return {0, sum.value / n.value, n.end};
}

// The population variance. Texts count as 0 here, blanks not at all, so a
// lone reference to a blank cell divides 0 by 0.
Outcome variance(CQuire &q, unsigned char *stack, short top, short argc) {
    Outcome m = mean(q, stack, top, argc);
    double squares = 0, n = 0;
    if (m.status != TYPE_ERR) {
        m.end = walk(q, stack, top, argc, [&](unsigned char type, double v, bool) {
            if (type == TYPE_NUMBER || type == TYPE_TEXT) {
                squares += (v - m.value) * (v - m.value);
                n += 1;
                return true;
            }
            return noteSpecial(type, &m.status);
        });
    }
    return {m.status, squares / n, m.end};
}

}  // namespace

short CQuire::ssAtSUM(unsigned char *stack, short *top, short argc, ResultType *result) {
    return deliver(aggregate(*this, stack, *top, argc, Keep::Sum), top, result);
}

short CQuire::ssAtMAX(unsigned char *stack, short *top, short argc, ResultType *result) {
    return deliver(aggregate(*this, stack, *top, argc, Keep::Max), top, result);
}

short CQuire::ssAtMIN(unsigned char *stack, short *top, short argc, ResultType *result) {
    return deliver(aggregate(*this, stack, *top, argc, Keep::Min), top, result);
}

short CQuire::ssAtCOUNT(unsigned char *stack, short *top, short argc, ResultType *result) {
    return deliver(count(*this, stack, *top, argc), top, result);
}

short CQuire::ssAtAVG(unsigned char *stack, short *top, short argc, ResultType *result) {
    return deliver(mean(*this, stack, *top, argc), top, result);
}

short CQuire::ssAtVAR(unsigned char *stack, short *top, short argc, ResultType *result) {
    return deliver(variance(*this, stack, *top, argc), top, result);
}

short CQuire::ssAtSTD(unsigned char *stack, short *top, short argc, ResultType *result) {
    Outcome o = variance(*this, stack, *top, argc);
    o.value = o.status == 0 ? std::sqrt(o.value) : 0.0;
    return deliver(o, top, result);
}
