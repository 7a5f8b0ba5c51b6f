// quire sheet: cells from a text, recalculated, shown; saved on request.
#include <cerrno>
#include <cstring>

#include "CQuire.h"
#include "commands.h"
#include "exit_codes.h"
#include "report.h"
#include "text_sheet.h"
#include "views.h"
#include "worksheet_io.h"

namespace {

struct SheetOptions {
    // Standard input is the default, so FILE can be left out.
    std::string path = "-";
    std::string save;
    ViewOptions view;
};

int runSheet(const SheetOptions &o, const Io &io) {
    Reporter report(io.err, "sheet");
    // Only a file opened here is closed here; the stream in io.in belongs to the caller, hence the
    // fromStdin test before each fclose.
    const bool fromStdin = o.path == "-";
    const std::string name = fromStdin ? "<stdin>" : o.path;
    std::FILE *in = io.in;
    if (!fromStdin) {
        if (!inputReadable(o.path, report)) return kExitNoInput;
        in = std::fopen(o.path.c_str(), "rb");
        if (!in) {
            report.error(o.path, std::string("cannot open: ") + std::strerror(errno));
            return kExitNoInput;
        }
    }
    Workbook book;
    CQuire &engine = *book.engine;
    // The empty sheet has to exist before readTextSheet stores cells in it.
    if (!engine.sslib_new()) {
        if (!fromStdin) std::fclose(in);
        report.error("", "out of memory");
        return kExitIoErr;
    }
    const TextSheetResult loaded = readTextSheet(engine, in, name, report);
    if (!fromStdin) std::fclose(in);
    report.finish();
    // An empty text is an empty sheet; a text of bad lines only is no sheet.
    if (loaded.exitCode == kExitIoErr || (loaded.stored == 0 && loaded.exitCode != kExitOk))
        return loaded.exitCode;

    // A formula may name a cell that a later line fills, so recalculation waits until the whole
    // text is in.
    engine.sslib_recalc(1);
    warnCircular(engine, name, report);
    // A worksheet without the lines that were refused is not the sheet that
    // was asked for: it is shown, so the mistakes can be seen, but not saved.
    if (!o.save.empty() && loaded.exitCode != kExitOk) {
        // There is no return here: the sheet is still printed below, and the exit code comes from
        // loaded.exitCode at the end.
        report.error(o.save, "not saved: some lines of " + name + " could not be used");
    } else if (!o.save.empty()) {
        // Saving comes before printing, so a failed save ends the command with nothing shown.
        const int saved = writeWorksheet(engine, o.save, defaultSeparator(o.save), report);
        if (saved != kExitOk) return saved;
    }
    const int shown = printView(engine, o.view, io.out, report);
    // A failure to print outranks the code for refused lines. When printing succeeds, a sheet with
    // one bad line still passes on the reader's code, so a script can notice it.
    return finishOutput(io, "sheet", shown != kExitOk ? shown : loaded.exitCode);
}

}  // namespace

void addSheetCommand(CLI::App &app, const Io &io, int &rc) {
    // Shared with the callback, which runs after this function has returned.
    auto o = std::make_shared<SheetOptions>();
    CLI::App *cmd = app.add_subcommand("sheet", "read cells from a text sheet, recalculate, print");
    cmd->footer(
        "Reads cells from FILE (standard input when FILE is absent or '-'), one\n"
        "a line as ADDRESS, a tab or blanks, and the text typed into the cell:\n"
        "\n"
        "    A1\tLoan\n"
        "    B1\t100000\n"
        "    B2  +B1*0.08\n"
        "\n"
        "A text starting with @, + or ( is a formula, one that reads as a number\n"
        "is a number, anything else a label (a leading ' \" or ^ aligns it left,\n"
        "right or centred). Empty lines and lines starting with # are skipped.\n"
        "The sheet is recalculated and printed; --save writes it as a worksheet.\n"
        "A line that cannot be used is reported with its number on standard\n"
        "error and the rest is read on; the exit code is then 65.\n"
        "Example: quire sheet examples/loan_schedule.txt --save loan.qsf");
    // Not marked required, unlike FILE in the other commands, because the options preset "-".
    cmd->add_option("FILE", o->path, "the text sheet ('-' for standard input)");
    cmd->add_option("--save", o->save, "also save the sheet to this file (.qsf, .wk1, .txt, .csv)");
    // Fills the same view.range that show takes as a positional argument; here it needs an option,
    // since FILE may be absent and a lone argument would be taken for it.
    cmd->add_option("--range", o->view.range, "print these cells only (A1..C5, a cell or a name)");
    addViewOptions(*cmd, o->view, "grid");
    cmd->callback([o, io, &rc] { rc = runSheet(*o, io); });
}
