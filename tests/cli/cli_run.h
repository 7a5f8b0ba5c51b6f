// Runs the quire program as a user does and collects what it printed.
#ifndef QUIRE_TESTS_CLI_RUN_H
#define QUIRE_TESTS_CLI_RUN_H

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace cli_test {

// Tests run in <build>/tests; the program is built beside them.
inline const char kProgram[] = "../cli/quire";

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

// A scratch path named by process and test, so suites run side by side do
// not share files.
inline std::string scratch(const std::string &name) {
    return ::testing::TempDir() + "quire_cli_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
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

// Runs the program with `args` (already quoted for the shell) in `dir`
// (the current folder when empty).
inline Outcome quire(const std::string &args, const std::string &input = "",
                     const std::string &dir = "") {
    const std::string base = scratch("run");
    std::ofstream(base + ".in", std::ios::binary) << input;
    std::string program = kProgram;
    if (!dir.empty()) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) program = std::string(cwd) + "/" + kProgram;
    }
    std::string cmd = (dir.empty() ? "" : "cd '" + dir + "' && ") + program + " " + args +
                      " < " + base + ".in > " + base + ".out 2> " + base + ".err";
    int status = std::system(cmd.c_str());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(base + ".out"),
                   slurp(base + ".err")};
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
