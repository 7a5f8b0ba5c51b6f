// --publish-stats: study summaries to the results database.
#ifndef QUIRE_CLI_STATS_PUBLISH_H
#define QUIRE_CLI_STATS_PUBLISH_H

#include "report.h"
#include "studies/results_file.h"
#include "studies/sensitivity.h"
#include "studies/study.h"

// Declares the two calls that publish summaries, one from a results file, the other from a study
// and its sensitivity result.
int publishMonteCarloStats(const studies::ResultsFile &results, Reporter &report);
int publishSensitivityStats(const studies::Study &study, const studies::SensitivityResult &result,
                            Reporter &report);

#endif
