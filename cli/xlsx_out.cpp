/*
 * Turns the result of a workbook export into a reported error or a one-line summary, and into an
 * exit code.
 */
#include "xlsx_out.h"

#include <algorithm>
#include <cctype>

#include "CQuire.h"
#include "exit_codes.h"
#include "report.h"

bool isXlsxPath(const std::string &path) {
    // Without this, size() - 5 would wrap around for a shorter path; a bare ".xlsx" passes.
    if (path.size() < 5) return false;
    std::string ext = path.substr(path.size() - 5);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".xlsx";
}

int writeXlsx(CQuire &engine, const std::string &path, Reporter &report, std::FILE *err) {
    XlsxExportSummary sum{};
    // Every failure returns before `sum` is read; the default also takes a missing sheet and a
    // failed write.
    switch (engine.sslib_export_to_XLSX(path.c_str(), &sum)) {
        case XLSX_EXPORT_OK: break;
        case XLSX_EXPORT_UNAVAILABLE:
            report.error(path, "this build of quire writes no .xlsx workbooks");
            return kExitUsage;
        case XLSX_EXPORT_NO_MEMORY:
            report.error(path, "out of memory while writing the workbook");
            return kExitIoErr;
        default:
            report.error(path, "cannot write the workbook");
            return kExitCantCreate;
    }
    std::string said = std::to_string(sum.liveFormulas) + " formulas live, " +
                       std::to_string(sum.valueFormulas) + " as values";
    // The cell address is used only when a formula went out as a value: counts 5 and 2 give "5
    // formulas live, 2 as values (...".
    if (sum.valueFormulas > 0)
        said += std::string(" (no workbook form; the first in ") + sum.firstValueCell +
                ", its formula in a comment)";
    if (sum.namesSkipped > 0)
        said += "; " + std::to_string(sum.namesSkipped) +
                " range names the workbook cannot hold were left out";
    std::fprintf(err, "quire %s: %s: %s\n", report.command().c_str(), printable(path).c_str(),
                 said.c_str());
    // Formulas reduced to values and skipped names are mentioned but still count as success.
    return kExitOk;
}
