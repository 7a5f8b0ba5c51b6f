// quire export: a worksheet written as a delimited report, published to
// the results database when its name is one of the four report names.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CQuire.h"
#include "commands.h"
#include "exit_codes.h"
#include "report.h"
#include "resultslink.h"
#include "sheet_inputs.h"
#include "worksheet_io.h"

namespace {

// "PROJSUM.TXT, EXECSUM.TXT, CASHFLOW.TXT and EQUIP.TXT", from the engine's
// own list.
std::string reportNames() {
    std::vector<std::string> names;
    for (const ReportTableRule *r = gReportTableRules(); r->report; ++r)
        if (names.empty() || names.back() != r->report) names.push_back(r->report);
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// Says where the rows of `report` went, table by table, and warns of a table
// that got none: the sheet is then not laid out as the report expects. A
// failed publication is an error.
int tellPublication(const std::string &file, const char *report, Reporter &reporter) {
    char database[512] = "";
    const int published = ResultsDbLastPublication(database, int(sizeof database));
    if (published < 0) {
        reporter.error(file, "the rows were not published to the results database");
        return kExitIoErr;
    }
    std::string perTable;
    std::vector<const ReportTableRule *> empty;
    for (const ReportTableRule *r = gReportTableRules(); r->report; ++r) {
        if (std::strcmp(r->report, report) != 0) continue;
        const int rows = ResultsDbLastPublishedRows(r->table);
        perTable += (perTable.empty() ? "" : ", ") + std::string(r->table) + " " +
                    std::to_string(rows);
        if (rows == 0) empty.push_back(r);
    }
    std::fprintf(reporter.stream(), "quire export: %s: %d rows published to %s (%s)\n",
                 printable(file).c_str(), published, printable(database).c_str(),
                 perTable.c_str());
    for (const ReportTableRule *r : empty)
        reporter.warning(file, std::string("no row reached ") + r->table +
                                       ": its rows are " + r->rows);
    return kExitOk;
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
    // Four digits at most keep std::stoi below 10000, so it cannot overflow or throw. "9000"
    // passes here and then fails the limit of 8192.
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int n = std::stoi(digits);
    return n <= 8192 ? n : 0;
}

bool parseRows(const std::string &text, short *first, short *last) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    // A second colon, as in "9:30:40", lands in the last part and fails the digits test.
    const int a = rowNumber(text.substr(0, colon)), b = rowNumber(text.substr(colon + 1));
    // rowNumber gives 0 for a bad number, so "9:x" is caught as 0 < 9 and needs no test of its
    // own.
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
    const char *reportName = gReportName(o.report.c_str());
    if (!reportName) {
        std::fprintf(io.err,
                     "quire export: %s: nothing published: only the reports %s (in any folder "
                     "and letter case) are published\n",
                     printable(o.report).c_str(), reportNames().c_str());
        return kExitOk;
    }
    // A build without a database has said so; its reports are written.
    if (!ResultsDbAvailable()) return kExitOk;
    return tellPublication(o.report, reportName, report);
}

}  // namespace

void addExportCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<ExportOptions>();
    CLI::App *cmd = app.add_subcommand("export", "write a worksheet as a delimited text report");
    cmd->footer(
        "Writes every row of the used range of FILE to REPORT, each field\n"
        "followed by the separator. When REPORT is named PROJSUM.TXT,\n"
        "EXECSUM.TXT, CASHFLOW.TXT or EQUIP.TXT (in any folder and letter\n"
        "case), the report's rows are also published to the results database\n"
        "(results.db here, or the one the setting RESULTSLINK_DB names), and\n"
        "the rows each table got are shown. --rows writes one band of rows,\n"
        "the last column left out; --append adds the band to an existing\n"
        "report, and its rows to those published before.\n"
        "Example: quire export plant.qsf CASHFLOW.TXT");
    cmd->add_option("FILE", o->input, "the worksheet (.qsf, .wk1, .qst, .txt, .csv)")->required();
    cmd->add_option("REPORT", o->report, "the report file to write")->required();
    cmd->add_option("--sep", o->separator, "the text after every field (default: a tab)");
    cmd->add_option("--rows", o->rows, "only rows FIRST:LAST (1-based)");
    cmd->add_flag("--append", o->append, "append the rows to REPORT");
    addInputOptions(*cmd, o->inputs);
    cmd->callback([o, io, &rc] { rc = runExport(*o, io); });
}
