// quire study merge: the results files of shards combined into the result
// one machine would give.
#include <memory>

#include "commands.h"
#include "exit_codes.h"
#include "study_common.h"
#include "study_reports.h"

namespace {

// One set of options for one run; the parser writes into these fields, so they have to stay at the
// same address until parsing is done.
struct MergeOptions {
    std::vector<std::string> files;
    std::string format = "tsv", html, results;
};

// Checks the format before any file is opened, so a wrong command line ends with 64 and has no
// output. The first shard that cannot be read stops the run, and nothing is printed until the
// merge has succeeded.
int runMerge(const MergeOptions &o, const Io &io) {
    Reporter report(io.err, "study merge");
    if (!knownFormat(o.format)) {
        report.error("", "--format takes tsv, csv or json");
        return kExitUsage;
    }
    // Sized up front so that shards[i] belongs to files[i]; mergeResults receives both lists and
    // relies on the same order.
    std::vector<studies::ResultsFile> shards(o.files.size());
    for (size_t i = 0; i < o.files.size(); ++i) {
        studies::Status s = studies::readResultsFile(o.files[i], &shards[i]);
        if (!s.ok()) return failed(s, report);
    }
    studies::ResultsFile merged;
    studies::Status s = studies::mergeResults(shards, o.files, &merged);
    if (!s.ok()) return failed(s, report);
    if (merged.kind == "cases") printCases(io.out, o.format, merged);
    else if (merged.kind == "montecarlo") printMonteCarlo(io.out, o.format, merged);
    else {
        report.error(o.files[0], "a study of kind '" + merged.kind + "' cannot be merged");
        return kExitDataErr;
    }
    // The table has already gone to io.out here, so a failure to write this file or the page
    // changes the exit code but does not take the table back.
    if (!o.results.empty() && !(s = studies::writeResultsFile(o.results, merged)).ok()) return failed(s, report);
    int rc = kExitOk;
    if (!o.html.empty() && (rc = writeResultsPage(o.html, merged, io.err)) != kExitOk) return rc;
    return finishOutput(io, "study merge", kExitOk);
}

}  // namespace

void addStudyCommand(CLI::App &app, const Io &io, int &rc) {
    CLI::App *study = app.add_subcommand("study", "work with the results files of studies");
    study->require_subcommand(1);
    // The callback runs during app.parse, after this function has returned. Its copy of the shared
    // pointer keeps the options alive until then; a local struct would leave the parser's bindings
    // dangling.
    auto o = std::make_shared<MergeOptions>();
    CLI::App *merge = study->add_subcommand("merge", "combine the results files of shards");
    merge->footer(
        "Each FILE is what one shard wrote with --results; together they must\n"
        "hold every case or iteration once. Prints what the study run on one\n"
        "machine prints.\n"
        "Example: quire study merge shard-*.tsv --html risk.html");
    merge->add_option("FILE", o->files, "the shards' results files")->required();
    merge->add_option("--format", o->format, "tsv (default), csv or json");
    merge->add_option("--html", o->html, "also write a page with the results and charts");
    merge->add_option("--results", o->results, "write the merged results file");
    merge->callback([o, io, &rc] { rc = runMerge(*o, io); });
}
