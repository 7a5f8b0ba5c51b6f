// Goal seek by Brent's method: a bracket is found on a grid over the
// bounds, nearest the input's base value, then narrowed by inverse
// quadratic interpolation, secant steps and bisection.
#include "studies/goalseek.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace studies {

namespace {

// Searches for the input value at which an output of the study equals a target. goalSeek registers
// both cells, samples the output over a grid and picks the sign change nearest the base value. It
// then narrows that bracket until the tolerance or the iteration limit is reached. The sheet is
// calculated through Objective::at, which shares one vector of inputs and one of outputs across
// the whole search, so the outputs at hand belong to the latest point tried.
constexpr int kGridPoints = 64;

struct Objective {
    Study &study;
    int input, output;
    double target;
    // One value for each input of the study. The sought input is overwritten at each point while
    // the others stay at their base values.
    std::vector<double> values;
    std::vector<Value> out;
    int evaluations = 0;

    // The output at x, minus the target; false when it is not a number.
    bool at(double x, double *f) {
        values[size_t(input)] = x;
        study.evaluate(values, &out, Study::Scope::Outputs);
        ++evaluations;
        if (!out[size_t(output)].isNumber()) return false;
        *f = out[size_t(output)].number - target;
        return true;
    }
};

std::string num(double x) { return valueText(Value{ValueKind::Number, x}); }

}  // namespace

Status goalSeek(Study &study, const GoalSeekSpec &spec, GoalSeekResult *result) {
    int input = 0, output = 0;
    Status s = study.addInput(spec.input, &input);
    if (s.ok()) s = study.addOutput(spec.output, &output);
    if (!s.ok()) return s;
    Objective f{study, input, output, spec.target, {}, {}};
    // Filled after addInput, so that the sought input has its own place in the vector.
    for (size_t i = 0; i < study.inputs().size(); ++i) f.values.push_back(study.baseInput(int(i)));
    const double base = study.baseInput(input);
    // Without given bounds the search reaches ten times the size of the base value, and at least
    // 10: a base of 5 gives -45 to 55, a base of 0 gives -10 to 10.
    const double reach = 10 * std::max(std::fabs(base), 1.0);
    result->low = spec.haveBounds ? spec.low : base - reach;
    result->high = spec.haveBounds ? spec.high : base + reach;
    // Written as a negation so that bounds that are not numbers are refused too, along with equal
    // ones.
    if (!(result->low < result->high))
        return Status::failure(64, "--bounds LOW:HIGH needs LOW below HIGH");

    // The grid, with the base value among its points when it lies inside.
    std::vector<double> xs;
    for (int i = 0; i <= kGridPoints; ++i)
        xs.push_back(result->low + (result->high - result->low) * i / kGridPoints);
    // The base may repeat a grid point, as with default bounds, where it is the midpoint. The
    // zero-width pair this makes passes the sign test below only when the target is met exactly
    // there.
    if (base > result->low && base < result->high) xs.push_back(base);
    std::sort(xs.begin(), xs.end());
    std::vector<double> fs(xs.size());
    std::vector<bool> ok(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        double y = 0;
        ok[i] = f.at(xs[i], &y);
        // A failed point leaves 0 here, which would look like a solution; ok[i] keeps such points
        // out of the brackets.
        fs[i] = y;
        if (!ok[i]) continue;
        const double v = y + spec.target;
        if (!result->sawNumber) result->outputMin = result->outputMax = v;
        result->outputMin = std::min(result->outputMin, v);
        result->outputMax = std::max(result->outputMax, v);
        result->sawNumber = true;
    }
    // Of the brackets, the one nearest the base value.
    long best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        if (!ok[i] || !ok[i + 1]) continue;
        const bool zero = fs[i] == 0 || fs[i + 1] == 0;
        if (!zero && (fs[i] > 0) == (fs[i + 1] > 0)) continue;
        const double d = std::min(std::fabs(xs[i] - base), std::fabs(xs[i + 1] - base));
        // The strict comparison keeps the lower bracket when two are equally near.
        if (d < bestDistance) {
            bestDistance = d;
            best = long(i);
        }
    }
    if (best < 0) {
        std::string range = result->sawNumber
                                ? "it ranges from " + num(result->outputMin) + " to " + num(result->outputMax)
                                : "it is never a number";
        return Status::failure(65, "no value of " + spec.input + " in [" + num(result->low) + ", " +
                                       num(result->high) + "] brings " + spec.output + " to " +
                                       num(spec.target) + ": " + range + " there");
    }

    // From here b is the best estimate, a the one before it, and c the end on the other side of
    // the root. d is the latest step and e the one before that.
    double a = xs[size_t(best)], b = xs[size_t(best) + 1], fa = fs[size_t(best)], fb = fs[size_t(best) + 1];
    double c = a, fc = fa, d = b - a, e = d;
    const double xtol = spec.tolerance * (result->high - result->low);
    const double eps = std::numeric_limits<double>::epsilon();
    int iterations = 0;
    for (; iterations < spec.maxIterations; ++iterations) {
        if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        // The end with the smaller error becomes b. A grid point that hit the target exactly is
        // moved to b here and ends the loop at once.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b; b = c; c = a;
            fa = fb; fb = fc; fc = fa;
        }
        // A tolerance of 0.001 over bounds 0 to 100 makes xtol 0.1 and tol about 0.05. The eps
        // term keeps tol from falling below what a double can resolve at b.
        const double tol = 2 * eps * std::fabs(b) + 0.5 * xtol;
        const double m = 0.5 * (c - b);
        if (std::fabs(m) <= tol || fb == 0) break;
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            double p, q;
            const double sr = fb / fa;
            // With two distinct points a secant step is taken; with three, inverse quadratic
            // interpolation.
            if (a == c) {
                p = 2 * m * sr;
                q = 1 - sr;
            } else {
                const double qr = fa / fc, r = fb / fc;
                p = sr * (2 * m * qr * (qr - r) - (b - a) * (r - 1));
                q = (qr - 1) * (r - 1) * (sr - 1);
            }
            if (p > 0) q = -q; else p = -p;
            // Interpolation is accepted if it stays within about three quarters of the way to c
            // and is under half the step before last. Otherwise the bracket is bisected, which
            // guarantees progress.
            if (2 * p < std::min(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = m;
                e = d;
            }
        } else {
            d = m;
            e = d;
        }
        a = b;
        fa = fb;
        // Each move is at least tol long, towards c when d is too small, so the search cannot
        // stall on tiny steps.
        b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
        if (!f.at(b, &fb))
            return Status::failure(65, spec.output + " is " + valueText(f.out[size_t(output)]) + " at " +
                                           spec.input + " = " + num(b) + ", inside the bracket");
    }
    result->iterations = iterations;
    double fr;
    // The swaps can leave b at a point other than the last one calculated, so it is evaluated
    // again before the output is read; this evaluation is counted too.
    f.at(b, &fr);
    result->value = b;
    result->reached = f.out[size_t(output)];
    result->evaluations = f.evaluations;
    return Status();
}

}  // namespace studies
