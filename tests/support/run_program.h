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

// Splits a command-line text into words as a POSIX shell would for the
// texts tests write: blanks separate words, '...' or "..." keep blanks and
// the other quote inside a word, and \' or \" outside quotes is a quote.
// Any other backslash is an ordinary character, so Windows paths pass
// unchanged.
std::vector<std::string> splitWords(const std::string &text);

// Runs `program` with `args`, giving it `input` on standard input. With
// `outPath` set, standard output goes to that file instead of being captured.
// With `dir` set, the program runs in that folder (a relative program path
// still counts from the test's own).
ProgramRun runProgram(const std::string &program, const std::vector<std::string> &args,
                      const std::string &input = "", const std::string &outPath = "",
                      const std::string &dir = "");

// A scratch file name unique to this process and test: name prefixed by the
// process id and the current test's name, in the test temporary folder.
std::string scratchPath(const std::string &name);

// The path of a program built in this tree from source folder `folder`,
// seen from the tests' working folder, e.g. buildProgram("cli", "quire").
std::string buildProgram(const std::string &folder, const std::string &name);

#endif
