// quire convert: a worksheet from one kind of file to another;
// quire import: delimited text into a worksheet file.
#include <cstdio>
#include <string>

#include "CQuire.h"
#include "commands.h"
#include "exit_codes.h"
#include "report.h"
#include "sheet_inputs.h"
#include "text_sheet.h"
#include "worksheet_io.h"
#include "xlsx_out.h"

namespace {

// An empty separator means that none was given, and each file's name then decides its own.
struct ConvertOptions {
    std::string input, output, separator;
    bool recalc = false;
    InputOptions inputs;
    std::string codePage;  // of WK1 texts; empty for CP437
    bool absoluteReferences = false;
};

// Reads the whole input into a fresh workbook, applies inputs and recalculates if needed, and
// writes last, so a failure in an earlier step returns before the output is written.
int runConvert(const ConvertOptions &o, const Io &io) {
    Reporter report(io.err, "convert");
    // Comes before anything is opened, and any refusal counts as wrong usage.
    if (refuseOverwrite(o.input, fileKind(o.input), o.output, report) != kExitOk) return kExitUsage;
    Workbook book;
    CQuire &engine = *book.engine;
    // Has to precede the opening of the sheet, because the code page applies to WK1 texts read as
    // well as to those written.
    if (!engine.sslib_set_WK1_options(o.codePage.c_str(), o.absoluteReferences)) {
        report.error("--codepage", "'" + o.codePage + "' is not a code page this system converts");
        return kExitUsage;
    }
    int rc = openWorksheet(engine, o.input,
                           o.separator.empty() ? defaultSeparator(o.input) : o.separator, report,
                           o.inputs.strict);
    // The opening step's own exit code is passed on, while failed inputs or a failed recalculation
    // below count as bad data.
    if (rc != kExitOk) return rc;
    if (applyInputs(engine, o.inputs.sets, report) != kExitOk) return kExitDataErr;
    // New inputs make the values the file holds stale.
    if ((o.recalc || !o.inputs.sets.empty()) &&
        recalculate(engine, o.input, o.inputs.strict, report) != kExitOk)
        return kExitDataErr;
    // A workbook has a writer of its own and no separator, so it branches off before one is
    // chosen.
    if (isXlsxPath(o.output)) return writeXlsx(engine, o.output, report, io.err);
    // Chosen anew from the output's name: without --sep, costs.csv to costs.txt reads commas and
    // writes tabs. A given --sep serves both files.
    const std::string sep = o.separator.empty() ? defaultSeparator(o.output) : o.separator;
    return writeWorksheet(engine, o.output, sep, report);
}

struct ImportOptions {
    std::string input, output, separator;
};

// Checks the output's kind, then the input, and only then creates an engine. The worksheet is
// written after the whole text has been read without failure.
int runImport(const ImportOptions &o, const Io &io) {
    Reporter report(io.err, "import");
    // The kind comes from the name of the output alone, so a wrong one is refused before the input
    // is touched.
    if (fileKind(o.output) != FileKind::Qsf && fileKind(o.output) != FileKind::Wk1) {
        report.error(o.output, "the worksheet to write must be a .qsf or .wk1 file");
        return kExitUsage;
    }
    // Kept apart from the text check below, so that an unreadable file gets its own exit code and
    // is not called "not a text file".
    if (!inputReadable(o.input, report)) return kExitNoInput;
    // Delimited text is outside input: a file that is not text at all is
    // refused before any of it becomes cells.
    if (!textFileAt(o.input)) {
        report.error(o.input, "not a text file");
        return kExitDataErr;
    }
    Workbook book;
    CQuire &engine = *book.engine;
    // The default follows the input's name, since that is the delimited file here: a comma for
    // .csv, otherwise a tab.
    const std::string sep = o.separator.empty() ? defaultSeparator(o.input) : o.separator;
    const int rc = readDelimited(engine, o.input, sep, report);
    if (rc != kExitOk) return rc;
    return writeWorksheet(engine, o.output, sep, report);
}

}  // namespace

void addConvertCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<ConvertOptions>();
    CLI::App *cmd = app.add_subcommand("convert", "convert a worksheet between .qsf, .wk1 and text, or to .xlsx");
    cmd->footer(
        "The kinds of IN and OUT come from their extensions: .qsf, .wk1, text\n"
        "sheets (.qst), and delimited text (.txt and .tsv with a tab, .csv with\n"
        "a comma, unless --sep says otherwise). OUT may also be an .xlsx\n"
        "workbook, whose formulas recalculate in other spreadsheet programs.\n"
        "OUT is never IN in another kind.\n"
        "WK1 texts are in a DOS code page, CP437 unless --codepage names another\n"
        "(CP850, CP1252, ...); a character the code page lacks is written as '?'.\n"
        "--absolute-references writes every reference of a WK1 file absolute,\n"
        "so that every other program reads the cells we mean (see WK1-EXCHANGE.md).\n"
        "Example: quire convert plant.qsf plant.wk1 --recalc");
    // Positional arguments are filled in the order they are added, so IN must stay before OUT.
    cmd->add_option("IN", o->input, "the worksheet to read")->required();
    cmd->add_option("OUT", o->output, "the file to write")->required();
    cmd->add_option("--sep", o->separator, "separator of delimited text");
    cmd->add_flag("--recalc", o->recalc, "recalculate before writing");
    addInputOptions(*cmd, o->inputs);
    cmd->add_option("--codepage", o->codePage, "code page of WK1 texts read or written (default CP437)");
    cmd->add_flag("--absolute-references", o->absoluteReferences,
                  "write every reference of a WK1 file as an absolute one");
    // Runs during parsing, once the options hold their values. The shared pointer keeps them alive
    // until then, and the exit code goes out through the caller's `rc`.
    cmd->callback([o, io, &rc] { rc = runConvert(*o, io); });
}

void addImportCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<ImportOptions>();
    CLI::App *cmd = app.add_subcommand("import", "turn delimited text into a worksheet file");
    cmd->footer(
        "Each line of TEXT becomes a row and each field a cell: numbers become\n"
        "numbers, everything else labels (no formulas are made).\n"
        "Example: quire import costs.csv costs.qsf");
    // TEXT is added before OUT for the same reason as IN above: the order of these calls is the
    // order on the command line.
    cmd->add_option("TEXT", o->input, "the delimited text file")->required();
    cmd->add_option("OUT", o->output, "the worksheet to write (.qsf or .wk1)")->required();
    cmd->add_option("--sep", o->separator, "the field separator (default: tab; comma for .csv)");
    cmd->callback([o, io, &rc] { rc = runImport(*o, io); });
}
