// What the study commands (cases, sensitivity, goalseek, montecarlo, study
// merge) share: their common options, opening the study, Ctrl-C, the
// progress line, and tables in tsv, csv or json.
#ifndef QUIRE_CLI_STUDY_COMMON_H
#define QUIRE_CLI_STUDY_COMMON_H

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "report.h"
#include "studies/study.h"

struct StudyOptions {
    std::string sheet;
    std::vector<std::string> outputs;  // --out, comma lists allowed
    int jobs = 0;
    std::string html, shard, results, format = "tsv";
    bool publishStats = false;
};

// Adds SHEET, --jobs, --html, --format, --publish-stats; with `sharded`
// also --shard and --results.
void addStudyOptions(CLI::App *cmd, StudyOptions &o, bool sharded);

// "NPV,IRR" and repeated options as one list.
std::vector<std::string> splitList(const std::vector<std::string> &items);

// Prints a failed status through the reporter and returns its exit code.
int failed(const studies::Status &s, Reporter &report);

// Checks the common options, loads the sheet and adds the outputs; 0 or
// an exit code (the reason reported).
int openStudy(studies::Study &study, StudyOptions &o, Reporter &report);

// Warns of each output that none of the inputs reaches.
void warnDependencies(const studies::Study &study, Reporter &report);

// Run options from the command line: the workers, the shard, a progress
// line on a terminal and Ctrl-C.
class StudyRun {
public:
    StudyRun(const StudyOptions &o, std::FILE *err, const char *what);
    ~StudyRun();
    studies::RunOptions options;
    // With the setting QUIRE_STUDY_WORKERS, which processes did the work.
    void noteWorkers(const studies::PointTable &table) const;

private:
    std::FILE *err_;
    std::string what_;
    bool terminal_;
    bool noteWorkers_ = false;
    bool shown_ = false;
    double start_, last_ = 0;
};

// A table to print: texts, the numbers among them marked for JSON.
struct TableCell {
    std::string text;
    bool number = false;
};
using TableRow = std::vector<TableCell>;
TableCell numberCell(double x);
TableCell valueCell(const studies::Value &v);
TableCell textCell(const std::string &s);

// Prints header and rows as tsv, csv or json (an array of objects).
void printTable(std::FILE *out, const std::string &format, const std::vector<std::string> &header,
                const std::vector<TableRow> &rows);

// Whether --format is one of tsv, csv, json.
bool knownFormat(const std::string &format);

#endif
