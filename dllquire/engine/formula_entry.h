// Formula entry's services to the rest of the engine.
#ifndef QUIRE_FORMULA_ENTRY_H
#define QUIRE_FORMULA_ENTRY_H

#include "CQuire.h"

// The value of a formula text evaluated at A1, storing nothing; false when
// the text does not compile or its result is not a number (@VALUE reads a
// text through it).
bool evalFormulaValue(CQuire &q, const char *text, double *value);

#endif
