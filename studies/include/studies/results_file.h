// The results file of a study run: every case or iteration with its inputs
// and outputs, written by a shard and combined by `quire study merge` into
// the result one machine would give.
//
// Text, tab-separated: a first line "#quire-study\tKIND", lines
// "#KEY\tVALUE..." describing the study (inputs, outputs, distributions,
// seed, iterations, shard), a header line, then one line per point:
// the index, the case number, the inputs, the outputs (shortest round-trip
// numbers, ERR or NA).
#ifndef STUDIES_RESULTS_FILE_H
#define STUDIES_RESULTS_FILE_H

#include <map>
#include <string>
#include <vector>

#include "studies/study.h"

namespace studies {

struct ResultsFile {
    std::string kind;                         // "cases" or "montecarlo"
    std::map<std::string, std::vector<std::string>> meta;  // the #KEY lines
    std::vector<std::string> inputs, outputs;  // names
    long total = 0;                           // points in the whole study
    std::vector<long> index;                  // per row: the point's index
    std::vector<long> caseNumber;             // per row
    std::vector<std::vector<double>> inputValues;  // per row
    std::vector<Value> values;                // rows x outputs
};

Status writeResultsFile(const std::string &path, const ResultsFile &file);
Status readResultsFile(const std::string &path, ResultsFile *file);

// Combines shards: the same kind and description, every point once, rows in
// index order. Refuses a gap or an overlap, naming the files.
Status mergeResults(const std::vector<ResultsFile> &shards, const std::vector<std::string> &names,
                    ResultsFile *merged);

}  // namespace studies

#endif
