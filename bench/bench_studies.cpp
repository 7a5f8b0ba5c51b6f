// Studies on the plant example: one Monte Carlo iteration (draws, update
// recalculation, outputs) with one input and with six inputs that feed
// most of the sheet; a run's scaling over worker processes; and 100,000
// iterations with the page, end to end through the program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "studies/studies.h"

namespace {

const std::string kPlant = std::string(QUIRE_SOURCE_DIR) + "/examples/plant/plant.qsf";

// Price, capacity, contingency, tax rate, first-year utilisation, discount
// rate: together they reach nearly every formula of the cash flow.
const char *const kSixInputs[] = {
    "B223=triangular(0.95,1.1,1.2)", "B24=normal(50000,3000)", "B37=uniform(10,20)",
    "B46=uniform(20,30)",            "B42=pert(60,70,85)",     "B47=uniform(8,12)",
};

studies::McSpec specOf(int inputs, long iterations) {
    studies::McSpec spec;
    spec.iterations = iterations;
    spec.seed = 7;
    for (int i = 0; i < inputs; ++i) {
        studies::McInput in;
        std::string why;
        // One input alone: the discount rate, read by the NPV only.
        studies::parseMcInput(inputs == 1 ? "B47=uniform(8,12)" : kSixInputs[i], &in, &why);
        spec.inputs.push_back(in);
    }
    return spec;
}

bool openPlant(studies::Study &study, const studies::McSpec &spec, benchmark::State &state) {
    bool ok = study.load(kPlant).ok();
    for (const char *out : {"B14", "B15", "B16"}) ok = ok && study.addOutput(out).ok();
    for (const auto &in : spec.inputs) ok = ok && study.addInput(in.input).ok();
    if (!ok) state.SkipWithError("the plant example did not open");
    return ok;
}

void BM_MonteCarloIteration(benchmark::State &state) {
    const studies::McSpec spec = specOf(int(state.range(0)), 1000000);
    studies::Study study;
    if (!openPlant(study, spec, state)) return;
    const studies::Sampler sampler(spec);
    std::vector<double> values(spec.inputs.size());
    std::vector<studies::Value> out;
    long i = 0;
    for (auto _ : state) {
        sampler.draw(i++ % spec.iterations, values.data());
        study.evaluate(values.data(), &out, studies::Study::Scope::Outputs);  // as a run without a hook
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MonteCarloIteration)->Arg(1)->Arg(6)->ArgName("inputs");

// 40,000 iterations of the six inputs over 1, 2, 4 and 8 workers: forks of
// this process, or (started = 1) worker programs started afresh as on
// Windows, each opening the sheet itself, the inputs sent through a pipe.
void BM_MonteCarloJobs(benchmark::State &state) {
    const long n = 40000;
    const studies::McSpec spec = specOf(6, n);
    studies::Study study;
    if (!openPlant(study, spec, state)) return;
    studies::RunOptions options;
    options.jobs = int(state.range(0));
    if (state.range(1)) options.workers = studies::WorkerProgram{QUIRE_PROGRAM, {"study-worker"}, true};
    for (auto _ : state) {
        studies::McRun run;
        if (!studies::runMonteCarlo(study, spec, options, &run).ok()) state.SkipWithError("the run failed");
        benchmark::DoNotOptimize(run.table.values.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MonteCarloJobs)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->ArgNames({"jobs", "started"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// quire montecarlo with 100,000 iterations, 8 workers, statistics and the
// page, as a user runs it.
void BM_MonteCarlo100kWithPage(benchmark::State &state) {
    std::string cmd = std::string("'") + QUIRE_PROGRAM + "' montecarlo '" + kPlant + "'";
    for (const char *in : kSixInputs) cmd += std::string(" --input '") + in + "'";
    cmd += " --out B14,B15,B16 --iterations 100000 --seed 7 --below B14=0 --jobs 8"
           " --html bench_studies_page.html > bench_studies_out.tsv";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("quire montecarlo failed");
    std::remove("bench_studies_page.html");
    std::remove("bench_studies_out.tsv");
}
BENCHMARK(BM_MonteCarlo100kWithPage)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
