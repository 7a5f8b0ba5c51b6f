// The four report files whose rows are published, and their tables.
#ifndef QUIRE_REPORT_NAMES_H
#define QUIRE_REPORT_NAMES_H

enum class Report { None, ProjectSummary, ExecutiveSummary, CashFlow, Equipment };

// The report a file name names: its base name in any folder and in any
// letter case (reports/projsum.txt is PROJSUM.TXT), as on the host's systems.
Report reportNamed(const char *fileName);

// The report's own file name ("PROJSUM.TXT"); null for Report::None.
const char *reportFileName(Report report);

// The null-terminated table list handed to OpenResultsDb for a report.
const char *const *reportTables(Report report);

#endif
