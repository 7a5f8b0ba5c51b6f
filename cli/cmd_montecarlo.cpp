// quire montecarlo: inputs drawn from distributions, the outputs' statistics.
#include <memory>

#include "commands.h"
#include "exit_codes.h"
#include "stats_publish.h"
#include "studies/montecarlo.h"
#include "study_common.h"
#include "study_reports.h"

namespace {

// Runs a simulation over a worksheet's inputs and reports the statistics of its outputs. Option
// texts are parsed into a spec, the study is opened and given its inputs, and the run fills a
// table of points. That table is turned once into a results object, from which the printed report,
// the results file, the HTML page and the published statistics are all made, so they agree with
// one another. A failing step returns its exit code and the later ones are skipped.
struct McOptions {
    StudyOptions study;
    std::vector<std::string> inputs, below;
    long iterations = 1000;
    unsigned long long seed = 1;
    bool lhs = false;
};

// Needs a finished run: labels come from the study, settings from the spec and the options, and
// numbers from the run's table and its drawn inputs.
studies::ResultsFile mcResults(const studies::Study &study, const studies::McSpec &spec,
                               const studies::McRun &run, const McOptions &o) {
    studies::ResultsFile f;
    f.kind = "montecarlo";
    f.meta["sheet"] = {o.study.sheet};
    f.meta["seed"] = {std::to_string(spec.seed)};
    f.meta["iterations"] = {std::to_string(spec.iterations)};
    f.meta["sampling"] = {spec.latinHypercube ? "latin-hypercube" : "random"};
    for (const auto &in : spec.inputs) {
        f.inputs.push_back(in.input);
        // Indexing the map creates the "dist" entry on the first pass; its texts then follow the
        // order of f.inputs, one for one.
        f.meta["dist"].push_back(in.dist.text);
    }
    // The "below" and "shard" keys exist just when the option was given, so a reader must allow
    // for their absence.
    if (!o.below.empty()) f.meta["below"] = o.below;
    if (!o.study.shard.empty()) f.meta["shard"] = {o.study.shard};
    // This is the number of iterations asked for, which can be larger than the number of rows kept
    // below.
    f.total = spec.iterations;
    for (const auto &out : study.outputs()) f.outputs.push_back(out.label);
    const studies::PointTable &t = run.table;
    for (long r = 0; r < t.rows(); ++r) {
        // Rows not marked done are left out of index, caseNumber, inputValues and values alike,
        // which keeps the four in step. The index may therefore have gaps.
        if (!t.done[size_t(r)]) continue;
        // The index counts from 0 and the case number from 1, both offset by the table's first
        // row: with first 500, row 0 becomes index 500 and case 501.
        f.index.push_back(t.first + r);
        f.caseNumber.push_back(t.first + r + 1);
        f.inputValues.push_back(run.inputs[size_t(r)]);
        // The values lie flat, row after row: with two outputs, the kept row n (from 0) has its
        // values at 2n and 2n+1.
        for (int k = 0; k < t.outputs; ++k) f.values.push_back(t.at(r, k));
    }
    return f;
}

int runMonteCarloCommand(McOptions &o, const Io &io) {
    Reporter report(io.err, "montecarlo");
    // Neither option is marked required when it is registered, so their absence is caught here.
    if (o.study.outputs.empty() || o.inputs.empty()) {
        report.error("", "give the inputs with --input NAME=DIST(...) and the outputs with --out");
        return kExitUsage;
    }
    studies::McSpec spec;
    spec.iterations = o.iterations;
    spec.seed = o.seed;
    spec.latinHypercube = o.lhs;
    for (const std::string &text : o.inputs) {
        studies::McInput in;
        std::string why;
        if (!studies::parseMcInput(text, &in, &why)) {
            report.error("--input", why);
            return kExitUsage;
        }
        spec.inputs.push_back(in);
    }
    if (o.iterations < 1) {
        report.error("--iterations", "at least 1");
        return kExitUsage;
    }
    studies::Study study;
    int rc = openStudy(study, o.study, report);
    if (rc != kExitOk) return rc;
    const std::vector<std::string> outputs = splitList(o.study.outputs);
    // Thresholds are checked before the run, so a typing mistake does not cost a simulation. The
    // match is by text: a cell given to --out by address is not found under its range name. The
    // parsed threshold is dropped; the original text travels on in the results.
    for (const std::string &b : o.below) {
        studies::Threshold t;
        if (!studies::parseThreshold(b, &t) ||
            std::find(outputs.begin(), outputs.end(), t.output) == outputs.end()) {
            report.error("--below", "'" + b + "' is not OUTPUT=VALUE for one of the --out outputs");
            return kExitUsage;
        }
    }
    for (const auto &in : spec.inputs) {
        studies::Status s = study.addInput(in.input);
        if (!s.ok()) return failed(s, report);
    }
    warnDependencies(study, report);
    studies::McRun run;
    studies::Status s;
    {
        // The block ends the StudyRun's life before a failure is reported or the table is printed,
        // while the run's options are still valid during the simulation.
        StudyRun progress(o.study, io.err, "montecarlo");
        s = studies::runMonteCarlo(study, spec, progress.options, &run);
        progress.noteWorkers(run.table);
    }
    if (!s.ok()) return failed(s, report);
    const studies::ResultsFile results = mcResults(study, spec, run, o);
    printMonteCarlo(io.out, o.study.format, results);
    if (!o.study.results.empty()) {
        s = studies::writeResultsFile(o.study.results, results);
        if (!s.ok()) return failed(s, report);
    }
    // The table has already been printed by now, so a failure here or in the next step changes the
    // exit code but not what was shown.
    if (!o.study.html.empty() && (rc = writeResultsPage(o.study.html, results, io.err)) != kExitOk) return rc;
    if (o.study.publishStats && (rc = publishMonteCarloStats(results, report)) != kExitOk) return rc;
    return finishOutput(io, "montecarlo", kExitOk);
}

}  // namespace

void addMonteCarloCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<McOptions>();
    CLI::App *cmd = app.add_subcommand("montecarlo", "risk analysis: inputs drawn from distributions");
    cmd->footer(
        "Distributions: uniform(MIN,MAX), triangular(MIN,MODE,MAX),\n"
        "pert(MIN,MODE,MAX), normal(MEAN,SD), lognormal(MEAN,SD),\n"
        "discrete(V1:W1,V2:W2,...); a truncation follows as [LOW,HIGH].\n"
        "The same seed gives the same numbers for any --jobs and --shard.\n"
        "Example: quire montecarlo plant.qsf --input B269=triangular(120,150,170)\n"
        "         --out B14,B15 --iterations 10000 --seed 7 --below B14=0");
    addStudyOptions(cmd, o->study, true);
    cmd->add_option("--input", o->inputs, "NAME=DIST(...), repeated");
    cmd->add_option("--out", o->study.outputs, "the outputs (addresses or names, comma-separated)");
    cmd->add_option("-n,--iterations", o->iterations, "iterations (default 1000)");
    cmd->add_option("--seed", o->seed, "the seed of the draws (default 1)");
    cmd->add_flag("--lhs", o->lhs, "Latin hypercube sampling");
    cmd->add_option("--below", o->below, "OUTPUT=VALUE: the probability of falling below VALUE");
    cmd->callback([o, io, &rc] { rc = runMonteCarloCommand(*o, io); });
}
