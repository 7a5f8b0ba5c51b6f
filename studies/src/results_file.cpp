// The results file of a run, and the merge of shards.
#include "studies/results_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>

namespace studies {

namespace {

const char kMagic[] = "#quire-study";

// Empty fields are kept, and there is always at least one field: "a\t\tb" gives "a", "" and "b",
// and an empty line gives one empty string. Callers rely on this to read t[0] without a size
// check.
std::vector<std::string> splitTabs(const std::string &line) {
    std::vector<std::string> out;
    size_t start = 0;
    // The loop goes one step past the last character so that the end of the line closes the last
    // field as a tab would.
    for (size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == '\t') {
            out.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// The whole text has to be used up, so "1.5x" fails. Empty text needs its own test because strtod
// stops at once on the terminating zero, which looks like success. On failure *v has already been
// overwritten.
bool readValue(const std::string &t, Value *v) {
    if (t == "ERR") { *v = Value{ValueKind::Err, 0}; return true; }
    if (t == "NA") { *v = Value{ValueKind::Na, 0}; return true; }
    char *end = nullptr;
    v->kind = ValueKind::Number;
    v->number = std::strtod(t.c_str(), &end);
    return !t.empty() && end && *end == '\0';
}

bool readLong(const std::string &t, long *out) {
    char *end = nullptr;
    *out = std::strtol(t.c_str(), &end, 10);
    return !t.empty() && end && *end == '\0';
}

// Builds "path:line: why" with status 65, used here for wrong content; a file that cannot be
// opened gives 66.
Status bad(const std::string &path, long line, const std::string &why) {
    return Status::failure(65, path + ":" + std::to_string(line) + ": " + why);
}

std::string num(double x) { return valueText(Value{ValueKind::Number, x}); }

}  // namespace

// Writes to a ".part" file beside the target and renames it at the end, so a failure while writing
// leaves any earlier file at path as it was. The rows come from parallel vectors: index,
// caseNumber and inputValues have one entry a row, values has one a row and output.
Status writeResultsFile(const std::string &path, const ResultsFile &f) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        if (!out) return Status::failure(73, path + ": cannot create the results file");
        out << kMagic << '\t' << f.kind << '\n';
        // These lines have to come before the "index" line, since the reader takes a leading # as
        // metadata only until it has met the header.
        for (const auto &[key, values] : f.meta) {
            out << '#' << key;
            for (const std::string &v : values) out << '\t' << v;
            out << '\n';
        }
        out << "#total\t" << f.total << '\n' << "index\tcase";
        for (const std::string &n : f.inputs) out << "\tin:" << n;
        for (const std::string &n : f.outputs) out << "\tout:" << n;
        out << '\n';
        const size_t outputs = f.outputs.size();
        for (size_t r = 0; r < f.index.size(); ++r) {
            out << f.index[r] << '\t' << f.caseNumber[r];
            for (double x : f.inputValues[r]) out << '\t' << num(x);
            for (size_t o = 0; o < outputs; ++o) out << '\t' << valueText(f.values[r * outputs + o]);
            out << '\n';
        }
        // Buffered bytes may fail only when they are pushed out, so the stream is flushed before
        // its state is tested. The enclosing block then closes the file before the rename.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return Status::failure(74, path + ": the results file could not be written");
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return Status::failure(73, path + ": cannot create the results file");
    }
    return Status();
}

Status readResultsFile(const std::string &path, ResultsFile *f) {
    *f = ResultsFile();
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::failure(66, path + ": cannot open the results file");
    std::string line;
    long lineNo = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++lineNo;
        // Lines ending in CR LF are accepted; without this the CR would stick to the last field
        // and spoil its number or name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> t = splitTabs(line);
        if (lineNo == 1) {
            if (t.size() != 2 || t[0] != kMagic) return bad(path, 1, "not a study results file");
            f->kind = t[1];
            continue;
        }
        if (!header && !line.empty() && line[0] == '#') {
            const std::string key = t[0].substr(1);
            // The total is kept apart from meta because every row's index is checked against it.
            // It therefore has to be known before the first row.
            if (key == "total") {
                if (t.size() != 2 || !readLong(t[1], &f->total) || f->total < 0)
                    return bad(path, lineNo, "a bad #total line");
            } else {
                // A key that appears twice keeps the values of its last line.
                f->meta[key] = std::vector<std::string>(t.begin() + 1, t.end());
            }
            continue;
        }
        if (!header) {
            if (t.size() < 2 || t[0] != "index" || t[1] != "case") return bad(path, lineNo, "no header line");
            for (size_t i = 2; i < t.size(); ++i) {
                if (t[i].rfind("in:", 0) == 0) f->inputs.push_back(t[i].substr(3));
                else if (t[i].rfind("out:", 0) == 0) f->outputs.push_back(t[i].substr(4));
                else return bad(path, lineNo, "column '" + t[i] + "' is neither in: nor out:");
            }
            header = true;
            continue;
        }
        // A row is index, case, inputs, outputs in that order. With 3 inputs and 2 outputs it has
        // 7 fields, and the first output is t[5].
        if (t.size() != 2 + f->inputs.size() + f->outputs.size())
            return bad(path, lineNo, "the line does not have the header's fields");
        long index, number;
        if (!readLong(t[0], &index) || !readLong(t[1], &number) || index < 0 || index >= f->total)
            return bad(path, lineNo, "a bad index or case number");
        std::vector<double> inputs;
        for (size_t i = 0; i < f->inputs.size(); ++i) {
            Value v;
            // ERR and NA are allowed for outputs only; an input has to be a number.
            if (!readValue(t[2 + i], &v) || !v.isNumber()) return bad(path, lineNo, "a bad input value");
            inputs.push_back(v.number);
        }
        for (size_t o = 0; o < f->outputs.size(); ++o) {
            Value v;
            if (!readValue(t[2 + f->inputs.size() + o], &v)) return bad(path, lineNo, "a bad output value");
            f->values.push_back(v);
        }
        f->index.push_back(index);
        f->caseNumber.push_back(number);
        f->inputValues.push_back(std::move(inputs));
    }
    // This also catches an empty file, for which the loop never runs. A header without rows is
    // accepted, and the row count is not compared with total, since a shard holds only part of the
    // points.
    if (!header) return Status::failure(65, path + ": not a complete study results file");
    return Status();
}

// Succeeds only if the shards together hold each point exactly once, and then gives the rows in
// index order. names runs parallel to shards and serves the messages. After a failure past the
// first check, *merged has the first shard's heading and no rows.
Status mergeResults(const std::vector<ResultsFile> &shards, const std::vector<std::string> &names,
                    ResultsFile *merged) {
    if (shards.empty()) return Status::failure(64, "no results files to merge");
    *merged = shards[0];
    merged->meta.erase("shard");
    merged->index.clear();
    merged->caseNumber.clear();
    merged->inputValues.clear();
    merged->values.clear();
    struct Row { long index; size_t shard, row; };
    std::vector<Row> rows;
    for (size_t s = 0; s < shards.size(); ++s) {
        // A copy is needed because the "shard" entry, which may differ between shards, has to be
        // removed before the metadata are compared.
        ResultsFile probe = shards[s];
        probe.meta.erase("shard");
        if (probe.kind != merged->kind || probe.meta != merged->meta || probe.total != merged->total ||
            probe.inputs != merged->inputs || probe.outputs != merged->outputs)
            return Status::failure(65, names[s] + ": not a shard of the same study as " + names[0]);
        for (size_t r = 0; r < shards[s].index.size(); ++r) rows.push_back({shards[s].index[r], s, r});
    }
    // Sorting brings equal indexes together, so the next loop finds duplicates by comparing
    // neighbours. Only these small references move, not the row data.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.index < b.index; });
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].index == rows[i - 1].index)
            return Status::failure(65, "point " + std::to_string(rows[i].index) + " is in both " +
                                           names[rows[i - 1].shard] + " and " + names[rows[i].shard]);
    }
    if (long(rows.size()) != merged->total) {
        long missing = 0;
        // With duplicates ruled out, the first row whose index differs from its position marks the
        // first gap: indexes 0, 1, 3 stop the count at 2.
        for (const Row &r : rows) {
            if (r.index != missing) break;
            ++missing;
        }
        return Status::failure(65, "the shards hold " + std::to_string(rows.size()) + " of " +
                                       std::to_string(merged->total) + " points; point " +
                                       std::to_string(missing) + " is in none of them");
    }
    const size_t outputs = merged->outputs.size();
    for (const Row &r : rows) {
        const ResultsFile &f = shards[r.shard];
        merged->index.push_back(r.index);
        merged->caseNumber.push_back(f.caseNumber[r.row]);
        merged->inputValues.push_back(f.inputValues[r.row]);
        for (size_t o = 0; o < outputs; ++o) merged->values.push_back(f.values[r.row * outputs + o]);
    }
    return Status();
}

}  // namespace studies
