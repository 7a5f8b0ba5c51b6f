// The ways a worksheet is printed: a grid, tab- or comma-separated rows,
// JSON, a list of ADDRESS<TAB>TEXT lines, one cell, or an HTML page.
#ifndef QUIRE_CLI_VIEWS_H
#define QUIRE_CLI_VIEWS_H

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

class CQuire;
class Reporter;

struct ViewOptions {
    std::string format;  // grid, tsv, csv, json or list
    std::string cell;    // print this cell's text only
    std::string range;   // print these cells only (default: the used range)
    std::string html;    // also write the sheet as an HTML page here
    bool formulas = false;
    bool values = false;
};

// Adds --format, --cell, --formulas, --values and --html to a command.
void addViewOptions(CLI::App &command, ViewOptions &view, const std::string &defaultFormat);

// Prints the sheet as `view` asks; returns an exit code.
int printView(CQuire &engine, const ViewOptions &view, std::FILE *out, Reporter &report);

// Writes the cells of the range as one self-contained HTML page, formula
// cells by their formula with `formulas`; false when the file could not be
// written.
bool writeHtmlPage(CQuire &engine, short col1, short row1, short col2, short row2,
                   const std::string &title, const std::string &path, bool formulas = false);

#endif
