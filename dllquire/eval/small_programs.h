// Formulas of plain operands (cells, integers, numbers) and arithmetic
// operators only, such as +B1+1 or +B57-B64-B68 or +B10*(1+B205/100)^(B51-1):
// most formulas of a typical sheet, evaluated on a small array of terms
// instead of the byte stack, with the operators' rules of arithmetic.h.
#ifndef QUIRE_EVAL_SMALL_PROGRAMS_H
#define QUIRE_EVAL_SMALL_PROGRAMS_H

#include "CQuire.h"

// True when `code` has that shape: *result then holds what the stack
// evaluation gives (a number, NA or ERR). False, with *result untouched
// and no cell read, for any other program.
QUIRE_API bool evalSmallArithmetic(CQuire &q, short col, short row, const char *code,
                                   ResultType *result);

#endif
