// The row rules of the four reports. Rows are recognised by their position
// in the report templates and by how many items they carry.
#include "report_rows.h"

#include <cstring>

#include "CQuire.h"
#include "results_link.h"

namespace {

bool within(int row, int first, int last) { return row >= first && row <= last; }

void publishProjectSummary(int row, const RowItems &items, Section &section) {
    const int n = items.count();
    if (within(row, 0, 4) || within(row, 191, 200)) return;
    // The callee takes an array of eight items, hence the count test. A row in this band with
    // fewer than eight still gets a chance under the three-item rule below.
    if (within(row, 171, 189) && n >= 8) {
        resultsLink().updateYCapitalSummary(items.all());
    } else if (n >= 3 && !(items.emptyAt(1) && items.emptyAt(2))) {
        // Set before the call, so row 268 itself is already published under the new section.
        if (row == 268) section.set("UTILITIES");
        resultsLink().updateY(section.text(), items.at(0), items.at(1), items.at(2));
    }
}

void publishExecutiveSummary(int row, const RowItems &items, Section &section) {
    // The count is tested first, so a row 3 with fewer than three items leaves the section
    // unchanged.
    if (row < 3 || items.count() < 3) return;
    if (row == 3) section.set("GENERAL");
    resultsLink().updateV(section.text(), items.at(0), items.at(1), items.at(2));
}

void publishCashFlow(int row, const RowItems &items, const Section &section) {
    const int n = items.count();
    if (within(row, 0, 4)) return;
    // One full item plus its terminator, the size splitNameUnit requires of both outputs.
    char name[RowItems::kMaxItemLength + 1];
    char unit[RowItems::kMaxItemLength + 1];
    if (within(row, 6, 39) && n >= 3) {
        splitNameUnit(items.at(0), name, unit);
        resultsLink().updateW(name, unit, items.at(1), items.at(2));
    } else if (n >= 53 && !(items.emptyAt(1) && items.emptyAt(2) && items.emptyAt(3)) &&
               (within(row, 50, 122) || within(row, 164, 192))) {
        // The test for 53 items comes before emptyAt reads items 1 to 3, so those reads stay
        // within the collected items.
        splitNameUnit(items.at(0), name, unit);
        resultsLink().updateWResults(section.text(), name, unit, items.all(), n);
    }
}

void publishEquipment(int row, const RowItems &items) {
    if (row >= 8 && items.count() >= 7) resultsLink().updateX(items.all());
}

// What the rules above read, in a sheet author's terms: 1-based sheet rows
// and the items a row must hold. Keep in step with the rules and with
// docs/report-layouts.md.
const ReportTableRule kTableRules[] = {
    {"PROJSUM.TXT", "Y",
     "sheet rows 6–191 and from 202 on holding at least 3 items, the second or third not empty"},
    {"PROJSUM.TXT", "Y_CapitalSummary", "sheet rows 172–190 holding at least 8 items"},
    {"EXECSUM.TXT", "V", "sheet rows from 4 on holding at least 3 items"},
    {"CASHFLOW.TXT", "W", "sheet rows 7–40 holding at least 3 items"},
    {"CASHFLOW.TXT", "W_Results", "sheet rows 51–123 and 165–193 holding at least 53 items"},
    {"EQUIP.TXT", "X", "sheet rows from 9 on holding at least 7 items"},
    {nullptr, nullptr, nullptr},
};

// Clips to kMaxItemLength and adds the terminator, so out needs one byte more than that.
void copyPart(char *out, const char *from, size_t length) {
    if (length > RowItems::kMaxItemLength) length = RowItems::kMaxItemLength;
    std::memcpy(out, from, length);
    out[length] = '\0';
}

}  // namespace

void publishRow(Report report, int row, const RowItems &items, Section &section) {
    switch (report) {
    case Report::ProjectSummary: publishProjectSummary(row, items, section); break;
    case Report::ExecutiveSummary: publishExecutiveSummary(row, items, section); break;
    case Report::CashFlow: publishCashFlow(row, items, section); break;
    case Report::Equipment: publishEquipment(row, items); break;
    case Report::None: break;
    }
}

const ReportTableRule *gReportTableRules() { return kTableRules; }

const char *gReportName(const char *fileName) { return reportFileName(reportNamed(fileName)); }

// The unit ends at the first ")" after the "  (": a ")" earlier in the
// name would leave no text between the two.
void splitNameUnit(const char *text, char *name, char *unit) {
    static const char kOpen[] = "  (";
    // For "Steam  (KG)" open is at offset 5 and close at 10: the name takes 5 characters, and the
    // unit takes 10 - 8 = 2, giving "KG".
    const char *open = std::strstr(text, kOpen);
    const char *close = open ? std::strchr(open + 3, ')') : nullptr;
    if (!close) {
        name[0] = '\0';
        copyPart(unit, text, std::strlen(text));
        return;
    }
    copyPart(name, text, size_t(open - text));
    copyPart(unit, open + 3, size_t(close - (open + 3)));
}
