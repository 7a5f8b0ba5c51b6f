// The list functions @SUM, @MIN, @MAX, @COUNT, @AVG, @VAR and @STD.
//
// They differ in what counts: @SUM, @MIN and @MAX take numbers only; @COUNT
// counts every single argument and every non-empty cell of a range; @AVG
// divides the one by the other, so labels and references to blank cells
// enter an average as 0. Every argument is consumed on every path, even
// after an ERR has ended the looking.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "CQuire.h"
#include "engine/cell_value.h"
#include "stack.h"

using namespace evalstack;

namespace {

constexpr int kBlockRows = 64;  // rows per block of the cell store

// Calls visit(type, value, inRange) for each value the arguments hold: each
// argument that is not a range once, each cell of a range, column by
// column. The value is 0 for anything but a number. visit
// returns false to stop looking; the rest of the arguments are then stepped
// over unread. Returns the position past all the arguments.
// A copy of a visitor for the length of one walk, written back at its end;
// visitors that cannot be assigned (lambdas) are used in place.
template <class Visit, bool = std::is_copy_assignable<Visit>::value>
class Local {
public:
    explicit Local(Visit &v) : original_(v), copy_(v) {}
    Visit &get() { return copy_; }
    bool done(bool result) {
        original_ = copy_;
        return result;
    }

private:
    Visit &original_;
    Visit copy_;
};

template <class Visit>
class Local<Visit, false> {
public:
    explicit Local(Visit &v) : v_(v) {}
    Visit &get() { return v_; }
    bool done(bool result) { return result; }

private:
    Visit &v_;
};

// Reads the cells of a range column by column straight from the store's
// blocks: a block of 64 rows that does not exist holds blank cells only, and
// a row of a block without a row of cells likewise.
template <class Visit>
bool walkRange(CQuire &q, const OperandType &range, Visit &visit) {
    static char empty[1] = {0};
    // No cell exists outside the grid, and a range from a file may reach
    // far beyond it: walk only the part inside.
    const int c1 = std::max<int>(range.col1, 0), c2 = std::min<int>(range.col2, wk1::kColumns - 1);
    const int r1 = std::max<int>(range.row1, 0), r2 = std::min<int>(range.row2, wk1::kRows - 1);
    const spreadsheet *sheet = q.sheet;
    // A visitor that holds its state by value works on a local copy, which
    // the compiler can keep in registers over the whole walk.
    Local<Visit> local(visit);
    for (int c = c1; c <= c2; ++c) {
        for (int r = r1; r <= r2;) {
            const int blockEnd = std::min(r2, (r | (kBlockRows - 1)));
            const block_ptr *block = sheet ? sheet->blocks[(c >> 5) * 128 + (r >> 6)] : nullptr;
            for (; r <= blockEnd; ++r) {
                const row_cell *cells = block ? block->rows[r & (kBlockRows - 1)] : nullptr;
                double value;
                char *text;
                unsigned char type = cellValueOf(cells ? cells->cells[c & 31] : nullptr, &value, &text, empty);
                if (!local.get()(type, type == TYPE_NUMBER ? value : 0.0, true)) return local.done(false);
            }
        }
    }
    return local.done(true);
}

template <class Visit>
short walk(CQuire &q, unsigned char *stack, short pos, short argc, Visit &&visit) {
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

// The running sum, maximum or minimum, held by value (see Local).
template <Keep keep>
struct Aggregator {
    unsigned char status = 0;
    bool any = false;
    double value = 0.0;
    bool operator()(unsigned char type, double v, bool) {
        if (type != TYPE_NUMBER) return noteSpecial(type, &status);
        if (!any)
            value = v;
        else if (keep == Keep::Sum)
            value += v;
        else if (keep == Keep::Max ? v > value : v < value)
            value = v;
        any = true;
        return true;
    }
};

template <Keep keep>
Outcome aggregate(CQuire &q, unsigned char *stack, short top, short argc) {
    Aggregator<keep> a;
    const short end = walk(q, stack, top, argc, a);
    return Outcome{a.status, a.value, end};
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
    Outcome sum = aggregate<Keep::Sum>(q, stack, top, argc);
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
    return deliver(aggregate<Keep::Sum>(*this, stack, *top, argc), top, result);
}

short CQuire::ssAtMAX(unsigned char *stack, short *top, short argc, ResultType *result) {
    return deliver(aggregate<Keep::Max>(*this, stack, *top, argc), top, result);
}

short CQuire::ssAtMIN(unsigned char *stack, short *top, short argc, ResultType *result) {
    return deliver(aggregate<Keep::Min>(*this, stack, *top, argc), top, result);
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
