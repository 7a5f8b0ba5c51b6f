// Runs a program of the build the way a user would, on Linux and on Windows
// alike: no shell in between, standard input from a text, standard output
// and standard error captured.
#ifndef QUIRE_RUN_PROGRAM_H
#define QUIRE_RUN_PROGRAM_H

#include <string>
#include <vector>

struct ProgramRun {
    int code = -1;  // exit code; -1 when the program could not start or died
    std::string out, err;
};

// Splits a command-line text into words: blanks separate them, and '...'
// or "..." keep blanks and the other quote inside a word. A backslash is an
// ordinary character, so Windows paths pass unchanged.
std::vector<std::string> splitWords(const std::string &text);

// Runs `program` with `args`, giving it `input` on standard input. With
// `outPath` set, standard output goes to that file instead of being captured.
ProgramRun runProgram(const std::string &program, const std::vector<std::string> &args,
                      const std::string &input = "", const std::string &outPath = "");

// A scratch file name unique to this process and test: name prefixed by the
// process id and the current test's name, in the test temporary folder.
std::string scratchPath(const std::string &name);

// The path of a program built in this tree from source folder `folder`,
// seen from the tests' working folder, e.g. buildProgram("cli", "quire").
std::string buildProgram(const std::string &folder, const std::string &name);

#endif
