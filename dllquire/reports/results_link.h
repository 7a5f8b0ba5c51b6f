// The engine's way to the results database. Every publishing call goes
// through one table of entry points, which by default are the resultslink
// library's own; a test may put a recorder in their place.
#ifndef QUIRE_RESULTS_LINK_H
#define QUIRE_RESULTS_LINK_H

#include "CQuire.h"

struct ResultsLinkCalls {
    int (*openResultsDb)(const char *const *tables, int reserved1, int reserved2);
    void (*updateY)(const char *section, const char *item0, const char *item1,
                    const char *item2);
    void (*updateYCapitalSummary)(const char *const items[8]);
    void (*updateV)(const char *section, const char *item0, const char *item1,
                    const char *item2);
    void (*updateW)(const char *name, const char *unit, const char *item1, const char *item2);
    void (*updateWResults)(const char *section, const char *name, const char *unit,
                           const char *const *items, int itemCount);
    void (*updateX)(const char *const items[7]);
    void (*closeResultsDb)();
    // Describes the next publication (report name, source worksheet, engine
    // version, whether it appends); may be null, as in a recorder that does
    // not care.
    void (*describePublication)(const char *report, const char *source, const char *version,
                                int append);
};

// The table in use: the library's calls unless a test replaced them.
const ResultsLinkCalls &resultsLink();

// Makes `calls` the table in use (copied); null restores the library's.
QUIRE_API void quireSetResultsLink(const ResultsLinkCalls *calls);

#endif
