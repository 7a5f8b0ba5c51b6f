// The report-name table.
#include "report_names.h"

#include <cstring>

namespace {

// Each list ends in null because reportTables hands out a bare pointer with no count.
const char *const kProjectSummaryTables[] = {"dbo.Y", "dbo.Y_CapitalSummary", nullptr};
const char *const kExecutiveSummaryTables[] = {"dbo.V", nullptr};
const char *const kCashFlowTables[] = {"dbo.W", "dbo.W_Results", nullptr};
const char *const kEquipmentTables[] = {"dbo.X", nullptr};
const char *const kNoTables[] = {nullptr};

struct ReportName {
    const char *fileName;
    Report report;
    const char *const *tables;
};

// Both lookups scan this table, so a report without a row here is never returned by reportNamed.
const ReportName kReports[] = {
    {"PROJSUM.TXT", Report::ProjectSummary, kProjectSummaryTables},
    {"EXECSUM.TXT", Report::ExecutiveSummary, kExecutiveSummaryTables},
    {"CASHFLOW.TXT", Report::CashFlow, kCashFlowTables},
    {"EQUIP.TXT", Report::Equipment, kEquipmentTables},
};

}  // namespace

Report reportNamed(const char *fileName) {
    if (!fileName) return Report::None;
    for (const ReportName &r : kReports)
        if (std::strcmp(fileName, r.fileName) == 0) return r.report;
    return Report::None;
}

// Report::None has no row and falls through to kNoTables, so the caller gets a list holding only
// the terminator, not a null pointer.
const char *const *reportTables(Report report) {
    for (const ReportName &r : kReports)
        if (r.report == report) return r.tables;
    return kNoTables;
}
