// The printed results of the study commands that shard (cases and Monte
// Carlo), made from a results file so that `quire study merge` prints
// exactly what one machine would have.
#ifndef QUIRE_CLI_STUDY_REPORTS_H
#define QUIRE_CLI_STUDY_REPORTS_H

#include <cstdio>
#include <string>

#include <vector>

#include "studies/results_file.h"
#include "studies/statistics.h"

// Prints the case table: the case number, then each output.
void printCases(std::FILE *out, const std::string &format, const studies::ResultsFile &f);

// Prints the Monte Carlo summary: a statistics table per output, then the
// rank correlations of the inputs.
void printMonteCarlo(std::FILE *out, const std::string &format, const studies::ResultsFile &f);

// The page of a case study or of a Monte Carlo run; 0 or an exit code.
int writeResultsPage(const std::string &path, const studies::ResultsFile &f, std::FILE *err);

// The summary statistics of each output of a Monte Carlo results file.
std::vector<studies::OutputStats> monteCarloStats(const studies::ResultsFile &f);

#endif
