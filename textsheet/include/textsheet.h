// Text sheets: a worksheet written as text, one cell a line, that any
// program can load into a CQuire engine and save back.
//
//     # a comment; blank lines are skipped too
//     @name  PRICE B41            a range name (A1, A1..C5); usable anywhere
//     @width A 24                 column width in characters (A or A..C)
//     @format B41..W41 comma 2    a display format for existing cells
//     A1     Plant evaluation     a cell: ADDRESS, a tab or blanks, its text
//     C74..W74<TAB>+B74*1.05      a fill: the first cell's text, copied across
//                                 the range with relative references moved
//     @text  A2 tab\there         a cell whose text holds escaped bytes
//     B9                          an address alone: an empty cell
//
// A cell's text is typed as into a spreadsheet: a text starting with @, + or
// ( is a formula, one that reads as a number is a number, anything else a
// label (a leading ' " or ^ aligns it left, right or centred).
//
// Coordinates are 0-based (column 0-255, row 0-8191) unless said otherwise.
#ifndef QUIRE_TEXTSHEET_H
#define QUIRE_TEXTSHEET_H

#include <cstdio>
#include <functional>
#include <string>

class CQuire;

namespace textsheet {

// The file extension of a text sheet, with its dot.
extern const char kExtension[];  // ".qst"

// Whether `path` ends in the text-sheet extension (any letter case).
bool isTextSheetPath(const std::string &path);

// ---- messages --------------------------------------------------------------

enum class Severity { Warning, Error };

struct Message {
    Severity severity;
    std::string where;  // "FILE:LINE", "FILE", or empty
    std::string text;
};

using MessageSink = std::function<void(const Message &)>;

struct Options {
    MessageSink messages;                 // null: messages are dropped
    std::function<void(long)> progress;   // called with each line number read; may be null
    bool strict = false;                  // every warning is an error
};

// ---- reading ---------------------------------------------------------------

enum class Status {
    Ok,          // every line was used
    Refused,     // read whole, but some lines could not be used (errors > 0)
    NotText,     // the input is no text at all, or no text sheet (nothing stored)
    Unreadable,  // the file could not be opened
    ReadFailed,  // reading stopped part way (an I/O error)
};

struct ReadResult {
    Status status = Status::Ok;
    long stored = 0;    // cells stored
    int errors = 0;     // messages of Severity::Error sent
    int warnings = 0;   // messages of Severity::Warning sent
    bool ok() const { return status == Status::Ok; }
};

// Reads a text sheet held in `text` into the engine's open sheet (opening a
// new one when it has none). `name` names the input in messages.
ReadResult readText(CQuire &engine, const std::string &text, const std::string &name,
                    const Options &options = {});
// The same, from a stream read to its end.
ReadResult readStream(CQuire &engine, std::FILE *in, const std::string &name,
                      const Options &options = {});
// Opens the text sheet at `path` into a new sheet of the engine; the sheet
// takes `path` as its file name (linked references are looked up beside it).
ReadResult openFile(CQuire &engine, const std::string &path, const Options &options = {});

// ---- writing ---------------------------------------------------------------

// The engine's sheet as a text sheet: widths, names, cells (formulas as
// their text), formats. Reading it gives the same cells, names, formats and
// widths.
std::string writeText(CQuire &engine);
// writeText into the file at `path` (written beside it and renamed over it).
// False with a reason in `error` when it could not be written.
bool writeFile(CQuire &engine, const std::string &path, std::string *error = nullptr);

// The shortest text that reads back as the same double ("0" for either zero).
std::string shortestNumber(double value);

// One cell line as a text sheet holds it: "ADDRESS<TAB>TEXT"; "@text
// ADDRESS ESCAPED" when the text holds a byte a line cannot carry (a control
// character, a leading or trailing blank after the tab is kept as it
// stands); "ADDRESS" alone for an empty text. No line end.
std::string cellLine(int col, int row, const std::string &text);

// ---- inputs ----------------------------------------------------------------

// Puts `text` (a number, a label or a formula, typed as in a text sheet) into
// the cell `target` names: an address or a range name (its first cell). The
// cell keeps its display format. False with a reason in `error`.
bool setCell(CQuire &engine, const std::string &target, const std::string &text,
             std::string *error = nullptr);
// "TARGET=TEXT" split and put by setCell.
bool setAssignment(CQuire &engine, const std::string &assignment, std::string *error = nullptr);

// ---- display formats and column widths ---------------------------------------

// Reads a format as a text sheet writes it ("fixed 2", "comma 0", "percent 1",
// "scientific 3", "currency 2", "general", "+/-", "date1".."date5",
// "time1".."time4", "text", "hidden", "default") or by its short code ("F2",
// ",0", "P1", "G", "D1", "T", "H") into the low seven bits of a format byte.
bool parseFormat(const std::string &text, unsigned char *format);
// The name of a format byte as parseFormat reads it (bit 7 ignored).
std::string formatName(unsigned char format);

// A column's width in characters; 0 when the sheet sets none.
int columnWidth(CQuire &engine, int col);
// Sets a column's width (1 to 240 characters; 0 forgets it). False when out of range.
bool setColumnWidth(CQuire &engine, int col, int width);

// ---- addresses -------------------------------------------------------------

std::string columnName(int col);       // "A" to "IV"
std::string cellName(int col, int row);  // "B3" for column 1, row 2
// One cell address ("$" markers allowed).
bool parseCell(CQuire &engine, const std::string &text, short *col, short *row);
// A range: "A1..C5", "A1", or a range name of the sheet.
bool parseRange(CQuire &engine, const std::string &text, short *col1, short *row1,
                short *col2, short *row2);

// ---- checks ----------------------------------------------------------------

// Text has no NUL bytes and few control characters; anything else (an
// image, a compiled program, a worksheet file) is refused as a whole.
bool looksLikeText(const std::string &data);
// looksLikeText of the start of the file at `path`; false when unreadable.
bool textFileAt(const std::string &path);
// Whether most lines of the text at `path` that are not blank look like
// "ADDRESS<TAB>TEXT" and some of them hold formulas: a text sheet under a
// delimited file's name.
bool looksLikeCellLines(const std::string &path);

// True when `text` compiles as a formula of the cell (col, row).
bool formulaCompiles(CQuire &engine, short col, short row, const std::string &text);
// The reason `text` does not compile, for a message; never empty.
std::string formulaProblem(CQuire &engine, short col, short row, const std::string &text);

// After a recalculation: sends a warning (or, with options.strict, an error)
// naming the first cell on a circular reference, and returns true, when the
// sheet has one.
bool reportCircular(CQuire &engine, const std::string &name, const Options &options = {});

}  // namespace textsheet

#endif
