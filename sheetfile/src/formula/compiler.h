// Formula text to WK1 bytecode, by recursive descent over the levels of
// operators.h.
#ifndef SHEETFILE_FORMULA_COMPILER_H
#define SHEETFILE_FORMULA_COMPILER_H

#include <cstdint>

namespace sheetfile::formula {

// Parentheses and function calls nested deeper than this are refused. Each
// level descends through every operator level, about a kilobyte of call
// stack in an optimised build, so the limit keeps the compiler well inside
// the smallest thread stack a host may run it on; no hand-typed formula
// comes near it.
constexpr int kMaxNesting = 100;

// Compiles `text` for the formula in (col, row) into `code` (length prefix,
// program, end opcode), writing nothing past `size` bytes. True when the
// whole text is a formula and its code fits. May throw std::bad_alloc.
bool compileFormula(int32_t context, int col, int row, const char *text, unsigned char *code,
                    int size);

}  // namespace sheetfile::formula

#endif
