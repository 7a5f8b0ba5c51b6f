// The text of the leaves of a formula: numbers, strings, references,
// ranges and the error constants.
#ifndef SHEETFILE_FORMULA_ATOM_TEXT_H
#define SHEETFILE_FORMULA_ATOM_TEXT_H

#include <cstdint>

#include "formula/program_reader.h"
#include "formula/text_out.h"

namespace sheetfile::formula {

struct BaseCell {
    int32_t context;
    int col;
    int row;
};

// True for the leaves that take no operands.
bool isLeaf(unsigned char opcode);

// A constant that is written with a leading minus, which the reader takes
// for a negation: it binds like one when parentheses are decided.
bool writtenWithMinus(const ExprTree &tree, const ExprNode &leaf);

void putLeaf(const ExprTree &tree, const ExprNode &leaf, const BaseCell &base, TextOut &out);

}  // namespace sheetfile::formula

#endif
