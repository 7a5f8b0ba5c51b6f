// Goal seek: the input value at which an output reaches a target, by
// Brent's method on a bracket found within the bounds.
#ifndef STUDIES_GOALSEEK_H
#define STUDIES_GOALSEEK_H

#include <string>

#include "studies/study.h"

namespace studies {

struct GoalSeekSpec {
    std::string input, output;
    double target = 0;
    bool haveBounds = false;
    double low = 0, high = 0;     // without bounds: the base -/+ 10 times its size
    double tolerance = 1e-10;     // relative to the size of the bracket
    int maxIterations = 200;
};

struct GoalSeekResult {
    double value = 0;             // the input value found
    Value reached;                // the output there
    int iterations = 0;           // evaluations of Brent's method
    int evaluations = 0;          // all evaluations, the bracket search included
    double low = 0, high = 0;     // the bounds searched
    double outputMin = 0, outputMax = 0;  // the output's range seen over the bounds
    bool sawNumber = false;
};

// Refuses (65) when no bracket exists within the bounds, naming the
// output's range over them.
Status goalSeek(Study &study, const GoalSeekSpec &spec, GoalSeekResult *result);

}  // namespace studies

#endif
