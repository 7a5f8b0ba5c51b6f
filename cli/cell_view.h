// What one cell shows: its display text, alignment and formula, worked out
// once for every kind of output.
#ifndef QUIRE_CLI_CELL_VIEW_H
#define QUIRE_CLI_CELL_VIEW_H

#include <string>

#include "textsheet.h"

class CQuire;

enum class Align { Left, Right, Centre };
enum class CellKind { Empty, Number, Label, Formula };

struct CellView {
    CellKind kind = CellKind::Empty;
    bool exists = false;  // a cell is stored here, if only an empty one
    std::string text;     // the display text (the formula text with --formulas)
    std::string formula;  // a formula cell's formula text
    std::string typed;    // the cell as it would be typed back (prefix, formula, full number)
    Align align = Align::Left;
    bool err = false, na = false;
    bool hasNumber = false;  // `number` holds the value (not for ERR, NA or text)
    double number = 0;
};

// 0-based coordinates. With `formulas`, a formula cell shows its formula.
CellView viewCell(CQuire &engine, short col, short row, bool formulas);

// The display text of a number in a display format byte (the default: fixed with
// `decimals`): asterisks when it is too wide or not finite, never "inf" or
// "nan", and no sign on a zero.
std::string numberText(CQuire &engine, double value, unsigned char format,
                       unsigned char decimals);

// Addresses as the text sheets write and read them.
using textsheet::cellName;
using textsheet::columnName;
inline bool parseCellAddress(CQuire &engine, const std::string &text, short *col, short *row) {
    return textsheet::parseCell(engine, text, col, row);
}
// A range ("A1..C5", "A1", or a range name), 0-based.
inline bool parseRangeText(CQuire &engine, const std::string &text, short *col1, short *row1,
                           short *col2, short *row2) {
    return textsheet::parseRange(engine, text, col1, row1, col2, row2);
}

// Characters of a UTF-8 text, for padding columns.
size_t displayWidth(const std::string &text);

#endif
