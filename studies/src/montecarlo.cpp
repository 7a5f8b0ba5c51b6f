// Monte Carlo: the draws of each iteration and the run.
#include "studies/montecarlo.h"

#include <numeric>

#include "studies/draws.h"

namespace studies {

// Runs a study many times with inputs drawn from distributions. parseMcInput reads one
// NAME=DISTRIBUTION text, Sampler turns an iteration number into one value per input, and
// runMonteCarlo hands these to Study::run as the points to calculate. A draw depends on nothing
// but the specification and the iteration number, so iterations can be calculated in any order and
// drawn again later with the same result.
bool parseMcInput(const std::string &text, McInput *input, std::string *why) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        *why = "'" + text + "' is not NAME=DISTRIBUTION(...)";
        return false;
    }
    input->input = text.substr(0, eq);
    if (!parseDistribution(text.substr(eq + 1), &input->dist, why)) {
        *why = input->input + ": " + *why;
        return false;
    }
    return true;
}

// Latin hypercube: each input's iterations are spread one to each of N
// equal strata of probability, the strata shuffled by the input's own
// draws (Fisher-Yates with k = 1), so every worker builds the same plan.
Sampler::Sampler(const McSpec &spec) : spec_(spec) {
    if (!spec.latinHypercube) return;
    const uint32_t n = uint32_t(spec.iterations);
    strata_.resize(spec.inputs.size());
    for (size_t j = 0; j < spec.inputs.size(); ++j) {
        std::vector<uint32_t> &s = strata_[j];
        s.resize(n);
        std::iota(s.begin(), s.end(), 0u);
        for (uint32_t i = n; i > 1; --i) {
            // Scaling the draw by i picks a position from 0 to i - 1. A draw that rounds up to 1
            // would give i itself, which the next line turns into i - 1.
            const uint32_t k = uint32_t(uniformDraw(spec.seed, i - 1, uint32_t(j), 1) * i);
            std::swap(s[i - 1], s[k < i ? k : i - 1]);
        }
    }
}

void Sampler::draw(long iteration, double *values) const {
    for (size_t j = 0; j < spec_.inputs.size(); ++j) {
        // With Latin hypercube sampling u becomes a position inside the stratum: with 4
        // iterations, stratum 2 and u = 0.5 give (2 + 0.5) / 4 = 0.625. The iteration must then be
        // below spec_.iterations, as it indexes the plan.
        double u = uniformDraw(spec_.seed, uint64_t(iteration), uint32_t(j));
        if (!strata_.empty())
            u = (double(strata_[j][size_t(iteration)]) + u) / double(spec_.iterations);
        values[j] = quantile(spec_.inputs[j].dist, u);
    }
}

Status runMonteCarlo(Study &study, const McSpec &spec, const RunOptions &options, McRun *run) {
    if (spec.iterations < 1) return Status::failure(64, "--iterations must be at least 1");
    if (spec.latinHypercube && spec.iterations > 10000000)
        return Status::failure(64, "Latin hypercube sampling takes at most 10000000 iterations");
    std::vector<int> slot(spec.inputs.size());
    for (size_t j = 0; j < spec.inputs.size(); ++j) {
        Status s = study.addInput(spec.inputs[j].input, &slot[j]);
        if (!s.ok()) return s;
        // Slots are compared, not names, so this has to follow addInput. Two distributions on one
        // slot would overwrite each other.
        for (size_t k = 0; k < j; ++k)
            if (slot[k] == slot[j])
                return Status::failure(64, "input '" + spec.inputs[j].input + "' is given twice");
    }
    const Sampler sampler(spec);
    const size_t inputCount = study.inputs().size();
    std::vector<double> base(inputCount);
    // The study may hold inputs that have no distribution; they keep their base values in every
    // iteration.
    for (size_t i = 0; i < inputCount; ++i) base[i] = study.baseInput(int(i));
    const PointFn point = [&](long index, double *values) {
        double drawn[64];
        std::vector<double> many;
        // Up to 64 inputs use the stack buffer, which spares an allocation per iteration. Both
        // buffers are local, so calls share no scratch space.
        double *d = spec.inputs.size() <= 64 ? drawn : (many.resize(spec.inputs.size()), many.data());
        sampler.draw(index, d);
        std::copy(base.begin(), base.end(), values);
        for (size_t j = 0; j < spec.inputs.size(); ++j) values[slot[j]] = d[j];
    };
    Status s = study.run(spec.iterations, point, options, &run->table);
    // The status is not checked first, so rows present after a failed run get their inputs too.
    // The draws are repeated, not recorded, and table.first turns a row number into its iteration.
    run->inputs.assign(size_t(run->table.rows()), std::vector<double>(spec.inputs.size()));
    for (long r = 0; r < run->table.rows(); ++r) sampler.draw(run->table.first + r, run->inputs[size_t(r)].data());
    return s;
}

}  // namespace studies
