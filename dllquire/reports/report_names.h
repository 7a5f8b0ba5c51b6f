// The four report files whose rows are published, and their tables.
#ifndef QUIRE_REPORT_NAMES_H
#define QUIRE_REPORT_NAMES_H

enum class Report { None, ProjectSummary, ExecutiveSummary, CashFlow, Equipment };

// The report a file name names: the whole name, letter case included, so a
// path or another spelling is no report.
Report reportNamed(const char *fileName);

// The null-terminated table list handed to OpenResultsDb for a report.
const char *const *reportTables(Report report);

#endif
