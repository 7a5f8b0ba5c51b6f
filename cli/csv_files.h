// Comma-separated values as other spreadsheet programs write and read them
// (RFC 4180): fields quoted when they hold the separator, a quote or a line
// break, quotes doubled inside. The engine's own delimited reports keep
// their format; .csv files the command line reads and writes are these.
#ifndef QUIRE_CLI_CSV_FILES_H
#define QUIRE_CLI_CSV_FILES_H

#include <string>

class CQuire;
class Reporter;

// Whether this build reads and writes .csv through the RFC 4180 parser.
bool csvSupported();

// The field as a CSV file holds it: quoted when it must be.
std::string csvField(const std::string &text, char separator = ',');

// Reads the CSV file at `path` into the engine's new sheet, a row per
// record and a cell per field (numbers as numbers, other fields labels, no
// formulas); an exit code (65 for a file that is not CSV or does not fit the
// sheet, naming why).
int readCsv(CQuire &engine, const std::string &path, char separator, Reporter &report);

// Writes the used range as CSV: numbers in full, texts as they show, ERR
// and NA by name; an exit code.
int writeCsv(CQuire &engine, const std::string &path, char separator, Reporter &report);

#endif
