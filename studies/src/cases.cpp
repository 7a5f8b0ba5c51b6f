// Case studies from a CSV file.
#include "studies/cases.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

namespace studies {

namespace {

// Turns a CSV text into a checked set of cases and runs them as the points of a study. Reading
// works line by line: the first non-blank line fixes the width and what each column feeds, and
// each later one becomes a case or stops the reading with a message naming file and line. Running
// then adds the columns as study inputs and hands the study a function that fills in one case's
// values, so the reading must have succeeded first.
std::string trim(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    std::string t = s.substr(a, b - a);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return t;
}

std::vector<std::string> fields(const std::string &line) {
    std::vector<std::string> out;
    size_t start = 0;
    // The loop runs one step past the last character so that the final field is pushed too: "1,,2"
    // gives three fields with an empty middle one, and "1," gives two.
    for (size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == ',') {
            out.push_back(trim(line.substr(start, i - start)));
            start = i + 1;
        }
    return out;
}

bool number(const std::string &t, double *out) {
    // Without this test an empty field would pass as 0, because strtod stops at once on the
    // terminating zero.
    if (t.empty()) return false;
    char *end = nullptr;
    *out = std::strtod(t.c_str(), &end);
    // The whole field must be used up, so "12x" is refused, and so are "inf", "nan" and numbers
    // too large for a double.
    return end && *end == '\0' && std::isfinite(*out);
}

bool isCaseColumn(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return name == "case";
}

Status lineError(const std::string &path, long line, const std::string &why) {
    return Status::failure(65, path + ":" + std::to_string(line) + ": " + why);
}

}  // namespace

// The set is emptied first and filled as lines are read, so after a failure it may hold part of
// the file.
Status readCases(const std::string &path, CaseSet *set) {
    *set = CaseSet();
    set->path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::failure(66, path + ": cannot open the cases file");
    std::string line;
    long lineNo = 0;
    int caseColumn = -1;
    std::vector<int> inputColumn;  // per header field: its input, or -1
    std::map<long, long> seen;     // case number -> line
    size_t width = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // The file is opened in binary, so a CRLF line still carries its carriage return here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (trim(line).empty()) continue;
        const std::vector<std::string> f = fields(line);
        // fields() gives at least one field, so width is nonzero once the header is read and this
        // branch runs once.
        if (caseColumn < 0 && width == 0) {
            width = f.size();
            for (size_t i = 0; i < f.size(); ++i) {
                if (f[i].empty()) return lineError(path, lineNo, "column " + std::to_string(i + 1) + " has no name");
                if (isCaseColumn(f[i]) && caseColumn < 0) {
                    caseColumn = int(i);
                    inputColumn.push_back(-1);
                    continue;
                }
                if (std::find(set->inputs.begin(), set->inputs.end(), f[i]) != set->inputs.end())
                    return lineError(path, lineNo, "the column '" + f[i] + "' is named twice");
                // Inputs are numbered without the case column: the header "B24,case,rate" gives
                // inputColumn {0, -1, 1}, and the row "10,3,0.5" becomes case 3 with values {10,
                // 0.5}.
                inputColumn.push_back(int(set->inputs.size()));
                set->inputs.push_back(f[i]);
            }
            if (caseColumn < 0) return lineError(path, lineNo, "the header has no 'case' column");
            continue;
        }
        if (f.size() > width)
            return lineError(path, lineNo, std::to_string(f.size()) + " fields, more than the header's " +
                                               std::to_string(width));
        if (f.size() < width)
            return lineError(path, lineNo, std::to_string(f.size()) + " fields, fewer than the header's " +
                                               std::to_string(width));
        Case c;
        c.line = lineNo;
        c.values.resize(set->inputs.size());
        for (size_t i = 0; i < f.size(); ++i) {
            double v;
            if (!number(f[i], &v))
                return lineError(path, lineNo, "'" + f[i] + "' is not a number");
            if (inputColumn[i] >= 0) {
                c.values[size_t(inputColumn[i])] = v;
                continue;
            }
            // The upper bound keeps the cast below within a long of 32 bits.
            if (v != std::floor(v) || v < 0 || v > 2147483647.0)
                return lineError(path, lineNo, "the case number '" + f[i] + "' is not a whole number from 0");
            c.number = long(v);
        }
        // A failed insert leaves the first entry in place, so the iterator gives the line where
        // the number first appeared.
        auto [it, fresh] = seen.insert({c.number, lineNo});
        if (!fresh)
            return lineError(path, lineNo, "case " + std::to_string(c.number) + " is given again (first on line " +
                                               std::to_string(it->second) + ")");
        set->cases.push_back(std::move(c));
    }
    if (caseColumn < 0) return Status::failure(65, path + ": empty; a header with a 'case' column comes first");
    if (set->cases.empty()) return Status::failure(65, path + ": no cases below the header");
    return Status();
}

Status runCases(Study &study, const CaseSet &set, const RunOptions &options, PointTable *table,
                const PointHook &hook) {
    // Maps each column of the set to its index in the study, which may differ when the study
    // already had inputs.
    std::vector<int> slot(set.inputs.size());
    for (size_t j = 0; j < set.inputs.size(); ++j) {
        Status s = study.addInput(set.inputs[j], &slot[j]);
        if (!s.ok()) {
            s.message = set.path + ":1: column '" + set.inputs[j] + "': " + s.message;
            return s;
        }
    }
    // Sized after the columns were added, so it covers every input of the study.
    std::vector<double> base(study.inputs().size());
    for (size_t i = 0; i < base.size(); ++i) base[i] = study.baseInput(int(i));
    const PointFn point = [&](long index, double *values) {
        // Each point starts from the base values, so an input without a column keeps its loaded
        // value. The index is the position in the set, not the case number.
        std::copy(base.begin(), base.end(), values);
        const Case &c = set.cases[size_t(index)];
        for (size_t j = 0; j < slot.size(); ++j) values[slot[j]] = c.values[j];
    };
    return study.run(long(set.cases.size()), point, options, table, hook);
}

}  // namespace studies
