// The heading tables of the reports and how a heading row changes the
// current section. The blanks inside and at the end of the headings are as
// the report templates write them and must match exactly.
#include "report_sections.h"

#include <cstdio>
#include <cstring>

namespace {

const char *const kProjectSummaryHeadings[] = {
    "PROJECT INFORMATION",
    "CAPITAL COST EVALUATION BASIS",
    "TIME PERIOD",
    "SCHEDULE",
    "CAPITAL COSTS PARAMETERS",
    "OPERATING COSTS PARAMETERS",
    "GENERAL INVESTMENT PARAMETERS",
    "ESCALATION",
    "PROJECT RESULTS SUMMARY ",
    "RAW MATERIALS COSTS AND PRODUCTS SALES",
    "OPERATING LABOR AND MAINTENANCE COSTS",
    "UTILITIES COSTS",
    nullptr,
};

const char *const kProjectSummarySubHeadings[] = {
    "Operating Labor ", "Maintenance", "Supervision",      "Electricity",
    "Potable  Water",   "Fuel  ",      "Instrument  Air ", nullptr,
};

const char *const kExecutiveSummaryHeadings[] = {
    "SCHEDULE:",
    "INVESTMENT:",
    "PROJECT INFORMATION:",
    nullptr,
};

const char *const kCashFlowHeadings[] = {
    "Sales",
    "Expenses",
    "Depreciation Calculations using the Straight-Line Method",
    "Depreciation Calculations using the Sum of the Digits Method",
    "Depreciation Calculations using the Double Declining Balance Method",
    "Depreciation Calculations using the Accelerated Cost Recovery System",
    nullptr,
};

const char kSubSeparator[] = " - ";

const char *findIn(const char *const *list, const char *text) {
    for (; *list; ++list)
        if (std::strcmp(*list, text) == 0) return *list;
    return nullptr;
}

}  // namespace

void Section::set(const char *text) { std::snprintf(text_, sizeof text_, "%s", text); }

// The part after the first " - " belongs to the previous sub-heading and
// gives way to the new one.
void Section::appendSubHeading(const char *subHeading) {
    if (char *cut = std::strstr(text_, kSubSeparator)) *cut = '\0';
    const size_t len = std::strlen(text_);
    std::snprintf(text_ + len, sizeof text_ - len, "%s%s", kSubSeparator, subHeading);
}

void Section::update(Report report, const char *item0) {
    const char *heading = nullptr;
    switch (report) {
    case Report::ProjectSummary:
        if ((heading = findIn(kProjectSummaryHeadings, item0))) {
            set(heading);
        } else if (const char *sub = findIn(kProjectSummarySubHeadings, item0)) {
            appendSubHeading(sub);
        }
        return;
    case Report::ExecutiveSummary:
        heading = findIn(kExecutiveSummaryHeadings, item0);
        break;
    case Report::CashFlow:
        heading = findIn(kCashFlowHeadings, item0);
        break;
    default:
        return;
    }
    if (heading) set(heading);
}
