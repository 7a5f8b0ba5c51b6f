// Exit codes of the quire program, the values scripts already know from
// other converters.
#ifndef QUIRE_CLI_EXIT_CODES_H
#define QUIRE_CLI_EXIT_CODES_H

constexpr int kExitOk = 0;
constexpr int kExitUsage = 64;       // the command line itself was wrong
constexpr int kExitDataErr = 65;     // the input was read and is not usable
constexpr int kExitNoInput = 66;     // an input file is missing or unreadable
constexpr int kExitCantCreate = 73;  // an output file cannot be created
constexpr int kExitIoErr = 74;       // reading or writing failed part way

// The exit codes as `--help` lists them.
extern const char kExitCodeHelp[];

#endif
