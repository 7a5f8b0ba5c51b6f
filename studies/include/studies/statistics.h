// Summary statistics of a study's outputs.
#ifndef STUDIES_STATISTICS_H
#define STUDIES_STATISTICS_H

#include <string>
#include <vector>

#include "studies/study.h"

namespace studies {

struct Threshold {
    std::string output;
    double value = 0;
};
// "OUTPUT=VALUE"; false when malformed.
bool parseThreshold(const std::string &text, Threshold *t);

struct OutputStats {
    long count = 0;          // iterations with a number
    long errCount = 0, naCount = 0;
    double mean = 0, sd = 0, min = 0, max = 0;
    double p5 = 0, p10 = 0, p50 = 0, p90 = 0, p95 = 0;
    bool haveBelow = false;
    double below = 0;        // the threshold
    double probBelow = 0;    // share of number iterations below it
    std::vector<double> rankCorrelation;  // per input (Spearman)
    std::vector<double> sorted;           // the numbers, ascending (for charts)
};

// The p-th quantile (0..1) of ascending numbers, interpolating between the
// order statistics (position p * (n - 1)).
double percentile(const std::vector<double> &sorted, double p);

// Spearman's rank correlation (ties take their mean rank); 0 when either
// side is constant.
double rankCorrelation(const std::vector<double> &x, const std::vector<double> &y);

// Statistics of output `output` over the rows of `outputs` (rows x
// outputsPerRow), with the inputs of each row for correlation.
OutputStats summarise(const std::vector<Value> &outputs, int outputsPerRow, int output,
                      const std::vector<std::vector<double>> &inputs, const Threshold *below);

}  // namespace studies

#endif
