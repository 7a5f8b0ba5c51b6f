#include "report_export.h"

#include <cstring>

#include "report_names.h"
#include "report_rows.h"
#include "report_sections.h"
#include "results_link.h"

namespace {

#ifdef QUIRE_ENGINE_VERSION
const char kEngineVersion[] = QUIRE_ENGINE_VERSION;
#else
const char kEngineVersion[] = "unknown";
#endif

// A position outside the grid (a band may start above row 1) has no cell
// and is written as an empty field.
void exportRow(CQuire &q, int row, const ExportBand &band, const FieldTarget &out) {
    for (int col = band.firstCol; col <= band.lastCol; ++col)
        exportField(q, short(col), short(row), band.rules, out);
    out.file->newline();
}

// Each publication is described first, for its record: the report, where
// its rows come from, and whether it adds a band to the report's rows.
bool openPublication(CQuire &q, Report report, bool append) {
    const ResultsLinkCalls &link = resultsLink();
    if (link.describePublication)
        link.describePublication(reportFileName(report), q.sheet ? q.sheet->fileName : nullptr,
                                 kEngineVersion, append ? 1 : 0);
    return link.openResultsDb(reportTables(report), 0, 0) != 0;
}

}  // namespace

short exportBand(CQuire &q, const char *name, const char *separator, const ExportBand &band) {
    const Report report = reportNamed(name);
    if (!separator) separator = "";

    // The item list is taken before anything is written or published, so
    // running out of memory leaves the file and the database untouched.
    RowItems items;
    if (report != Report::None && !items.reserve()) {
        q.sslib_mem_err(band.routine);
        return kExportOutOfMemory;
    }

    ReportFile file;
    file.open(name, band.append);
    const bool publishing = report != Report::None && openPublication(q, report, band.append);

    FieldTarget out{&file, separator, std::strlen(separator), publishing ? &items : nullptr};
    Section section;
    for (int row = band.firstRow; row <= band.lastRow; ++row) {
        exportRow(q, row, band, out);
        if (!publishing) continue;
        // Without section tracking every row starts from an empty section; a
        // rule that names one (GENERAL, UTILITIES) names it for its row only.
        if (!band.trackSections) section.set("");
        else if (items.count() > 0) section.update(report, items.at(0));
        publishRow(report, row, items, section);
        items.clear();
    }

    const bool written = file.close();
    if (publishing) resultsLink().closeResultsDb();
    items.release();
    return written ? 0 : kExportFileFailed;
}
