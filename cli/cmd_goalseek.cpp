// quire goalseek: the input value at which an output reaches a target.
#include <cmath>
#include <memory>

#include "commands.h"
#include "exit_codes.h"
#include "studies/goalseek.h"
#include "study_common.h"
#include "study_html.h"

namespace {

// Solves a worksheet backwards for one input: it finds the value at which one output meets a
// target. The target and bounds texts are parsed before the worksheet is opened, so a usage error
// costs no load. The study then receives the input and the output, the solver fills a result, and
// that result goes to the table on io.out and, when asked, to an HTML page. Registration binds the
// command line to a shared options object and leaves the exit code in rc.
struct GoalSeekOptions {
    StudyOptions study;
    std::string vary, target, bounds;
};

// The whole text must be a number: for "12x" strtod stops at the x, so *end is not the terminator
// and the text is refused. Empty text needs its own test, because there end already points at the
// terminator. "inf", "nan" and an overflowing "1e999" fail isfinite. *x is written even when false
// is returned.
bool parseNumber(const std::string &t, double *x) {
    char *end = nullptr;
    *x = std::strtod(t.c_str(), &end);
    return !t.empty() && end && *end == '\0' && std::isfinite(*x);
}

int runGoalSeekCommand(GoalSeekOptions &o, const Io &io) {
    Reporter report(io.err, "goalseek");
    studies::GoalSeekSpec spec;
    spec.input = o.vary;
    // The first '=' splits the text: B14=0 gives eq 3, output B14 and target 0. An '=' in front
    // leaves no output, and a second one lands in the number part, which then fails to parse.
    const size_t eq = o.target.find('=');
    if (eq == std::string::npos || eq == 0 || !parseNumber(o.target.substr(eq + 1), &spec.target)) {
        report.error("--target", "takes OUTPUT=VALUE, for instance B14=0");
        return kExitUsage;
    }
    spec.output = o.target.substr(0, eq);
    if (!o.bounds.empty()) {
        const size_t colon = o.bounds.find(':');
        // 50:300 gives low 50 and high 300. The strict comparison refuses 300:50 and also 50:50, a
        // range without width.
        if (colon == std::string::npos || !parseNumber(o.bounds.substr(0, colon), &spec.low) ||
            !parseNumber(o.bounds.substr(colon + 1), &spec.high) || !(spec.low < spec.high)) {
            report.error("--bounds", "takes LOW:HIGH with LOW below HIGH");
            return kExitUsage;
        }
        spec.haveBounds = true;
    }
    studies::Study study;
    int rc = openStudy(study, o.study, report);
    if (rc != kExitOk) return rc;
    // addInput fills in the input's slot, which is needed again below to look up its base value
    // for the page.
    int input = 0;
    studies::Status s = study.addInput(spec.input, &input);
    if (s.ok()) s = study.addOutput(spec.output);
    if (!s.ok()) return failed(s, report);
    warnDependencies(study, report);
    studies::GoalSeekResult result;
    s = studies::goalSeek(study, spec, &result);
    if (!s.ok()) return failed(s, report);
    printTable(io.out, o.study.format, {"input", "value", "output", "reached", "target", "iterations"},
               {{textCell(spec.input), numberCell(result.value), textCell(spec.output),
                 valueCell(result.reached), numberCell(spec.target), TableCell{std::to_string(result.iterations), true}}});
    if (!o.study.html.empty()) {
        StudyPage page("Goal seek");
        page.paragraph("Worksheet: " + o.study.sheet);
        page.table({"input", "base", "value found", "output", "target", "reached", "iterations"},
                   {{textCell(spec.input), numberCell(study.baseInput(input)), numberCell(result.value),
                     textCell(spec.output), numberCell(spec.target), valueCell(result.reached),
                     TableCell{std::to_string(result.iterations), true}}});
        if ((rc = page.write(o.study.html, io.err)) != kExitOk) return rc;
    }
    return finishOutput(io, "goalseek", kExitOk);
}

}  // namespace

void addGoalSeekCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<GoalSeekOptions>();
    CLI::App *cmd = app.add_subcommand("goalseek", "find the input value at which an output reaches a target");
    cmd->footer(
        "Looks for a bracket within --bounds (default: the input's base value\n"
        "plus and minus ten times its size) and narrows it by Brent's method.\n"
        "Example: quire goalseek plant.qsf --vary B269 --target B14=0 --bounds 50:300");
    addStudyOptions(cmd, o->study, false);
    cmd->add_option("--vary", o->vary, "the input to change (address or name)")->required();
    cmd->add_option("--target", o->target, "OUTPUT=VALUE")->required();
    cmd->add_option("--bounds", o->bounds, "LOW:HIGH, the range searched");
    // The lambda holds a copy of the shared pointer, so the options outlive this function; rc is
    // held by reference and must still exist when the command line is parsed.
    cmd->callback([o, io, &rc] { rc = runGoalSeekCommand(*o, io); });
}
