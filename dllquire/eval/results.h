// How a handler states its result: the type code, and the number where the
// type carries one. Every family's handlers use these.
#ifndef QUIRE_EVAL_RESULTS_H
#define QUIRE_EVAL_RESULTS_H

#include "CQuire.h"
#include "special_values.h"

namespace evalresult {

// Sets the result and returns its type, as handlers do.
inline short finish(ResultType *result, unsigned char type, double value = 0.0) {
    result->type = type;
    result->value = value;
    return type;
}

// A number result (type 0, which the dispatcher pushes as a number entry).
inline short number(ResultType *result, double value) { return finish(result, TYPE_BLANK, value); }

// An argument the function cannot take at all: the evaluation fails.
inline short unusable(ResultType *result) { return finish(result, TYPE_UNUSABLE); }

// ERR or NA, with its special double in the value.
inline short special(ResultType *result, unsigned char type) {
    return finish(result, type, type == TYPE_NA ? naDouble() : errDouble());
}

}  // namespace evalresult

#endif
