// A small worksheet for the fuzz targets that evaluate: numbers (zero,
// negative, huge, fractional), labels of every alignment, formulas, ERR and
// NA cells, and a database block with a criteria range, all in A1..H12, so
// that fuzzed references and ranges land on every kind of cell.
#ifndef QUIRE_FUZZ_SMALL_SHEET_H
#define QUIRE_FUZZ_SMALL_SHEET_H

class CQuire;

namespace fuzz {

// Fills the sheet of `q` (sslib_new already called).
void fillSmallSheet(CQuire &q);

// The cells a fuzz target may overwrite: I1..P16, beside the fixed ones.
constexpr int kFreeCol = 8, kFreeCols = 8, kFreeRows = 16;

}  // namespace fuzz

#endif
