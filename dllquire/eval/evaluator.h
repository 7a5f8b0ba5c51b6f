// The bytecode interpreter's entry for callers that have already tried the
// two-operand path of small_programs.h and need not try it again.
#ifndef QUIRE_EVAL_EVALUATOR_H
#define QUIRE_EVAL_EVALUATOR_H

#include "CQuire.h"

// Runs the (non-null) program on the stack: ssEvalForm without its
// shortcut. Returns 0, 1 for a failed step, -1 when memory ran out.
// Exported for the tests that hold the two paths equal.
QUIRE_API short evalOnStack(CQuire &q, short col, short row, const char *code, ResultType *result);

#endif
