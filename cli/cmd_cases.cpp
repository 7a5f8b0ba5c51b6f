// quire cases: one evaluation of the sheet per row of a cases CSV.
#include <memory>

#include "case_output.h"
#include "commands.h"
#include "exit_codes.h"
#include "studies/cases.h"
#include "study_common.h"
#include "study_reports.h"

namespace {

// The command callback shares ownership of this object, because the options are filled in only
// when the command line is parsed.
struct CasesOptions {
    StudyOptions study;
    std::string cases;
    CaseOutput keep;
};

// Flattens the finished rows of the table into a results record. index, caseNumber and inputValues
// get one entry for each finished case, while values gets one for each output, row after row: with
// 3 outputs, the second finished case starts at values[3].
studies::ResultsFile casesResults(const studies::Study &study, const studies::CaseSet &set,
                                  const studies::PointTable &table, const StudyOptions &o) {
    studies::ResultsFile f;
    f.kind = "cases";
    f.meta["sheet"] = {o.sheet};
    if (!o.shard.empty()) f.meta["shard"] = {o.shard};
    // Counts the whole set, not just the rows below, so a partial result can be told from a full
    // one.
    f.total = long(set.cases.size());
    f.inputs = set.inputs;
    for (const auto &out : study.outputs()) f.outputs.push_back(out.label);
    for (long r = 0; r < table.rows(); ++r) {
        if (!table.done[size_t(r)]) continue;
        // Table rows count from table.first: if that is 40, row 2 is set.cases[42], and 42 is the
        // index recorded.
        const studies::Case &c = set.cases[size_t(table.first + r)];
        f.index.push_back(table.first + r);
        f.caseNumber.push_back(c.number);
        f.inputValues.push_back(c.values);
        for (int o2 = 0; o2 < table.outputs; ++o2) f.values.push_back(table.at(r, o2));
    }
    return f;
}

int runCasesCommand(CasesOptions &o, const Io &io) {
    Reporter report(io.err, "cases");
    // Tested first, so that a missing --out is reported without opening the sheet.
    if (o.study.outputs.empty()) {
        report.error("", "name the outputs with --out, for instance --out B14,B15");
        return kExitUsage;
    }
    studies::Study study;
    int rc = openStudy(study, o.study, report);
    if (rc != kExitOk) return rc;
    studies::CaseSet set;
    studies::Status s = studies::readCases(o.cases, &set);
    if (!s.ok()) return failed(s, report);
    for (const std::string &input : set.inputs) {
        s = study.addInput(input);
        if (!s.ok()) {
            report.error(o.cases + ":1", "column '" + input + "': " + s.message);
            return s.code;
        }
    }
    std::string why;
    // Folders are made only after the sheet, the cases and the inputs have been accepted. It must
    // also precede the hook's description, which copies the folder names set here.
    rc = prepareCaseOutput(o.keep, &why);
    if (rc != kExitOk) {
        report.error("", why);
        return rc;
    }
    warnDependencies(study, report);
    studies::PointTable table;
    {
        StudyRun run(o.study, io.err, "cases");
        // The hook is passed twice, as a description for started workers and as a closure. The
        // closure refers to `o.keep` and `set`, which both outlive the run.
        run.options.hookSpec = caseOutputHookSpec(o.keep, set);
        s = studies::runCases(study, set, run.options, &table, caseOutputHook(o.keep, set));
        run.noteWorkers(table);
    }
    // What was done is printed even when the run stopped: those cases are whole.
    const studies::ResultsFile results = casesResults(study, set, table, o.study);
    printCases(io.out, o.study.format, results);
    // A stopped run ends here with its own exit code: its finished cases have been printed, but
    // neither the results file nor the page is written.
    if (!s.ok()) return failed(s, report);
    if (!o.study.results.empty()) {
        s = studies::writeResultsFile(o.study.results, results);
        if (!s.ok()) return failed(s, report);
    }
    if (!o.study.html.empty() && (rc = writeResultsPage(o.study.html, results, io.err)) != kExitOk) return rc;
    return finishOutput(io, "cases", kExitOk);
}

}  // namespace

// Only registers the command; the work is done in the callback during parsing, after this function
// has returned. Hence `o` is shared with the callback, `io` is copied, and `rc` must be a variable
// of the caller that is still alive then.
void addCasesCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<CasesOptions>();
    CLI::App *cmd = app.add_subcommand("cases", "evaluate a worksheet once per case of a CSV file");
    cmd->footer(
        "CASES.csv has a header line with a 'case' column and one column per\n"
        "input (a cell address or range name); each line below is a case.\n"
        "Prints the outputs of every case, in the file's order.\n"
        "Example: quire cases plant.qsf cases.csv --out B14,B15,B16");
    addStudyOptions(cmd, o->study, true);
    cmd->add_option("CASES", o->cases, "the cases CSV")->required();
    cmd->add_option("--out", o->study.outputs, "the outputs (addresses or names, comma-separated)");
    cmd->add_option("--publish", o->keep.reports, "publish these reports of each case (PROJSUM.TXT ...)");
    cmd->add_option("--save-dir", o->keep.saveDir, "keep each case's worksheet in DIR as case-N.qsf");
    cmd->callback([o, io, &rc] { rc = runCasesCommand(*o, io); });
}
