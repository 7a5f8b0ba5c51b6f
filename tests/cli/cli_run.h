// Runs the quire program as a user does and collects what it printed.
#ifndef QUIRE_TESTS_CLI_RUN_H
#define QUIRE_TESTS_CLI_RUN_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_program.h"

namespace cli_test {

// Tests run in <build>/tests; the program is built beside them.
inline const std::string kProgram = buildProgram("cli", "quire");

inline std::string sourceDir() {
    std::string here = __FILE__;  // <source>/tests/cli/cli_run.h
    for (int i = 0; i < 3; ++i) here = here.substr(0, here.find_last_of('/'));
    return here;
}

inline std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A text file the program wrote, read in text mode: on Windows its CR LF
// line ends read as newlines.
inline std::string slurpText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void makeDir(const std::string &path) {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
}

// A scratch path named by process and test, so suites run side by side do
// not share files.
inline std::string scratch(const std::string &name) {
    return scratchPath("cli_" + name);
}

inline std::string writeTemp(const std::string &name, const std::string &text) {
    std::string path = scratch(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct Outcome {
    int code;
    std::string out, err;
};

// Runs the program with `args` (words quoted as for the shell, which is not
// involved) in `dir` (the current folder when empty).
inline Outcome quire(const std::string &args, const std::string &input = "",
                     const std::string &dir = "") {
    ProgramRun run = runProgram(kProgram, splitWords(args), input, "", dir);
    return Outcome{run.code, run.out, run.err};
}

inline bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::ifstream(kProgram).good()) FAIL() << "no program at " << kProgram;
    }
};

}  // namespace cli_test

#endif
