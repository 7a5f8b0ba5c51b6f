// quire show: a worksheet file printed; quire recalc: recalculated and saved.
#include "CQuire.h"
#include "commands.h"
#include "exit_codes.h"
#include "report.h"
#include "text_sheet.h"
#include "views.h"
#include "worksheet_io.h"

namespace {

struct ShowOptions {
    std::string path;
    std::string separator;
    ViewOptions view;
};

// Only reads: no path here leads to writeWorksheet, so the file stays as it was.
int runShow(const ShowOptions &o, const Io &io) {
    Reporter report(io.err, "show");
    Workbook book;
    CQuire &engine = *book.engine;
    // Passed for every kind of file; an explicit --sep wins over the default drawn from the name.
    const std::string sep = o.separator.empty() ? defaultSeparator(o.path) : o.separator;
    int rc = openWorksheet(engine, o.path, sep, report);
    if (rc != kExitOk) return rc;
    // Ordering alone finds a loop; the values stay those the file holds.
    if (engine.Recalc) {
        engine.ssOrderCalcTbl();
        warnCircular(engine, o.path, report);
    }
    // The view's own code goes on to finishOutput, so a range that cannot be printed still fails
    // the command.
    rc = printView(engine, o.view, io.out, report);
    return finishOutput(io, "show", rc);
}

struct RecalcOptions {
    std::string path;
    std::string output;
    std::string separator;
};

int runRecalc(const RecalcOptions &o, const Io &io) {
    Reporter report(io.err, "recalc");
    Workbook book;
    CQuire &engine = *book.engine;
    const std::string sep = o.separator.empty() ? defaultSeparator(o.path) : o.separator;
    int rc = openWorksheet(engine, o.path, sep, report);
    if (rc != kExitOk) return rc;
    {
        // The busy line lives only in this block. Its destructor runs before the loop warning and
        // the save, which may write to the same stream.
        BusyLine busy(io.err, "quire recalc: recalculating " + o.path, bigSheet(engine));
        engine.sslib_recalc(1);
    }
    // A loop is only reported: the result is not tested and the sheet is saved all the same.
    warnCircular(engine, o.path, report);
    // An empty output means saving over the input, which has been read completely by now.
    const std::string target = o.output.empty() ? o.path : o.output;
    // The default separator is worked out again for the target, as its extension may differ:
    // recalculating a.csv into a.txt reads commas and writes tabs. An explicit --sep holds for
    // both.
    return writeWorksheet(engine, target,
                          o.separator.empty() ? defaultSeparator(target) : o.separator, report);
}

}  // namespace

void addShowCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<ShowOptions>();
    CLI::App *cmd = app.add_subcommand("show", "print the cells of a worksheet file");
    cmd->footer(
        "Prints one line per cell, ADDRESS<TAB>TEXT, in row order (--format list,\n"
        "the default), or the sheet as a grid, TSV, CSV or JSON. With --formulas\n"
        "the list reads back through 'quire sheet'. RANGE (A1..C5, a cell or a\n"
        "range name) limits what is shown. The values are those the file holds:\n"
        "run 'quire recalc' first for fresh ones.\n"
        "Example: quire show examples/loan_schedule.qsf --html loan.html");
    cmd->add_option("FILE", o->path, "the worksheet (.qsf, .wk1, .txt, .csv)")->required();
    // Optional and second in order, so a lone argument is taken as FILE and the range stays empty.
    cmd->add_option("RANGE", o->view.range, "the cells to show");
    cmd->add_option("--sep", o->separator, "separator of a delimited text file");
    // The last argument is the default format, "list" here where the sheet command passes "grid".
    addViewOptions(*cmd, o->view, "list");
    cmd->callback([o, io, &rc] { rc = runShow(*o, io); });
}

void addRecalcCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<RecalcOptions>();
    CLI::App *cmd = app.add_subcommand("recalc", "recalculate a worksheet file and save it");
    cmd->footer(
        "Opens FILE, recalculates every formula in dependency order and saves\n"
        "it in place, or to OUT (its kind chosen by the extension). A circular\n"
        "reference is reported on standard error with a cell on the loop.\n"
        "Example: quire recalc plant.qsf -o plant-new.qsf");
    cmd->add_option("FILE", o->path, "the worksheet (.qsf, .wk1, .txt, .csv)")->required();
    cmd->add_option("-o,--output", o->output, "save here instead of in place");
    cmd->add_option("--sep", o->separator, "separator of delimited text files");
    // Runs only when the recalc subcommand is given; rc is written through the reference and must
    // outlive parsing.
    cmd->callback([o, io, &rc] { rc = runRecalc(*o, io); });
}
