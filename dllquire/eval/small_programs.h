// Formulas of one arithmetic operator between two plain operands (a cell,
// an integer or a number), such as +A1+1: most formulas of a typical sheet,
// evaluated without the stack.
#ifndef QUIRE_EVAL_SMALL_PROGRAMS_H
#define QUIRE_EVAL_SMALL_PROGRAMS_H

#include "CQuire.h"

// True when `code` has that shape: *result then holds what the stack
// evaluation gives (a number, NA or ERR). False, with *result untouched,
// for any other program.
bool evalSmallArithmetic(CQuire &q, short col, short row, const char *code, ResultType *result);

#endif
