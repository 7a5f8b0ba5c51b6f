// Everything a worksheet holds, for the targets that check that two sheets
// are the same: every cell with its flags, format, attributes, value bits
// (negative zero included), text and bytecode, the range names and the
// settings. Found by walking the store's blocks, not the whole grid.
#ifndef QUIRE_FUZZ_SHEET_STATE_H
#define QUIRE_FUZZ_SHEET_STATE_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class CQuire;

namespace fuzz {

struct CellState {
    unsigned flag = 0;  // without the updated bit
    unsigned format = 0;
    std::string attributes;  // the host bytes and words, decimals included
    uint64_t valueBits = 0;  // numbers and formula values
    std::string text;        // labels and text results, prefix included
    std::string code;        // bytecode, length prefix included
    std::string formula;     // the formula as text
    bool operator==(const CellState &o) const {
        return flag == o.flag && format == o.format && attributes == o.attributes &&
               valueBits == o.valueBits && text == o.text && code == o.code;
    }
    bool operator!=(const CellState &o) const { return !(*this == o); }
};

struct SheetState {
    std::map<std::pair<int, int>, CellState> cells;  // (col, row)
    std::map<std::string, std::string> names;        // upper-case name -> corners
    std::string settings;                            // mode, order, count, protection
};

// What to leave out of a comparison.
struct Leave {
    bool attributes = false;  // host bytes a format cannot carry
    bool settings = false;
    bool names = false;
    // Formulas compared as texts, not bytes: a format may spell the same
    // reference with other unused bits.
    bool bytecode = false;
    // The last results of formulas (value, text, kind): one recalculation in row or column order,
    // or around a circular reference, need not give the values of the next.
    bool formulaValues = false;
};

// Whether one recalculation of `q` settles its formulas' values: natural
// order, at least one pass, no circular reference, no formula whose value
// changes at every evaluation (@RAND, @NOW, @TODAY) or that cannot be shown
// as text, and none whose evaluation fails (that stops a recalculation
// before the formulas after it). Finding that out evaluates every formula
// of `q` once more, after `state` was taken from it.
bool settled(CQuire &q, const SheetState &state);

SheetState sheetState(CQuire &q);

// Empty when the two are the same; else the first difference, for a message.
std::string difference(const SheetState &a, const SheetState &b, Leave leave = {});

}  // namespace fuzz

#endif
