// What every command that reads a worksheet shares: --set inputs applied
// before recalculation, --strict, and a recalculation that reports what it
// met (a circular reference, a linked file that cannot be read).
#ifndef QUIRE_CLI_SHEET_INPUTS_H
#define QUIRE_CLI_SHEET_INPUTS_H

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

class CQuire;
class Reporter;

struct InputOptions {
    std::vector<std::string> sets;  // ADDRESS=VALUE or NAME=VALUE
    bool strict = false;            // every warning refuses the input
};

// Adds --set and --strict to a command.
void addInputOptions(CLI::App &command, InputOptions &inputs);

// Puts the --set inputs into the sheet; an exit code (65 for an input that
// cannot be put, naming it).
int applyInputs(CQuire &engine, const std::vector<std::string> &sets, Reporter &report);

// Recalculates the sheet, with a busy line on a terminal for a big one, and
// reports a circular reference and linked files that cannot be read; 65
// when `strict` and there was one, else 0.
int recalculate(CQuire &engine, const std::string &name, bool strict, Reporter &report);

#endif
