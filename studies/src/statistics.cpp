// Summary statistics of a run's outputs: moments, percentiles, the share
// below a threshold, rank correlations with the inputs.
#include "studies/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace studies {

// Splits at the first '=' and needs text on both sides. The value is stored before it is checked,
// so on failure t->value may have changed while t->output has not.
bool parseThreshold(const std::string &text, Threshold *t) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 >= text.size()) return false;
    char *end = nullptr;
    const std::string v = text.substr(eq + 1);
    t->value = std::strtod(v.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(t->value)) return false;
    t->output = text.substr(0, eq);
    return true;
}

// Interpolates linearly between neighbours; sorted has to be ascending and p between 0 and 1. For
// 10, 20, 30, 40 and p = 0.5, pos is 1.5 and the result 20 + 0.5 * 10 = 25. Empty input gives NAN.
double percentile(const std::vector<double> &sorted, double p) {
    if (sorted.empty()) return NAN;
    const double pos = p * double(sorted.size() - 1);
    const size_t i = size_t(pos);
    // At p = 1, or with a single value, there is no right-hand neighbour to read.
    if (i + 1 >= sorted.size()) return sorted.back();
    return sorted[i] + (pos - double(i)) * (sorted[i + 1] - sorted[i]);
}

namespace {

// Ranks start at 1, and equal values share the mean of the places they fill: 5, 7, 7, 9 gives 1,
// 2.5, 2.5, 4. The result is in the order of x.
std::vector<double> ranks(const std::vector<double> &x) {
    std::vector<size_t> order(x.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
    std::vector<double> r(x.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && x[order[j + 1]] == x[order[i]]) ++j;
        // i and j are zero-based ends of a run of ties, hence the + 1: places 1 and 2 give 0.5 * 3
        // + 1 = 2.5.
        const double mean = 0.5 * double(i + j) + 1;
        for (size_t k = i; k <= j; ++k) r[order[k]] = mean;
        i = j + 1;
    }
    return r;
}

}  // namespace

// Spearman's coefficient: the ordinary correlation taken on ranks.
double rankCorrelation(const std::vector<double> &x, const std::vector<double> &y) {
    if (x.size() != y.size() || x.size() < 2) return 0;
    const std::vector<double> rx = ranks(x), ry = ranks(y);
    // Sharing ranks among ties does not change their sum, so this mean holds for both lists.
    const double mean = 0.5 * double(x.size() + 1);
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < rx.size(); ++i) {
        sxy += (rx[i] - mean) * (ry[i] - mean);
        sxx += (rx[i] - mean) * (rx[i] - mean);
        syy += (ry[i] - mean) * (ry[i] - mean);
    }
    // A constant list has no spread in its ranks; it gives 0 instead of a division by zero.
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

// outputs is row by row, outputsPerRow values each. ERR and NA are counted but kept out of every
// statistic; below may be null.
OutputStats summarise(const std::vector<Value> &outputs, int outputsPerRow, int output,
                      const std::vector<std::vector<double>> &inputs, const Threshold *below) {
    OutputStats s;
    const size_t rows = outputsPerRow > 0 ? outputs.size() / size_t(outputsPerRow) : 0;
    std::vector<double> numbers;
    // Remembers which row each number came from, so that the inputs can be paired with it after
    // rows are skipped.
    std::vector<size_t> numberRows;
    for (size_t r = 0; r < rows; ++r) {
        const Value &v = outputs[r * size_t(outputsPerRow) + size_t(output)];
        if (v.kind == ValueKind::Err) ++s.errCount;
        else if (v.kind == ValueKind::Na) ++s.naCount;
        else {
            numbers.push_back(v.number);
            numberRows.push_back(r);
        }
    }
    s.count = long(numbers.size());
    const size_t inputCount = inputs.empty() ? 0 : inputs[0].size();
    // Sized before the early return, so there is an entry for each input even when no output is a
    // number.
    s.rankCorrelation.assign(inputCount, 0);
    if (numbers.empty()) return s;
    double sum = 0;
    for (double x : numbers) sum += x;
    s.mean = sum / double(numbers.size());
    double squares = 0;
    for (double x : numbers) squares += (x - s.mean) * (x - s.mean);
    // Divides by n - 1, the sample deviation, so a single number is given 0.
    s.sd = numbers.size() > 1 ? std::sqrt(squares / double(numbers.size() - 1)) : 0;
    if (below) {
        s.haveBelow = true;
        s.below = below->value;
        const long n = long(std::count_if(numbers.begin(), numbers.end(),
                                          [&](double x) { return x < below->value; }));
        // The share is of the numeric outputs only, and a value equal to the threshold does not
        // count as below.
        s.probBelow = double(n) / double(numbers.size());
    }
    // If there are fewer input rows than output rows, the correlations stay 0.
    for (size_t j = 0; j < inputCount && inputs.size() >= rows; ++j) {
        std::vector<double> x;
        x.reserve(numberRows.size());
        for (size_t r : numberRows) x.push_back(inputs[r][j]);
        s.rankCorrelation[j] = rankCorrelation(x, numbers);
    }
    // Has to follow the correlations: the move empties numbers, and sorting loses the row order
    // they depend on.
    s.sorted = std::move(numbers);
    std::sort(s.sorted.begin(), s.sorted.end());
    s.min = s.sorted.front();
    s.max = s.sorted.back();
    s.p5 = percentile(s.sorted, 0.05);
    s.p10 = percentile(s.sorted, 0.10);
    s.p50 = percentile(s.sorted, 0.50);
    s.p90 = percentile(s.sorted, 0.90);
    s.p95 = percentile(s.sorted, 0.95);
    return s;
}

}  // namespace studies
