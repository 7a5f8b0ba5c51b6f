// quire export: a worksheet written as a delimited report, published to
// the results database when its name is one of the four report names.
#include <cstdio>
#include <string>

#include "CQuire.h"
#include "commands.h"
#include "exit_codes.h"
#include "report.h"
#include "resultslink.h"
#include "sheet_inputs.h"
#include "worksheet_io.h"

namespace {

const char *const kReportNames[] = {"PROJSUM.TXT", "EXECSUM.TXT", "CASHFLOW.TXT", "EQUIP.TXT"};

bool isReportName(const std::string &name) {
    for (const char *r : kReportNames)
        if (name == r) return true;
    return false;
}

struct ExportOptions {
    std::string input, report, separator = "\t", rows;
    bool append = false;
    InputOptions inputs;
};

// "FIRST:LAST", 1-based rows of the sheet, FIRST <= LAST.
// A row number of digits only, read without overflow: 0 when it is none
// or lies past the sheet.
int rowNumber(const std::string &digits) {
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int n = std::stoi(digits);
    return n <= 8192 ? n : 0;
}

bool parseRows(const std::string &text, short *first, short *last) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const int a = rowNumber(text.substr(0, colon)), b = rowNumber(text.substr(colon + 1));
    if (a < 1 || b < a) return false;
    *first = short(a);
    *last = short(b);
    return true;
}

int runExport(const ExportOptions &o, const Io &io) {
    Reporter report(io.err, "export");
    short first = 0, last = 0;
    if (!o.rows.empty() && !parseRows(o.rows, &first, &last)) {
        report.error("", "--rows takes FIRST:LAST, rows 1 to 8192, for instance 9:30");
        return kExitUsage;
    }
    if (o.append && o.rows.empty()) {
        report.error("", "--append adds a band of rows: give --rows too");
        return kExitUsage;
    }
    if (o.separator.empty()) {
        report.error("", "the separator must not be empty");
        return kExitUsage;
    }
    Workbook book;
    CQuire &engine = *book.engine;
    int rc = openWorksheet(engine, o.input, defaultSeparator(o.input), report, o.inputs.strict);
    if (rc != kExitOk) return rc;
    if (!o.inputs.sets.empty() && (applyInputs(engine, o.inputs.sets, report) != kExitOk ||
                                   recalculate(engine, o.input, o.inputs.strict, report) != kExitOk))
        return kExitDataErr;
    if (!reportTextsAvoidSeparator(engine, o.report, o.separator, report)) return kExitDataErr;
    std::FILE *probe = std::fopen(o.report.c_str(), "ab");
    if (!probe) {
        report.error(o.report, "cannot create the report");
        return kExitCantCreate;
    }
    std::fclose(probe);
    const short written =
        o.rows.empty() ? engine.sslib_write_ascii(o.report.c_str(), o.separator.c_str())
                       : engine.sslib_write_ascii_equip(o.report.c_str(), o.separator.c_str(),
                                                        first, last, o.append ? 2 : 1);
    if (written != 0) {
        // The report is written in place: what a failed write left of it is
        // no report. Appended rows are left with the rows before them.
        if (!o.append) std::remove(o.report.c_str());
        report.error(o.report, "the report could not be written");
        return kExitIoErr;
    }
    if (isReportName(o.report)) {
        char database[512] = "";
        const int published = ResultsDbLastPublication(database, int(sizeof database));
        if (published < 0) {
            report.error(o.report, "the rows were not published to the results database");
            return kExitIoErr;
        }
        std::fprintf(io.err, "quire export: %s: %d rows published to %s\n", o.report.c_str(),
                     published, database);
    }
    return kExitOk;
}

}  // namespace

void addExportCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<ExportOptions>();
    CLI::App *cmd = app.add_subcommand("export", "write a worksheet as a delimited text report");
    cmd->footer(
        "Writes every row of the used range of FILE to REPORT, each field\n"
        "followed by the separator. When REPORT is exactly PROJSUM.TXT,\n"
        "EXECSUM.TXT, CASHFLOW.TXT or EQUIP.TXT, the report's rows are also\n"
        "published to the results database (results.db here, or the one the\n"
        "setting RESULTSLINK_DB names). --rows writes one band of rows, the\n"
        "last column left out; --append adds the band to an existing report.\n"
        "Example: quire export plant.qsf CASHFLOW.TXT");
    cmd->add_option("FILE", o->input, "the worksheet (.qsf, .wk1, .qst, .txt, .csv)")->required();
    cmd->add_option("REPORT", o->report, "the report file to write")->required();
    cmd->add_option("--sep", o->separator, "the text after every field (default: a tab)");
    cmd->add_option("--rows", o->rows, "only rows FIRST:LAST (1-based)");
    cmd->add_flag("--append", o->append, "append the rows to REPORT");
    addInputOptions(*cmd, o->inputs);
    cmd->callback([o, io, &rc] { rc = runExport(*o, io); });
}
