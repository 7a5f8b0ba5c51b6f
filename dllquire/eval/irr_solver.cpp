// The rate of return of @IRR: the Newton iteration from the caller's guess,
// and, where it fails or lands at or below -100 %, a root bracketed on a
// grid of rates and narrowed by bisection. A flow with one change of sign
// has exactly one rate above -100 %, so its answer does not depend on the
// guess; with several changes the root nearest the guess is taken.
#include <cmath>

#include "finance.h"

namespace {

double magnitude(double x) { return x > 0 ? x : -x; }

// ---- the flows' value at a rate ------------------------------------------

// The value of the flows at rate r and its derivative in r, each with the
// sign of the net present value. From 0 % up it is sum v[i] x^i with
// x = 1 / (1 + r) <= 1; below 0 % it is sum v[i] y^(m - i) with y = 1 + r < 1,
// the same sum times y^m. Neither raises a number above 1 to a power, so
// neither overflows, and both meet at r = 0.
struct Value {
    double f;
    double df;
};

Value valueAt(const double *v, int count, double r) {
    double p = 0, dp = 0;
    if (r >= 0) {
        const double x = 1 / (1 + r);
        for (int i = count - 1; i >= 0; --i) {
            dp = dp * x + p;
            p = p * x + v[i];
        }
        return {p, -dp * x * x};
    }
    const double y = 1 + r;
    for (int i = 0; i < count; ++i) {
        dp = dp * y + p;
        p = p * y + v[i];
    }
    return {p, dp};
}

int signOf(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

bool changesSign(const double *v, int count) {
    int first = 0;
    for (int i = 0; i < count; ++i) {
        const int s = signOf(v[i]);
        if (s == 0) continue;
        if (first == 0) first = s;
        if (s != first) return true;
    }
    return false;
}

bool isRate(double r) { return std::isfinite(r) && r > -1; }

// ---- refining and bracketing ---------------------------------------------

// A few more Newton steps on a root already found, each kept only when it
// brings the value nearer to zero: the answer is then the same to the last
// digits whatever the guess it came from.
double polish(const double *v, int count, double r) {
    Value at = valueAt(v, count, r);
    for (int step = 0; step < 8 && at.f != 0; ++step) {
        if (at.df == 0 || !std::isfinite(at.df)) break;
        const double next = r - at.f / at.df;
        if (!isRate(next)) break;
        const Value there = valueAt(v, count, next);
        if (!(magnitude(there.f) < magnitude(at.f))) break;
        const bool settled = magnitude(next - r) <= 1e-15 * (1 + magnitude(r));
        r = next;
        at = there;
        if (settled) break;
    }
    return r;
}

// Rates from just above -100 % to a billion per cent, dense where rates of
// real projects lie.
constexpr double kGrid[] = {
    -0.999999, -0.9999, -0.999, -0.99, -0.97, -0.95, -0.9, -0.85, -0.8, -0.7, -0.6, -0.5,
    -0.4, -0.3, -0.25, -0.2, -0.15, -0.1, -0.05, 0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4,
    0.5, 0.6, 0.7, 0.8, 0.9, 1, 1.25, 1.5, 2, 2.5, 3, 4, 5, 7.5, 10, 15, 20, 50, 100, 1e3,
    1e4, 1e6, 1e9};
constexpr int kGridSize = int(sizeof kGrid / sizeof kGrid[0]);

double distance(double guess, double lo, double hi) {
    if (guess < lo) return lo - guess;
    if (guess > hi) return guess - hi;
    return 0;
}

// Bisection on [lo, hi], whose ends have values of opposite signs, until
// the interval is 1e-12 wide (relative above a rate of 1).
double bisect(const double *v, int count, double lo, double hi, int loSign) {
    for (int i = 0; i < 200 && hi - lo > 1e-12 * (1 + magnitude(lo)); ++i) {
        const double mid = lo + (hi - lo) / 2;
        const int s = signOf(valueAt(v, count, mid).f);
        if (s == 0) return mid;
        if (s == loSign)
            lo = mid;
        else
            hi = mid;
    }
    return lo + (hi - lo) / 2;
}

// The root in the grid interval nearest the guess whose ends differ in
// sign; false when no interval does.
bool bracketed(const double *v, int count, double guess, double *rate) {
    double bestLo = 0, bestHi = 0, bestDistance = HUGE_VAL;
    int bestSign = 0;
    int prevSign = signOf(valueAt(v, count, kGrid[0]).f);
    for (int k = 1; k < kGridSize; ++k) {
        const int s = signOf(valueAt(v, count, kGrid[k]).f);
        const double lo = kGrid[k - 1], hi = kGrid[k];
        if (prevSign == 0 || (s != 0 && s != prevSign)) {
            const double d = distance(guess, lo, hi);
            if (d < bestDistance) {
                bestDistance = d;
                bestLo = lo;
                bestHi = hi;
                bestSign = prevSign;
            }
        }
        prevSign = s;
    }
    if (!(bestDistance < HUGE_VAL)) return false;
    *rate = bestSign == 0 ? bestLo : bisect(v, count, bestLo, bestHi, bestSign);
    return true;
}

}  // namespace

namespace finance {

// Horner's scheme gives the polynomial and its derivative in one sweep from
// the last flow down: b[0] = P(x), c[1] = P'(x).
IrrSolution irrNewton(const double *v, int count, double guess, double *b, double *c) {
    const double tolerance = 1e-6;
    const int m = count - 1;
    if (guess == -1) guess = -1.1;
    double x = 1 / (1 + guess);
    b[m + 1] = c[m + 1] = 0;
    for (int iteration = 1; iteration <= kIrrIterations; ++iteration) {
        for (int i = m; i >= 0; --i) {
            b[i] = v[i] + x * b[i + 1];
            c[i] = b[i] + x * c[i + 1];
        }
        if (c[1] == 0) return {false, 0.0, iteration};
        const double d = b[0] / c[1];
        const double next = x - d;
        if (2 * magnitude(d) / (magnitude(next) + magnitude(x)) <= tolerance &&
            magnitude(b[0]) < tolerance)
            return {true, 1 / next - 1, iteration};
        x = next;
    }
    return {false, 0.0, kIrrIterations};
}

IrrSolution irrRate(const double *v, int count, double guess, double *b, double *c) {
    if (!changesSign(v, count)) return {false, 0.0, 0};
    IrrSolution s = irrNewton(v, count, guess, b, c);
    if (s.found && isRate(s.rate)) {
        s.rate = polish(v, count, s.rate);
        return s;
    }
    double rate;
    if (!bracketed(v, count, guess, &rate)) return {false, 0.0, s.iterations};
    return {true, polish(v, count, rate), s.iterations};
}

}  // namespace finance
