// Lookup, reference and special-value @functions.
#include "CQuire.h"
#include "special_values.h"
#include "stack.h"
#include "unbuilt.h"

short CQuire::ssAtERR(unsigned char *, short *, short, ResultType *result) {
    result->type = TYPE_ERR;
    result->value = errDouble();
    return TYPE_ERR;
}

short CQuire::ssAtNA(unsigned char *, short *, short, ResultType *result) {
    result->type = TYPE_NA;
    result->value = naDouble();
    return TYPE_NA;
}

// Its argument is stepped over unread: reading a cell would move the
// one-cell cache that @CELLPOINTER reports.
short CQuire::ssAtAPP(unsigned char *stack, short *top, short argc, ResultType *result) {
    *top = evalstack::skipEntries(stack, *top, argc);
    result->type = TYPE_ERR;
    result->value = errDouble();
    return TYPE_ERR;
}

// Has no opcode; reads nothing.
short CQuire::ssAtUSER(unsigned char *, short *, short, ResultType *result) {
    result->type = TYPE_NA;
    result->value = naDouble();
    return TYPE_NA;
}

// The lookup and reference handlers are not built yet.
QUIRE_HANDLER_NOT_BUILT(CHOOSE)
QUIRE_HANDLER_NOT_BUILT(VLOOKUP)
QUIRE_HANDLER_NOT_BUILT(HLOOKUP)
QUIRE_HANDLER_NOT_BUILT(INDEX)
QUIRE_HANDLER_NOT_BUILT(COLS)
QUIRE_HANDLER_NOT_BUILT(ROWS)
QUIRE_HANDLER_NOT_BUILT(CELL)
QUIRE_HANDLER_NOT_BUILT(CELLPOINTER)
QUIRE_HANDLER_NOT_BUILT(AT)
