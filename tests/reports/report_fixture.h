// Helpers of the report tests: a scratch directory per test to work in
// (report names are bare file names in the current directory), sheets filled
// as a host grid fills them, and a recorder standing in for the results
// database.
#ifndef QUIRE_REPORT_FIXTURE_H
#define QUIRE_REPORT_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quire_test.h"
#include "scratch_dir.h"
#include "reports/results_link.h"

// Runs each test inside a scratch directory of its own.
class InScratchDir {
public:
    InScratchDir() : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.path("."));
    }
    ~InScratchDir() { std::filesystem::current_path(old_); }
    std::string path() const { return dir_.path("."); }

private:
    ScratchDir dir_;
    std::filesystem::path old_;
};

// Report files are text files: read and written in text mode, as the engine
// does, so that a test sees newlines on every system (CR LF on Windows).
inline std::string readText(const std::string &name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
inline void writeText(const std::string &name, const std::string &text) {
    std::ofstream(name) << text;
}

// One call that reached the results database.
struct PublishCall {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const PublishCall &o) const { return name == o.name && args == o.args; }
};

inline std::ostream &operator<<(std::ostream &os, const PublishCall &c) {
    os << c.name << "(";
    for (size_t i = 0; i < c.args.size(); ++i) os << (i ? "|" : "") << c.args[i];
    return os << ")";
}

// Records the publishing calls in place of the library while alive.
// `ready` is what OpenResultsDb answers.
class PublishRecorder {
public:
    explicit PublishRecorder(bool ready = true) {
        current() = this;
        ready_ = ready;
        static const ResultsLinkCalls calls = {open,    updateY,        updateCapital,
                                               updateV, updateW,        updateWResults,
                                               updateX, close,          describe};
        quireSetResultsLink(&calls);
    }
    ~PublishRecorder() {
        quireSetResultsLink(nullptr);
        current() = nullptr;
    }
    std::vector<PublishCall> calls;
    // What each publication was described as: report, source, version, append.
    std::vector<PublishCall> descriptions;

    // The calls between OpenResultsDb and CloseResultsDb.
    std::vector<PublishCall> rows() const {
        std::vector<PublishCall> r;
        for (const PublishCall &c : calls)
            if (c.name != "OpenResultsDb" && c.name != "CloseResultsDb") r.push_back(c);
        return r;
    }

private:
    bool ready_ = true;
    static PublishRecorder *&current() {
        static PublishRecorder *r = nullptr;
        return r;
    }
    static void add(const char *name, std::vector<std::string> args) {
        current()->calls.push_back({name, std::move(args)});
    }
    static std::vector<std::string> list(const char *const *items, int n) {
        return std::vector<std::string>(items, items + n);
    }
    static int open(const char *const *tables, int a, int b) {
        std::vector<std::string> args;
        for (; *tables; ++tables) args.emplace_back(*tables);
        args.push_back(std::to_string(a));
        args.push_back(std::to_string(b));
        add("OpenResultsDb", args);
        return current()->ready_ ? 1 : 0;
    }
    static void updateY(const char *s, const char *a, const char *b, const char *c) {
        add("UpdateY", {s, a, b, c});
    }
    static void updateCapital(const char *const items[8]) {
        add("UpdateY_CapitalSummary", list(items, 8));
    }
    static void updateV(const char *s, const char *a, const char *b, const char *c) {
        add("UpdateV", {s, a, b, c});
    }
    static void updateW(const char *n, const char *u, const char *a, const char *b) {
        add("UpdateW", {n, u, a, b});
    }
    static void updateWResults(const char *s, const char *n, const char *u,
                               const char *const *items, int count) {
        std::vector<std::string> args{s, n, u};
        for (const std::string &item : list(items, count)) args.push_back(item);
        add("UpdateW_Results", args);
    }
    static void updateX(const char *const items[7]) { add("UpdateX", list(items, 7)); }
    static void close() { add("CloseResultsDb", {}); }
    static void describe(const char *report, const char *source, const char *version,
                         int append) {
        current()->descriptions.push_back(
            {"ResultsDbDescribe",
             {report ? report : "<null>", source ? source : "<null>", version ? version : "<null>",
              std::to_string(append)}});
    }
};

// An engine with an empty sheet, run in a scratch directory.
class ReportTest : public EngineTest {
protected:
    InScratchDir scratch;

    // Puts `text` at 0-based (col, row) as the host grid types it: numbers,
    // labels, and formulas starting with + @ or (.
    void put(int col, int row, const std::string &text) {
        GRIDCELL cell{};
        snprintf(cell.text, sizeof cell.text, "%s", text.c_str());
        q.sslib_put_data_into_SS(short(col + 1), short(row + 1), &cell, -1);
    }
    // Puts the texts of `fields` into one row from column 0 on; an empty
    // text leaves its position empty.
    void putRow(int row, const std::vector<std::string> &fields) {
        for (size_t c = 0; c < fields.size(); ++c)
            if (!fields[c].empty()) put(int(c), row, fields[c]);
    }
};

#endif
