// The subcommands of quire. Each adds itself to the program's parser; its
// callback leaves the exit code in `rc`. Results go to io.out, messages to
// io.err.
#ifndef QUIRE_CLI_COMMANDS_H
#define QUIRE_CLI_COMMANDS_H

#include <cstdio>

#include <CLI/CLI.hpp>

struct Io {
    std::FILE *in, *out, *err;
};

// Output lost on a full disk or a closed pipe is a failure whatever the
// command found: returns `rc`, or the I/O error code.
int finishOutput(const Io &io, const char *command, int rc);

void addEvalCommand(CLI::App &app, const Io &io, int &rc);
void addSheetCommand(CLI::App &app, const Io &io, int &rc);
void addShowCommand(CLI::App &app, const Io &io, int &rc);
void addRecalcCommand(CLI::App &app, const Io &io, int &rc);
void addConvertCommand(CLI::App &app, const Io &io, int &rc);
void addExportCommand(CLI::App &app, const Io &io, int &rc);
void addImportCommand(CLI::App &app, const Io &io, int &rc);
void addNamesCommand(CLI::App &app, const Io &io, int &rc);
void addSetCommand(CLI::App &app, const Io &io, int &rc);
void addCasesCommand(CLI::App &app, const Io &io, int &rc);
void addSensitivityCommand(CLI::App &app, const Io &io, int &rc);
void addGoalSeekCommand(CLI::App &app, const Io &io, int &rc);
void addMonteCarloCommand(CLI::App &app, const Io &io, int &rc);
void addStudyCommand(CLI::App &app, const Io &io, int &rc);
void addStudyWorkerCommand(CLI::App &app, const Io &io, int &rc);

#endif
