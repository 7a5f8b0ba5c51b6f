// Runs the quire program as a user does and collects what it printed.
#ifndef QUIRE_TESTS_CLI_RUN_H
#define QUIRE_TESTS_CLI_RUN_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <direct.h>
#define QUIRE_TEST_CHDIR _chdir
#define QUIRE_TEST_GETCWD _getcwd
#else
#include <unistd.h>
#define QUIRE_TEST_CHDIR chdir
#define QUIRE_TEST_GETCWD getcwd
#endif

#include "run_program.h"

namespace cli_test {

inline std::string currentDir() {
    char buf[4096];
    return QUIRE_TEST_GETCWD(buf, sizeof buf) ? buf : ".";
}

// The program built beside the tests, by its full name, so that a test may
// run it from another folder.
inline const std::string &program() {
    static const std::string path = currentDir() + "/" + buildProgram("cli", "quire");
    return path;
}

inline std::string sourceDir() {
    std::string here = __FILE__;  // <source>/tests/cli/cli_run.h
    for (int i = 0; i < 3; ++i) here = here.substr(0, here.find_last_of("/\\"));
    return here;
}

inline std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scratch path named by process and test, so suites run side by side do
// not share files.
inline std::string scratch(const std::string &name) { return scratchPath("cli_" + name); }

inline std::string writeTemp(const std::string &name, const std::string &text) {
    std::string path = scratch(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct Outcome {
    int code;
    std::string out, err;
};

// Runs the program with `args` (words quoted as for the shell), in `dir`
// when one is given.
inline Outcome quire(const std::string &args, const std::string &input = "",
                     const std::string &dir = "") {
    const std::string here = currentDir();
    const std::string &quireProgram = program();  // named before leaving the folder
    if (!dir.empty() && QUIRE_TEST_CHDIR(dir.c_str()) != 0) return Outcome{-1, "", "no folder " + dir};
    ProgramRun run = runProgram(quireProgram, splitWords(args), input);
    if (!dir.empty() && QUIRE_TEST_CHDIR(here.c_str()) != 0) return Outcome{-1, "", "cannot return"};
    return Outcome{run.code, run.out, run.err};
}

inline bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::ifstream(program()).good()) FAIL() << "no program at " << program();
    }
};

}  // namespace cli_test

#endif
