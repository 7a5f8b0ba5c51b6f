#include "stats_publish.h"

#include "exit_codes.h"

int publishMonteCarloStats(const studies::ResultsFile &, Reporter &report) {
    report.error("--publish-stats", "publishing study summaries is not built yet");
    return kExitUsage;
}

int publishSensitivityStats(const studies::Study &, const studies::SensitivityResult &, Reporter &report) {
    report.error("--publish-stats", "publishing study summaries is not built yet");
    return kExitUsage;
}
