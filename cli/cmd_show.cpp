// quire show: a worksheet file printed; quire recalc: recalculated and saved;
// quire set: inputs written into a worksheet file.
#include "CQuire.h"
#include "commands.h"
#include "exit_codes.h"
#include "report.h"
#include "sheet_inputs.h"
#include "text_sheet.h"
#include "views.h"
#include "worksheet_io.h"

namespace {

// Prints a worksheet, or changes it and saves it, through three commands. Showing works from the
// values stored in the file, recalculates just when new inputs are given, and prints even after
// errors unless strict is set. Recalculating and setting inputs share one routine that opens,
// applies inputs, recalculates and writes, stopping at the first failure so that nothing is saved.
// Separators follow the same rule in all three: one given by the user wins, otherwise the path
// decides.
std::string separatorFor(const std::string &given, const std::string &path) {
    return given.empty() ? defaultSeparator(path) : given;
}

struct ShowOptions {
    std::string path;
    std::string separator;
    ViewOptions view;
    InputOptions inputs;
};

// The exit code is collected in rc while the work goes on, so a sheet with mistakes can still be
// looked at; a failure to open it ends the command at once.
int runShow(const ShowOptions &o, const Io &io) {
    Reporter report(io.err, "show");
    Workbook book;
    CQuire &engine = *book.engine;
    int rc = openStoredValues(engine, o.path, separatorFor(o.separator, o.path), report,
                              o.inputs.strict);
    if (rc != kExitOk) return rc;
    if (!o.inputs.sets.empty()) {
        // New inputs make the values the file holds stale.
        rc = applyInputs(engine, o.inputs.sets, report);
        // A failed recalculation sets the data error, while a successful one leaves rc alone, so
        // an earlier error from applyInputs is not lost.
        if (recalculate(engine, o.path, o.inputs.strict, report) != kExitOk) rc = kExitDataErr;
    } else if (engine.Recalc) {
        // Ordering alone finds a loop; the values stay those the file holds.
        engine.ssOrderCalcTbl();
        if (!warnCircular(engine, o.path, report, o.inputs.strict)) rc = kExitDataErr;
    }
    // Under strict, an error found above stops the command before anything is printed. Otherwise
    // the sheet is shown and rc is returned at the end.
    if (rc != kExitOk && o.inputs.strict) return rc;
    const int shown = printView(engine, o.view, io.out, report);
    // A printing failure takes precedence over an error in the data, which is passed on when the
    // printing went well.
    return finishOutput(io, "show", shown != kExitOk ? shown : rc);
}

// An empty output means saving over path; an empty separator means the default for the file
// concerned.
struct RecalcOptions {
    std::string path;
    std::string output;
    std::string separator;
    InputOptions inputs;
};

// Opens, puts the inputs, recalculates and writes to `output` (in place when
// empty); nothing is written when any of it went wrong.
int recalcInto(const std::string &path, const std::string &output, const std::string &separator,
               const InputOptions &inputs, Reporter &report) {
    const std::string target = output.empty() ? path : output;
    // The target is checked before the file is opened, so a refused one costs no load or
    // recalculation.
    if (refuseOverwrite(path, fileKind(path), target, report) != kExitOk) return kExitUsage;
    Workbook book;
    CQuire &engine = *book.engine;
    // The separator is worked out from the source path here and from the target path when writing.
    // Without --sep, a .csv saved as .txt is read with the default of the first and written with
    // that of the second; a given --sep serves for both.
    int rc = openWorksheet(engine, path, separatorFor(separator, path), report, inputs.strict);
    if (rc != kExitOk) return rc;
    rc = applyInputs(engine, inputs.sets, report);
    // Unlike in runShow, a refused input ends the work here even without strict, because going on
    // would save a sheet lacking a value that was asked for.
    if (rc != kExitOk) return rc;
    if (recalculate(engine, path, inputs.strict, report) != kExitOk) return kExitDataErr;
    return writeWorksheet(engine, target, separatorFor(separator, target), report);
}

int runRecalc(const RecalcOptions &o, const Io &io) {
    Reporter report(io.err, "recalc");
    return recalcInto(o.path, o.output, o.separator, o.inputs, report);
}

struct SetOptions {
    std::string path;
    std::vector<std::string> assignments;
    std::string output;
    bool strict = false;
};

// Turns its positional assignments into the same InputOptions that --set fills for the other
// commands, so both routes apply inputs alike. The empty separator leaves the choice to the file's
// path, as this command has no --sep.
int runSet(const SetOptions &o, const Io &io) {
    Reporter report(io.err, "set");
    InputOptions inputs;
    inputs.sets = o.assignments;
    inputs.strict = o.strict;
    return recalcInto(o.path, o.output, "", inputs, report);
}

}  // namespace

void addShowCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<ShowOptions>();
    CLI::App *cmd = app.add_subcommand("show", "print the cells of a worksheet file");
    cmd->footer(
        "Prints one line per cell, ADDRESS<TAB>TEXT, in row order (--format list,\n"
        "the default), the sheet as a grid, TSV, CSV or JSON, or as a text sheet\n"
        "(--format sheet: names, widths, cells and formats). With --formulas the\n"
        "list reads back through 'quire sheet'. RANGE (A1..C5, a cell or a range\n"
        "name) limits what is shown. The values are those the file holds (run\n"
        "'quire recalc' first for fresh ones), unless --set gives new inputs:\n"
        "the sheet is then recalculated.\n"
        "Example: quire show examples/loan_schedule.qsf --html loan.html");
    cmd->add_option("FILE", o->path, "the worksheet (.qsf, .wk1, .qst, .txt, .csv)")->required();
    cmd->add_option("RANGE", o->view.range, "the cells to show");
    cmd->add_option("--sep", o->separator, "separator of a delimited text file");
    // "list" is handed over as this command's default format.
    addViewOptions(*cmd, o->view, "list");
    addInputOptions(*cmd, o->inputs);
    cmd->callback([o, io, &rc] { rc = runShow(*o, io); });
}

void addRecalcCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<RecalcOptions>();
    CLI::App *cmd = app.add_subcommand("recalc", "recalculate a worksheet file and save it");
    cmd->footer(
        "Opens FILE, recalculates every formula in dependency order and saves\n"
        "it in place (.qsf, .wk1 and text sheets), or to OUT (its kind chosen by\n"
        "the extension). A circular reference is reported on standard error\n"
        "with a cell on the loop. OUT is never FILE in another kind.\n"
        "Example: quire recalc plant.qsf -o plant-new.qsf --set PRICE=1450");
    cmd->add_option("FILE", o->path, "the worksheet (.qsf, .wk1, .qst, .txt, .csv)")->required();
    cmd->add_option("-o,--output", o->output, "save here instead of in place");
    cmd->add_option("--sep", o->separator, "separator of delimited text files");
    // The inputs are optional here: without any, the file is just recalculated and saved.
    addInputOptions(*cmd, o->inputs);
    cmd->callback([o, io, &rc] { rc = runRecalc(*o, io); });
}

void addSetCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<SetOptions>();
    CLI::App *cmd = app.add_subcommand("set", "put inputs into a worksheet file and save it");
    cmd->footer(
        "Puts each VALUE (a number, a label, or a formula starting with + @ or ()\n"
        "into the cell or named range given, recalculates, and saves FILE in\n"
        "place or to OUT. The cell keeps its display format.\n"
        "Example: quire set plant.qsf PRICE=1450 B5=0.03 -o plant-high.qsf");
    cmd->add_option("FILE", o->path, "the worksheet (.qsf, .wk1, .qst)")->required();
    // Being required, this keeps runSet from being called with nothing to put in.
    cmd->add_option("ASSIGNMENT", o->assignments, "ADDRESS=VALUE or NAME=VALUE")->required();
    cmd->add_option("-o,--output", o->output, "save here instead of in place");
    // Registered by hand, because the assignments come as positional arguments and the shared
    // input options are not added to this command.
    cmd->add_flag("--strict", o->strict, "refuse the input on any warning (exit 65, nothing saved)");
    cmd->callback([o, io, &rc] { rc = runSet(*o, io); });
}
