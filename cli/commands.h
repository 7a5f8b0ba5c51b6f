// The commands of the quire program. Each takes the arguments after its own
// name and returns the program's exit code; output goes to `out`, messages
// to `err`.
#ifndef QUIRE_CLI_COMMANDS_H
#define QUIRE_CLI_COMMANDS_H

#include <cstdio>

// Exit codes shared by every command.
constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;  // the input was read, some of it was refused
constexpr int kExitUsage = 2;     // the command line itself was wrong

// Output lost on a full disk or a closed pipe is a failure, whatever the
// command found: returns `rc`, or kExitBadInput when `out` could not be
// written.
inline int finishOutput(std::FILE *out, std::FILE *err, const char *command, int rc) {
    if (std::fflush(out) == 0 && !std::ferror(out)) return rc;
    std::fprintf(err, "quire %s: cannot write the output\n", command);
    return kExitBadInput;
}

int runEval(int argc, char **argv, std::FILE *out, std::FILE *err);
int runSheet(int argc, char **argv, std::FILE *in, std::FILE *out, std::FILE *err);

extern const char kEvalHelp[];
extern const char kSheetHelp[];

#endif
