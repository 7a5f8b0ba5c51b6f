// The table of publishing entry points and its default: resultslink itself.
#include "results_link.h"

#include "resultslink.h"

namespace {

const ResultsLinkCalls kLibraryCalls = {
    OpenResultsDb, UpdateY, UpdateY_CapitalSummary, UpdateV,
    UpdateW,       UpdateW_Results, UpdateX,        CloseResultsDb,
    ResultsDbDescribe,
};

ResultsLinkCalls gCalls = kLibraryCalls;

}  // namespace

const ResultsLinkCalls &resultsLink() { return gCalls; }

void quireSetResultsLink(const ResultsLinkCalls *calls) {
    gCalls = calls ? *calls : kLibraryCalls;
}
