// The current section of a report export: set by heading rows, passed with
// every published row.
#ifndef QUIRE_REPORT_SECTIONS_H
#define QUIRE_REPORT_SECTIONS_H

#include "report_names.h"

class Section {
public:
    const char *text() const { return text_; }
    void set(const char *text);
    // A row whose item 0 is one of the report's headings changes the section.
    void update(Report report, const char *item0);

private:
    void appendSubHeading(const char *subHeading);
    // Sections are built only from the heading texts below, so the longest
    // (a main heading, " - ", a sub-heading) fits with room to spare.
    char text_[128] = "";
};

#endif
