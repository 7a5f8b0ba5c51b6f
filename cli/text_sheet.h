// The text sheet `quire sheet` reads: one cell a line, ADDRESS then a tab or
// blanks then the text typed into the cell.
#ifndef QUIRE_CLI_TEXT_SHEET_H
#define QUIRE_CLI_TEXT_SHEET_H

#include <cstdio>
#include <string>

class CQuire;
class Reporter;

struct TextSheetResult {
    int exitCode = 0;  // kExitOk, kExitDataErr or kExitIoErr
    long stored = 0;   // cells stored
};

// Reads the cells of `in` into the engine's (new) sheet. Bad lines are
// reported with `name` and their number and skipped; input that is not text
// at all, or runs past the formula limit, stops the reading.
TextSheetResult readTextSheet(CQuire &engine, std::FILE *in, const std::string &name,
                              Reporter &report);

// Text has no NUL bytes and few control characters; anything else (an
// image, a compiled program, a worksheet file) is refused as a whole.
bool looksLikeText(const std::string &data);
// looksLikeText of the start of the file at `path`; false when unreadable.
bool textFileAt(const std::string &path);

// Warns when the last recalculation met a circular reference, naming the
// first cell found on the loop.
void warnCircular(CQuire &engine, const std::string &name, Reporter &report);

#endif
