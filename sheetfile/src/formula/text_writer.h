// An expression tree written as formula text.
#ifndef SHEETFILE_FORMULA_TEXT_WRITER_H
#define SHEETFILE_FORMULA_TEXT_WRITER_H

#include "formula/atom_text.h"
#include "formula/program_reader.h"
#include "formula/text_out.h"

namespace sheetfile::formula {

// Writes the tree, adding parentheses exactly where the compiler would
// otherwise read a different tree: never where compiled text had none, so
// compiling the text again gives the same code. Walks with its own stack,
// so a deep tree from a file costs no call stack. May throw std::bad_alloc.
void writeTree(const ExprTree &tree, const BaseCell &base, TextOut &out);

}  // namespace sheetfile::formula

#endif
