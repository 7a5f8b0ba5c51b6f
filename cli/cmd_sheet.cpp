// quire sheet: cells from a text sheet, recalculated, shown; saved on request.
#include "CQuire.h"
#include "commands.h"
#include "exit_codes.h"
#include "report.h"
#include "sheet_inputs.h"
#include "text_sheet.h"
#include "views.h"
#include "worksheet_io.h"

namespace {

struct SheetOptions {
    std::string path = "-";
    std::string save;
    ViewOptions view;
    InputOptions inputs;
    bool formatGiven = false;
};

// A worksheet file or delimited data is no text sheet: read as one, a
// delimited row would be taken for a cell.
bool refuseOtherKinds(const std::string &path, Reporter &report) {
    const FileKind kind = fileKind(path);
    if (kind == FileKind::TextSheet || kind == FileKind::Unknown) return true;
    std::string why = kind == FileKind::Delimited ? "is delimited data, not a text sheet"
                                                  : "is a worksheet file, not a text sheet";
    if (kind == FileKind::Delimited && textsheet::looksLikeCellLines(path))
        why = "reads like a text sheet, but the name says delimited data";
    report.error(path, why + ": text sheets are named " + textsheet::kExtension +
                           (kind == FileKind::Delimited ? "" : " ('quire show' prints this file)"));
    return false;
}

int runSheet(const SheetOptions &o, const Io &io) {
    Reporter report(io.err, "sheet");
    const bool fromStdin = o.path == "-";
    const std::string name = fromStdin ? "<stdin>" : o.path;
    if (!fromStdin && !inputReadable(o.path, report)) return kExitNoInput;
    if (!fromStdin && !refuseOtherKinds(o.path, report)) return kExitDataErr;
    if (!o.save.empty() && !fromStdin &&
        refuseOverwrite(o.path, FileKind::TextSheet, o.save, report) != kExitOk)
        return kExitUsage;
    Workbook book;
    CQuire &engine = *book.engine;
    const TextSheetResult loaded = fromStdin
                                       ? readTextSheet(engine, io.in, name, report, o.inputs.strict)
                                       : openTextSheet(engine, o.path, report, o.inputs.strict);
    // An empty text is an empty sheet; a text of bad lines only is no sheet.
    if (loaded.exitCode == kExitIoErr || loaded.exitCode == kExitNoInput ||
        (loaded.stored == 0 && loaded.exitCode != kExitOk)) {
        report.finish();
        return loaded.exitCode;
    }
    int rc = loaded.exitCode;
    if (applyInputs(engine, o.inputs.sets, report) != kExitOk) rc = kExitDataErr;
    if (recalculate(engine, name, o.inputs.strict, report) != kExitOk) rc = kExitDataErr;
    report.finish();
    // A worksheet without the lines that were refused is not the sheet that
    // was asked for: it is shown, so the mistakes can be seen, but not saved.
    if (!o.save.empty() && rc != kExitOk) {
        report.error(o.save, "not saved: some lines of " + name + " could not be used");
    } else if (!o.save.empty()) {
        const int saved = writeWorksheet(engine, o.save, defaultSeparator(o.save), report);
        if (saved != kExitOk) return saved;
        // Saved as asked: the sheet is printed only when a format is asked for.
        if (!o.formatGiven && o.view.html.empty() && o.view.cell.empty()) return rc;
    }
    const int shown = printView(engine, o.view, io.out, report);
    return finishOutput(io, "sheet", shown != kExitOk ? shown : rc);
}

}  // namespace

void addSheetCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<SheetOptions>();
    CLI::App *cmd = app.add_subcommand("sheet", "read cells from a text sheet, recalculate, print");
    cmd->footer(
        "Reads a text sheet (.qst) from FILE (standard input when FILE is absent\n"
        "or '-'): one cell a line as ADDRESS, a tab or blanks, and the text typed\n"
        "into the cell; a range as the address fills the formula across it:\n"
        "\n"
        "    # comments and empty lines are skipped\n"
        "    @name RATE B2\n"
        "    @width A 20\n"
        "    A1\tLoan\n"
        "    B1\t100000\n"
        "    B2\t0.08\n"
        "    C1..F1\t+B1*(1+RATE)\n"
        "    @format C1..F1 comma 0\n"
        "\n"
        "A text starting with @, + or ( is a formula, one that reads as a number\n"
        "is a number, anything else a label (a leading ' \" or ^ aligns it left,\n"
        "right or centred). The sheet is recalculated and printed; --save writes\n"
        "it as a worksheet and prints nothing unless --format is given.\n"
        "A line that cannot be used is reported with its number on standard\n"
        "error and the rest is read on; the exit code is then 65.\n"
        "Example: quire sheet examples/loan_schedule.qst --save loan.qsf");
    cmd->add_option("FILE", o->path, "the text sheet ('-' for standard input)");
    cmd->add_option("--save", o->save, "also save the sheet to this file (.qsf, .wk1, .qst, .txt, .csv)");
    cmd->add_option("--range", o->view.range, "print these cells only (A1..C5, a cell or a name)");
    addViewOptions(*cmd, o->view, "grid");
    addInputOptions(*cmd, o->inputs);
    cmd->callback([o, io, &rc, cmd] {
        o->formatGiven = cmd->count("--format") > 0;
        rc = runSheet(*o, io);
    });
}
