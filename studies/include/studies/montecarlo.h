// Monte Carlo risk analysis: inputs drawn from distributions, outputs
// summarised by their statistics and by rank correlation with the inputs.
#ifndef STUDIES_MONTECARLO_H
#define STUDIES_MONTECARLO_H

#include <cstdint>
#include <string>
#include <vector>

#include "studies/distributions.h"
#include "studies/statistics.h"
#include "studies/study.h"

namespace studies {

struct McInput {
    std::string input;       // address or range name
    Distribution dist;
};
// Parses "NAME=DIST(...)"; false with a reason.
bool parseMcInput(const std::string &text, McInput *input, std::string *why);

struct McSpec {
    std::vector<McInput> inputs;
    long iterations = 1000;
    uint64_t seed = 1;
    bool latinHypercube = false;
};

// Draws the inputs of iterations; the same numbers in every worker.
class Sampler {
public:
    explicit Sampler(const McSpec &spec);
    // The input values of `iteration`, one per input of the study.
    void draw(long iteration, double *values) const;

private:
    const McSpec &spec_;
    // Latin hypercube: per input, the stratum of each iteration.
    std::vector<std::vector<uint32_t>> strata_;
};

struct McRun {
    PointTable table;                      // outputs per iteration run
    std::vector<std::vector<double>> inputs;  // per iteration run, the drawn inputs
};

// Adds the inputs to `study` and runs the iterations (sliced by
// options.shard).
Status runMonteCarlo(Study &study, const McSpec &spec, const RunOptions &options, McRun *run);

}  // namespace studies

#endif
