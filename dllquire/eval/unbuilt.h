// A handler whose family is not built yet. It fails the evaluation as
// unusable, so that a formula using it is refused rather than given a wrong
// value. Each use is replaced by the real handler when its family arrives.
#ifndef QUIRE_EVAL_UNBUILT_H
#define QUIRE_EVAL_UNBUILT_H

#include "CQuire.h"

#define QUIRE_HANDLER_NOT_BUILT(id)                                                      \
    short CQuire::ssAt##id(unsigned char *, short *, short, ResultType *result) {       \
        result->type = TYPE_UNUSABLE;                                                    \
        return TYPE_UNUSABLE;                                                            \
    }

#endif
