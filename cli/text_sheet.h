// Text sheets for the commands: the textsheet library, its messages sent
// to the command's Reporter.
#ifndef QUIRE_CLI_TEXT_SHEET_H
#define QUIRE_CLI_TEXT_SHEET_H

#include <cstdio>
#include <string>

#include "textsheet.h"

class CQuire;
class Reporter;

struct TextSheetResult {
    int exitCode = 0;  // kExitOk, kExitDataErr, kExitNoInput or kExitIoErr
    long stored = 0;   // cells stored
};

// Options whose messages go to `report`, with a progress line on a terminal
// kept by the caller.
textsheet::Options reporterOptions(Reporter &report, bool strict);

// Reads the cells of `in` into the engine's (new) sheet. Bad lines are
// reported with `name` and their number and skipped; input that is not text
// at all, or runs past the formula limit, stops the reading.
TextSheetResult readTextSheet(CQuire &engine, std::FILE *in, const std::string &name,
                              Reporter &report, bool strict = false);
// The same for the file at `path`, which the sheet takes as its name.
TextSheetResult openTextSheet(CQuire &engine, const std::string &path, Reporter &report,
                              bool strict = false);

using textsheet::looksLikeText;
using textsheet::textFileAt;

// Warns when the last recalculation met a circular reference, naming the
// first cell found on the loop; with `strict` it is an error, and the
// result is false.
bool warnCircular(CQuire &engine, const std::string &name, Reporter &report, bool strict = false);

#endif
