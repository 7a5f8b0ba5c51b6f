// Case studies: each row of a CSV file is one case, a `case` column with
// the case number and one column per input.
#ifndef STUDIES_CASES_H
#define STUDIES_CASES_H

#include <string>
#include <vector>

#include "studies/study.h"

namespace studies {

struct Case {
    long number = 0;              // the `case` column
    long line = 0;                // the CSV line it came from (1-based)
    std::vector<double> values;   // one per CaseSet::inputs
};

struct CaseSet {
    std::string path;
    std::vector<std::string> inputs;  // the input columns, in header order
    std::vector<Case> cases;          // in file order
};

// Reads a cases CSV: a header line naming `case` and the inputs, then one
// line per case of numbers. Refused, naming the line: a missing `case`
// column, a duplicate case number, a field that is not a number, a line
// with more fields than the header.
Status readCases(const std::string &path, CaseSet *set);

// Adds the set's columns as inputs of `study` (in order) and runs every
// case (sliced by options.shard). `table` row i is the i-th case run.
Status runCases(Study &study, const CaseSet &set, const RunOptions &options, PointTable *table,
                const PointHook &hook = PointHook());

}  // namespace studies

#endif
