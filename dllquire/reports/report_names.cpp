// The report-name table.
#include "report_names.h"

#include <cctype>
#include <cstring>

namespace {

// Maps a file name to a Report, and a Report back to its stored name and table list, through one
// constant array searched in order. The pointers handed out refer to static data, so a caller
// never frees them.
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

const ReportName kReports[] = {
    {"PROJSUM.TXT", Report::ProjectSummary, kProjectSummaryTables},
    {"EXECSUM.TXT", Report::ExecutiveSummary, kExecutiveSummaryTables},
    {"CASHFLOW.TXT", Report::CashFlow, kCashFlowTables},
    {"EQUIP.TXT", Report::Equipment, kEquipmentTables},
};

bool sameLetters(const char *a, const char *b) {
    // The casts matter because tolower is undefined for a negative char other than EOF.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // True only when both texts ended together: "EQUIP.TXT" against "equip.txt.bak" stops at the
    // terminator against '.', so it is no match.
    return *a == *b;
}

// The name after the last folder separator; both are separators on the
// host's systems.
const char *baseName(const char *path) {
    const char *base = path;
    // A path ending in a separator leaves an empty base name, which matches no entry.
    for (const char *p = path; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

const ReportName *entryOf(Report report) {
    for (const ReportName &r : kReports)
        if (r.report == report) return &r;
    return nullptr;
}

}  // namespace

Report reportNamed(const char *fileName) {
    if (!fileName) return Report::None;
    const char *base = baseName(fileName);
    for (const ReportName &r : kReports)
        if (sameLetters(base, r.fileName)) return r.report;
    return Report::None;
}

const char *reportFileName(Report report) {
    const ReportName *r = entryOf(report);
    return r ? r->fileName : nullptr;
}

const char *const *reportTables(Report report) {
    const ReportName *r = entryOf(report);
    // Report::None has no entry and gets an empty list rather than null, so its first element can
    // be read.
    return r ? r->tables : kNoTables;
}
