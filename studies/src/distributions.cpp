// Input distributions and their inverse distribution functions. Every
// transform is written here (no library distributions), so that a uniform
// draw gives the same value on every platform.
#include "studies/distributions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace studies {

namespace {

// Turns text such as normal(10,2)[5,15] into a Distribution and maps a probability u to the value
// found there. parseDistribution reads the name and parameters, lets checkParameters refuse bad
// ones and prepare the beta constants that pert needs, and last converts a truncation into a range
// of u. quantile squeezes u into that range before plainQuantile applies the formula of the kind.
// A Distribution must therefore have passed through the parser before quantile sees it. Pert is
// inverted numerically; the other kinds use closed forms, a rational approximation or a table
// search.
constexpr double kPi = 3.14159265358979323846;

// One distribution name: its kind and how many parameters it takes
// (0: a list of VALUE:WEIGHT pairs).
struct DistName {
    const char *name;
    DistKind kind;
    int params;
};
// The names are in lower case because parseDistribution lowers the given name before comparing it.
const DistName kDistNames[] = {
    {"uniform", DistKind::Uniform, 2},   {"triangular", DistKind::Triangular, 3},
    {"pert", DistKind::Pert, 3},         {"normal", DistKind::Normal, 2},
    {"lognormal", DistKind::Lognormal, 2}, {"discrete", DistKind::Discrete, 0},
};

std::string trim(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Succeeds when the whole trimmed text is one finite number: "12x" stops strtod before the end,
// and "inf" or an overflowing "1e999" fails isfinite. *out may be overwritten even on failure.
bool number(const std::string &text, double *out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    char *end = nullptr;
    *out = std::strtod(t.c_str(), &end);
    return end && *end == '\0' && std::isfinite(*out);
}

// Returns one part more than there are separators and keeps empty parts: "1,,2" gives three parts
// and an empty string gives one. A missing parameter is thus caught by number() and does not shift
// the ones after it.
std::vector<std::string> splitOn(const std::string &s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// log Gamma(x) for x > 0, by the Lanczos approximation (g = 7, 9 terms).
double logGamma(double x) {
    static const double c[9] = {0.99999999999980993,     676.5203681218851,
                                -1259.1392167224028,     771.32342877765313,
                                -176.61502916214059,     12.507343278686905,
                                -0.13857109526572012,    9.9843695780195716e-6,
                                1.5056327351493116e-7};
    // The series is meant for x of at least 0.5; smaller arguments are reflected to 1 - x, which
    // is above 0.5, so the recursion goes one level deep.
    if (x < 0.5) return std::log(kPi / std::sin(kPi * x)) - logGamma(1 - x);
    x -= 1;
    double a = c[0];
    const double t = x + 7.5;
    for (int i = 1; i < 9; ++i) a += c[i] / (x + i);
    // The result is put together from logarithms because Gamma itself would overflow a double for
    // large x.
    return 0.5 * std::log(2 * kPi) + (x + 0.5) * std::log(t) - t + std::log(a);
}

// The continued fraction of the incomplete beta function (modified Lentz).
double betaFraction(double a, double b, double x) {
    const double tiny = 1e-300;
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1, d = 1 - qab * x / qap;
    // The method divides by d and c in turn, so a value too close to zero is replaced by tiny to
    // keep the quotient finite.
    if (std::fabs(d) < tiny) d = tiny;
    d = 1 / d;
    double h = d;
    // Each pass applies two coefficients of the fraction, the even one and then the odd one. It
    // stops once a factor no longer changes h, or after 300 passes with the h reached so far.
    for (int m = 1; m <= 300; ++m) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < 1e-15) break;
    }
    return h;
}

// The regularised incomplete beta function I_x(a, b).
double incompleteBeta(double a, double b, double logBeta, double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const double front = std::exp(a * std::log(x) + b * std::log1p(-x) - logBeta);
    // The fraction converges quickly for x below this point. Above it the identity I_x(a, b) = 1 -
    // I_(1-x)(b, a) is used; front stays the same, since swapping both pairs leaves it and logBeta
    // unchanged.
    if (x < (a + 1) / (a + b + 2)) return front * betaFraction(a, b, x) / a;
    return 1 - front * betaFraction(b, a, 1 - x) / b;
}

// x with I_x(a, b) = p: Newton's steps kept inside a shrinking bracket.
double betaQuantile(double a, double b, double logBeta, double p) {
    // The search starts at the mean of the beta distribution, which lies strictly inside the
    // bracket for positive a and b.
    double lo = 0, hi = 1, x = a / (a + b);
    for (int i = 0; i < 100; ++i) {
        const double f = incompleteBeta(a, b, logBeta, x) - p;
        // I_x rises with x, so the sign of f tells which end of the bracket x replaces; the root
        // stays between lo and hi.
        if (f < 0) lo = x; else hi = x;
        const double density =
            std::exp((a - 1) * std::log(x) + (b - 1) * std::log1p(-x) - logBeta);
        double next = density > 0 ? x - f / density : 0.5 * (lo + hi);
        // A Newton step that leaves the bracket, or is not a number, is replaced by the midpoint.
        // The negated test is what catches NaN.
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::fabs(next - x) < 1e-15 || hi - lo < 1e-15) return next;
        x = next;
    }
    return x;
}

// The quantile without truncation. It expects parameters that checkParameters has accepted, and
// for pert the constants stored there.
double plainQuantile(const Distribution &d, double u) {
    switch (d.kind) {
    case DistKind::Uniform:
        return d.a + u * (d.b - d.a);
    case DistKind::Triangular: {
        const double width = d.c - d.a;
        // Equal minimum and maximum would make split a division by zero, so the single possible
        // value is returned.
        if (width <= 0) return d.a;
        const double split = (d.b - d.a) / width;
        // For triangular(0,2,10) split is 0.2. A u of 0.05 gives 0 + sqrt(0.05 * 10 * 2) = 1, and
        // at u = 0.2 both branches give 2, so the curve has no jump.
        return u < split ? d.a + std::sqrt(u * width * (d.b - d.a))
                         : d.c - std::sqrt((1 - u) * width * (d.c - d.b));
    }
    case DistKind::Pert:
        if (d.c <= d.a) return d.a;
        return d.a + (d.c - d.a) * betaQuantile(d.pertAlpha, d.pertBeta, d.pertLogBeta, u);
    case DistKind::Normal:
        return d.a + d.b * normalQuantile(u);
    case DistKind::Lognormal: {
        // The parameters are the mean and standard deviation of the value itself, not of its
        // logarithm. s2 is the variance of the logarithm, and subtracting s2 / 2 below brings the
        // mean back to d.a.
        const double s2 = std::log1p((d.b * d.b) / (d.a * d.a));
        return std::exp(std::log(d.a) - s2 / 2 + std::sqrt(s2) * normalQuantile(u));
    }
    case DistKind::Discrete: {
        // Takes the first value whose cumulative share reaches u. Shares of 0.25 and 1 give the
        // first value for u up to 0.25 and the second above it; the min keeps the index inside the
        // list.
        const auto it = std::lower_bound(d.cumulative.begin(), d.cumulative.end(), u);
        const size_t i = std::min(size_t(it - d.cumulative.begin()), d.values.size() - 1);
        return d.values[i];
    }
    }
    return 0;
}

// The place of `x` on the distribution function: the largest u whose
// value stays below x, found by halving (the quantile rises with u).
double placeOf(const Distribution &d, double x) {
    double lo = 0, hi = 1;
    // Sixty-four halvings take the interval down to the resolution of a double.
    for (int i = 0; i < 64; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (plainQuantile(d, mid) < x) lo = mid; else hi = mid;
    }
    return 0.5 * (lo + hi);
}

// Checks the parameters of the kind and, for pert, fills in the fields that plainQuantile reads
// later, so it must run before any quantile is taken, placeOf included.
bool checkParameters(Distribution *d, std::string *why) {
    switch (d->kind) {
    case DistKind::Uniform:
        // The comma operator stores the message and then yields false as the return value; the
        // same form is used in the other parsing functions.
        if (d->a > d->b) return *why = "uniform: the minimum is above the maximum", false;
        return true;
    case DistKind::Triangular:
    case DistKind::Pert:
        if (d->a > d->c) return *why = "the minimum is above the maximum", false;
        if (d->b < d->a || d->b > d->c)
            return *why = "the most likely value lies outside the minimum and maximum", false;
        if (d->kind == DistKind::Pert && d->c > d->a) {
            // For pert(0,2,10) alpha is 1 + 4 * 2 / 10 = 1.8 and beta is 1 + 4 * 8 / 10 = 4.2.
            // They add up to 6, and the mean is 10 * 1.8 / 6 = 3. Equal ends are left out, as they
            // would divide by zero.
            d->pertAlpha = 1 + 4 * (d->b - d->a) / (d->c - d->a);
            d->pertBeta = 1 + 4 * (d->c - d->b) / (d->c - d->a);
            d->pertLogBeta = logGamma(d->pertAlpha) + logGamma(d->pertBeta) -
                             logGamma(d->pertAlpha + d->pertBeta);
        }
        return true;
    case DistKind::Normal:
        if (d->b < 0) return *why = "normal: the standard deviation is negative", false;
        return true;
    case DistKind::Lognormal:
        if (d->a <= 0) return *why = "lognormal: the mean must be above 0", false;
        if (d->b < 0) return *why = "lognormal: the standard deviation is negative", false;
        return true;
    case DistKind::Discrete:
        return true;
    }
    return true;
}

// Weights need not add up to 1. The pairs 2:1 and 5:3 first store running sums 1 and 4, which the
// division by the total turns into 0.25 and 1.
bool parseDiscrete(const std::vector<std::string> &args, Distribution *d, std::string *why) {
    double sum = 0;
    for (const std::string &pair : args) {
        const std::vector<std::string> vw = splitOn(pair, ':');
        double v, w;
        if (vw.size() != 2 || !number(vw[0], &v) || !number(vw[1], &w))
            return *why = "discrete takes VALUE:WEIGHT pairs, not '" + trim(pair) + "'", false;
        if (w <= 0) return *why = "discrete: the weight of " + trim(vw[0]) + " is not above 0", false;
        d->values.push_back(v);
        sum += w;
        d->cumulative.push_back(sum);
    }
    if (d->values.empty()) return *why = "discrete needs at least one VALUE:WEIGHT", false;
    for (double &c : d->cumulative) c /= sum;
    // The last share is exactly 1, so the search in plainQuantile finds an entry for any u up to
    // 1.
    d->cumulative.back() = 1;
    return true;
}

}  // namespace

double normalQuantile(double p) {
    // Rational approximations in three regions (relative error below
    // 1.2e-9), by P. J. Acklam.
    static const double a[6] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                -2.759285104469687e+02, 1.383577518672690e+02,
                                -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[5] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                -1.556989798598866e+02, 6.680131188771972e+01,
                                -1.328068155288572e+01};
    static const double c[6] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                -2.400758277161838e+00, -2.549732539343734e+00,
                                4.374664141464968e+00,  2.938163982698783e+00};
    static const double d[4] = {7.784695709041462e-03, 3.224671290700398e-01,
                                2.445134137142996e+00, 3.754408661907416e+00};
    const double low = 0.02425;
    if (p <= 0) return -INFINITY;
    if (p >= 1) return INFINITY;
    if (p < low) {
        const double q = std::sqrt(-2 * std::log(p));
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
               ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    // The upper tail mirrors the lower one. 1 - p is small there, so the call goes no deeper than
    // this.
    if (p > 1 - low) return -normalQuantile(1 - p);
    const double q = p - 0.5, r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

bool parseDistribution(const std::string &given, Distribution *dist, std::string *why) {
    *dist = Distribution();
    // Reads NAME(PARAMETERS) with an optional [LOW,HIGH] after it. On failure *why holds the
    // message and *dist may be partly filled, so it should not be used.
    const std::string text = trim(given);
    dist->text = text;
    const size_t open = text.find('('), close = text.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return *why = "'" + text + "' is not a distribution such as normal(10,2)", false;
    std::string name = trim(text.substr(0, open));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    const DistName *known = nullptr;
    for (const DistName &n : kDistNames)
        if (name == n.name) known = &n;
    if (!known)
        return *why = "unknown distribution '" + name +
                      "' (uniform, triangular, pert, normal, lognormal, discrete)", false;
    dist->kind = known->kind;
    const std::vector<std::string> args = splitOn(text.substr(open + 1, close - open - 1), ',');
    if (known->params == 0) {
        if (!parseDiscrete(args, dist, why)) return false;
    } else {
        if (int(args.size()) != known->params)
            return *why = name + " takes " + std::to_string(known->params) + " parameters", false;
        // Parameters fill a, b and c in the order written, which makes b the most likely value of
        // triangular and pert, and the standard deviation of normal and lognormal.
        double *slots[3] = {&dist->a, &dist->b, &dist->c};
        for (size_t i = 0; i < args.size(); ++i)
            if (!number(args[i], slots[i]))
                return *why = name + ": '" + trim(args[i]) + "' is not a number", false;
    }
    if (!checkParameters(dist, why)) return false;
    const std::string rest = trim(text.substr(close + 1));
    if (rest.empty()) return true;
    const std::vector<std::string> bounds =
        rest.size() > 2 && rest.front() == '[' && rest.back() == ']'
            ? splitOn(rest.substr(1, rest.size() - 2), ',')
            : std::vector<std::string>();
    if (bounds.size() != 2 || !number(bounds[0], &dist->lower) || !number(bounds[1], &dist->upper))
        return *why = "a truncation is written [LOW,HIGH] after the distribution, not '" + rest + "'",
               false;
    if (dist->lower > dist->upper) return *why = "the truncation's low bound is above its high bound", false;
    // The places are found on the untruncated function, which needs the pert constants that
    // checkParameters has just stored.
    dist->uLower = placeOf(*dist, dist->lower);
    // Stepping just past the upper bound keeps a value equal to it. For discrete(1:1,2:1,3:2)[1,2]
    // the range of u then ends at 0.5 and includes 2; searching for 2 itself would end it at 0.25.
    dist->uUpper = placeOf(*dist, std::nextafter(dist->upper, INFINITY));
    if (dist->uUpper <= dist->uLower)
        return *why = "the truncation [" + trim(bounds[0]) + "," + trim(bounds[1]) +
                      "] leaves nothing of " + text.substr(0, close + 1), false;
    dist->truncated = true;
    return true;
}

double quantile(const Distribution &dist, double u) {
    if (!dist.truncated) return plainQuantile(dist, u);
    const double x = plainQuantile(dist, dist.uLower + u * (dist.uUpper - dist.uLower));
    // The places come from a search and are rounded, so a value can fall slightly outside the
    // bounds; clamping keeps it within them.
    return std::min(std::max(x, dist.lower), dist.upper);
}

}  // namespace studies
