// Entering one typed text into a cell, as the text sheet and the inputs of
// the command line do, with the reason when it could not be done.
#ifndef QUIRE_TEXTSHEET_CELL_ENTRY_H
#define QUIRE_TEXTSHEET_CELL_ENTRY_H

#include <string>

class CQuire;

namespace textsheet {

enum class Entry {
    Stored,
    NotFormula,   // a formula text that does not compile
    CannotStand,  // compiles, but cannot be stored or evaluated in the cell
    NoRoom,       // the formula tables are full
    NotStored,    // memory ran out
};

struct EntryResult {
    Entry entry = Entry::Stored;
    bool formula = false;
    std::string problem;  // why, for every result but Stored
};

// The calc table holds 32,767 entries, its head included.
constexpr long kMaxFormulaCells = 32766;
// The longest text a cell takes.
constexpr size_t kCellTextMax = 2047;

// Enters `text` into (col, row), 0-based. A refused formula leaves no cell
// contents behind. `formulaCells` is how many formula cells the sheet holds
// so far, when the caller counts them.
EntryResult enterText(CQuire &engine, short col, short row, const std::string &text,
                      long formulaCells = 0);

// The formula text of the formula at (col, row) moved to (toCol, toRow), its
// relative references following it; empty when it has none.
std::string movedFormula(CQuire &engine, short col, short row, short toCol, short toRow);

}  // namespace textsheet

#endif
