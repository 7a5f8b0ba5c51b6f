// One-at-a-time sensitivity: each input swung from a low to a high value
// while the others keep their base values; a tornado table sorted by swing
// and, with steps, a spider table of the output against % change.
#ifndef STUDIES_SENSITIVITY_H
#define STUDIES_SENSITIVITY_H

#include <string>
#include <vector>

#include "studies/study.h"

namespace studies {

// INPUT=LOW:HIGH, LOW and HIGH as values or as percentages of the base
// ("-20%:+20%").
struct Vary {
    std::string input;
    double low = 0, high = 0;
    bool percent = false;
};
// Parses "INPUT=LOW:HIGH"; false with a reason when it is malformed.
bool parseVary(const std::string &text, Vary *vary, std::string *why);

struct TornadoBar {
    int input = 0;            // index into the study's inputs
    double lowInput = 0, highInput = 0;
    Value lowOutput, highOutput;
    double swing = 0;         // |high - low| of the output; 0 when either is not a number
};

struct SpiderPoint {
    double percent = 0;       // change of the input from its base, in %
    double input = 0;
    Value output;
};

struct SensitivityResult {
    std::vector<Value> base;                       // per output
    // Per output: one bar per input, largest swing first (ties: input order).
    std::vector<std::vector<TornadoBar>> tornado;
    // Per output, per input: steps + 1 points from low to high (empty
    // without steps).
    std::vector<std::vector<std::vector<SpiderPoint>>> spider;
};

// Adds the varied inputs to `study` and evaluates 2 points per input (and
// steps + 1 more with steps > 0).
Status runSensitivity(Study &study, const std::vector<Vary> &vary, int steps,
                      const RunOptions &options, SensitivityResult *result);

}  // namespace studies

#endif
