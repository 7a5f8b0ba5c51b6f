// Opening and writing worksheets in the kinds quire knows, chosen by the
// file's extension: .qsf (the engine's own), .wk1, text sheets (.qst) and
// delimited text (.txt, .csv, .tsv).
#ifndef QUIRE_CLI_WORKSHEET_IO_H
#define QUIRE_CLI_WORKSHEET_IO_H

#include <memory>
#include <string>

class CQuire;
class Reporter;

enum class FileKind { Qsf, Wk1, TextSheet, Delimited, Unknown };

FileKind fileKind(const std::string &path);

// The separator a delimited file takes unless one is given: "," for .csv,
// a tab otherwise.
std::string defaultSeparator(const std::string &path);

// An engine that closes its sheet when it goes.
struct Workbook {
    Workbook();
    ~Workbook();
    std::unique_ptr<CQuire> engine;
};

// Opens `path` into the engine; returns an exit code (66 when the file is
// missing or unreadable, 65 when it is not a worksheet of its kind).
// With `strict`, a text sheet's warnings refuse it.
int openWorksheet(CQuire &engine, const std::string &path, const std::string &separator,
                  Reporter &report);
int openWorksheet(CQuire &engine, const std::string &path, const std::string &separator,
                  Reporter &report, bool strict);

// Opens a .wk1 file with the values it holds, not recalculated; other
// kinds as openWorksheet.
int openStoredValues(CQuire &engine, const std::string &path, const std::string &separator,
                     Reporter &report, bool strict);

// Refuses (64, reported) writing `output` when it is the file `input` in
// another kind: a worksheet is never overwritten by what loses its formulas.
int refuseOverwrite(const std::string &input, FileKind inputKind, const std::string &output,
                    Reporter &report);

// Reads delimited text into the engine; 65 when any of it could not be
// taken as it stands.
int readDelimited(CQuire &engine, const std::string &path, const std::string &separator,
                  Reporter &report);

// Writes the sheet to `path` as its extension says; returns an exit code
// (73 when the file cannot be written).
int writeWorksheet(CQuire &engine, const std::string &path, const std::string &separator,
                   Reporter &report);

// Delimited text has no quoting: false (reported) when a text of the sheet
// holds the separator and would read back as two cells.
bool reportTextsAvoidSeparator(CQuire &engine, const std::string &path, const std::string &sep,
                               Reporter &report);

// Whether recalculating the sheet takes long enough to say so on a terminal.
bool bigSheet(CQuire &engine);

// Whether `path` can be opened for reading; reports it when it cannot.
bool inputReadable(const std::string &path, Reporter &report);

#endif
