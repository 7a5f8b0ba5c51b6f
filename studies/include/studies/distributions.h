// Input distributions of a Monte Carlo study, parsed from the command
// line's text:
//   uniform(MIN,MAX)         triangular(MIN,MODE,MAX)   pert(MIN,MODE,MAX)
//   normal(MEAN,SD)          lognormal(MEAN,SD)  (mean and SD of the value itself)
//   discrete(V1:W1,V2:W2,...)  values with weights (any positive weights)
// and an optional truncation after it: normal(10,2)[5,15] keeps the values
// within [5, 15] (drawn from the distribution restricted there).
#ifndef STUDIES_DISTRIBUTIONS_H
#define STUDIES_DISTRIBUTIONS_H

#include <string>
#include <vector>

namespace studies {

enum class DistKind { Uniform, Triangular, Pert, Normal, Lognormal, Discrete };

struct Distribution {
    DistKind kind = DistKind::Uniform;
    std::string text;              // as given, for reports
    double a = 0, b = 0, c = 0;    // the parameters in the order written
    std::vector<double> values, cumulative;  // discrete: values and cumulative weights (to 1)
    bool truncated = false;
    double lower = 0, upper = 0;   // the truncation bounds
    double uLower = 0, uUpper = 1; // their places on the distribution function
    double pertAlpha = 0, pertBeta = 0, pertLogBeta = 0;
};

// Parses and checks one distribution; false with a reason naming the
// parameter at fault (a minimum above the maximum, a negative SD, ...).
bool parseDistribution(const std::string &text, Distribution *dist, std::string *why);

// The value at u in (0, 1) of the distribution (its truncation applied).
double quantile(const Distribution &dist, double u);

// The inverse of the standard normal distribution function.
double normalQuantile(double p);

}  // namespace studies

#endif
