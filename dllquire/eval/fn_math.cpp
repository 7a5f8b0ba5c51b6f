// Mathematical and logical @functions.
//
// The one-argument functions pass ERR and NA through; the two-argument ones
// (@MOD, @ATAN2, @ROUND) accept plain numbers only and make everything else
// ERR, NA included.
#include <atomic>
#include <cmath>
#include <cstdint>

#include "CQuire.h"
#include "results.h"
#include "engine/labels.h"
#include "stack.h"

using namespace evalstack;

using namespace evalresult;

namespace {

// ---- one argument --------------------------------------------------------

// `refuses` is written as the ERR condition rather than as the domain; a
// result that is no ordinary number (@EXP(1000), a NaN) becomes ERR where
// the dispatcher pushes it.
struct Unary {
    double (*compute)(double);
    bool (*refuses)(double);
};

bool never(double) { return false; }
bool notPositive(double x) { return x <= 0; }
bool negative(double x) { return x < 0; }
bool outsideUnit(double x) { return x < -1 || x > 1; }

// Toward zero at any magnitude: a cost of three billion stays three billion.
// A NaN stays a NaN; a zero result is a plain zero, never a negative one.
double truncateTowardZero(double x) { return std::trunc(x) + 0.0; }

double absolute(double x) { return std::fabs(x); }
double squareRoot(double x) { return std::sqrt(x) + 0.0; }
double log10Of(double x) { return std::log10(x); }
double lnOf(double x) { return std::log(x); }
double expOf(double x) { return std::exp(x); }
double sinOf(double x) { return std::sin(x); }
double cosOf(double x) { return std::cos(x); }
double tanOf(double x) { return std::tan(x); }
double atanOf(double x) { return std::atan(x); }
double asinOf(double x) { return std::asin(x); }
double acosOf(double x) { return std::acos(x); }

// Pops the argument, a one-cell range read as its cell.
short unary(CQuire &q, unsigned char *stack, short *top, ResultType *result, const Unary &f) {
    OperandType x;
    q.ssGetArgValue(&x, stack, top, 1);
    switch (x.type) {
        case TYPE_ERR:
        case TYPE_NA:
        case TYPE_UNUSABLE: return finish(result, x.type);
        case TYPE_TEXT: return finish(result, TYPE_ERR);
        default: break;
    }
    double v = x.type == TYPE_BLANK ? 0.0 : x.value;
    if (f.refuses(v)) return finish(result, TYPE_ERR);
    return number(result, f.compute(v));
}

// ---- two arguments -------------------------------------------------------

// Reads (x, y) on a local copy and consumes both. False unless both are
// plain numbers: blanks, texts, ranges, ERR and NA all fail.
bool twoNumbers(CQuire &q, unsigned char *stack, short *top, double *x, double *y) {
    short pos = *top;
    OperandType second, first;
    q.ssGetArgValue(&second, stack, &pos, 0);
    q.ssGetArgValue(&first, stack, &pos, 0);
    *top = pos;
    if (first.type != TYPE_NUMBER || second.type != TYPE_NUMBER) return false;
    *x = first.value;
    *y = second.value;
    return true;
}

// ---- tests ---------------------------------------------------------------

short typeTest(CQuire &q, unsigned char *stack, short *top, ResultType *result,
               unsigned char tested) {
    OperandType x;
    q.ssGetArgValue(&x, stack, top, 1);
    if (x.type == TYPE_UNUSABLE) return finish(result, TYPE_UNUSABLE);
    return number(result, x.type == tested ? 1 : 0);
}

// ---- @RAND ---------------------------------------------------------------

// A 32-bit linear congruential generator whose bits 16-30 are taken: one
// sequence for the life of the process, from the same start in every
// process, never seeded.
std::atomic<uint32_t> gRandState{1};

int nextRandom() {
    uint32_t state = gRandState.load(std::memory_order_relaxed), next;
    do {
        next = state * 1103515245u + 12345u;
    } while (!gRandState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return int((next >> 16) & 0x7FFF);
}

}  // namespace

#define QUIRE_UNARY(id, compute, refuses)                                               \
    short CQuire::ssAt##id(unsigned char *stack, short *top, short, ResultType *result) { \
        return unary(*this, stack, top, result, Unary{compute, refuses});                 \
    }

QUIRE_UNARY(INT, truncateTowardZero, never)
QUIRE_UNARY(SQRT, squareRoot, negative)
QUIRE_UNARY(LOG, log10Of, notPositive)
QUIRE_UNARY(LN, lnOf, notPositive)
QUIRE_UNARY(EXP, expOf, never)
QUIRE_UNARY(SIN, sinOf, never)
QUIRE_UNARY(COS, cosOf, never)
QUIRE_UNARY(TAN, tanOf, never)
QUIRE_UNARY(ATAN, atanOf, never)
QUIRE_UNARY(ASIN, asinOf, outsideUnit)
QUIRE_UNARY(ACOS, acosOf, outsideUnit)
#undef QUIRE_UNARY

// The only one-argument function that checks its count.
short CQuire::ssAtABS(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return finish(result, TYPE_UNUSABLE);
    return unary(*this, stack, top, result, Unary{absolute, never});
}

// The result takes the sign of y.
short CQuire::ssAtMOD(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 2) return finish(result, TYPE_UNUSABLE);
    double x, y;
    if (!twoNumbers(*this, stack, top, &x, &y) || y == 0) return finish(result, TYPE_ERR);
    return number(result, x - std::floor(x / y) * y);
}

// @ATAN2(x, y) is the angle of the point (x, y); the origin has none.
short CQuire::ssAtATAN2(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 2) return finish(result, TYPE_UNUSABLE);
    double x, y;
    if (!twoNumbers(*this, stack, top, &x, &y) || (x == 0 && y == 0))
        return finish(result, TYPE_ERR);
    return number(result, std::atan2(y, x));
}

// Halves go toward +infinity (-2.5 gives -2); n is used as it is, fractional
// or negative, and the scale is undone by multiplying with 10^-n.
short CQuire::ssAtROUND(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 2) return finish(result, TYPE_UNUSABLE);
    double x, n;
    if (!twoNumbers(*this, stack, top, &x, &n)) return finish(result, TYPE_ERR);
    if (x == 0) return number(result, 0);
    return number(result, std::floor(x * std::pow(10.0, n) + 0.5) * std::pow(10.0, -n));
}

short CQuire::ssAtPI(unsigned char *, short *, short argc, ResultType *result) {
    if (argc != 0) return finish(result, TYPE_UNUSABLE);
    return number(result, 3.141592653589793);
}

// From 0 to 1, both ends included.
short CQuire::ssAtRAND(unsigned char *, short *, short argc, ResultType *result) {
    if (argc != 0) return finish(result, TYPE_UNUSABLE);
    return number(result, nextRandom() / 32767.0);
}

short CQuire::ssAtTRUE(unsigned char *, short *, short, ResultType *result) {
    return number(result, 1);
}

short CQuire::ssAtFALSE(unsigned char *, short *, short, ResultType *result) {
    return number(result, 0);
}

short CQuire::ssAtISERR(unsigned char *stack, short *top, short, ResultType *result) {
    return typeTest(*this, stack, top, result, TYPE_ERR);
}

short CQuire::ssAtISNA(unsigned char *stack, short *top, short, ResultType *result) {
    return typeTest(*this, stack, top, result, TYPE_NA);
}

// A blank cell is not a number here.
short CQuire::ssAtISNUMBER(unsigned char *stack, short *top, short, ResultType *result) {
    return typeTest(*this, stack, top, result, TYPE_NUMBER);
}

short CQuire::ssAtISSTRING(unsigned char *stack, short *top, short, ResultType *result) {
    return typeTest(*this, stack, top, result, TYPE_TEXT);
}

// All three arguments have been evaluated before @IF runs. Only a number
// other than 0 is true (a NaN too); text, blanks and ranges, even of one
// cell, are false.
short CQuire::ssAtIF(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 3) return finish(result, TYPE_UNUSABLE);
    short pos = *top;
    OperandType otherwise, then, condition;
    ssGetArgValue(&otherwise, stack, &pos, 0);
    ssGetArgValue(&then, stack, &pos, 0);
    ssGetArgValue(&condition, stack, &pos, 0);
    if (otherwise.type == TYPE_UNUSABLE || then.type == TYPE_UNUSABLE ||
        condition.type == TYPE_UNUSABLE)
        return finish(result, TYPE_UNUSABLE);
    *top = pos;
    if (condition.type == TYPE_ERR || condition.type == TYPE_NA)
        return finish(result, condition.type);
    const bool truth = condition.type == TYPE_NUMBER && condition.value != 0;
    const OperandType &chosen = truth ? then : otherwise;
    switch (chosen.type) {
        case TYPE_ERR:
        case TYPE_NA: return finish(result, chosen.type);
        case TYPE_TEXT:
            // A label's alignment prefix is no part of the text.
            copyBounded(result->text, chosen.text + (isLabelPrefix(chosen.text[0]) ? 1 : 0),
                        kTextBuffer);
            return finish(result, TYPE_STRING);
        case TYPE_NUMBER: return number(result, chosen.value);
        default: return number(result, 0);  // a blank cell or a range
    }
}
