// Function dispatch: one handler per function opcode, taken from the WK1
// vocabulary table, so that adding a function is one table row and one
// handler.
#include <iterator>

#include "CQuire.h"
#include "engine/alloc.h"
#include "stack.h"

using namespace evalstack;

namespace {

using Handler = short (*)(CQuire &, unsigned char *, short *, short, ResultType *);

#define ROW(op, id, name, count)                                                   \
    [](CQuire &q, unsigned char *stack, short *top, short argc, ResultType *result) { \
        return q.ssAt##id(stack, top, argc, result);                                \
    },
constexpr Handler kHandlers[] = {WK1_FUNCTIONS(ROW)};
#undef ROW

static_assert(std::size(kHandlers) == wk1::kFunctionCount, "one handler per function opcode");

}  // namespace

short CQuire::ssFileEvalFunc(short, short, unsigned char *stack, short *top,
                             unsigned char opcode, short argc) {
    // Below 0x1F as above 0x79: there is no handler to index.
    if (!wk1::isFunctionOpcode(opcode)) {
        ssEPrintf("not an implemented function");
        return TYPE_ERR;
    }
    // The handlers trust that their argc entries are there. A count byte from
    // a file may be negative or name more entries than were pushed; such a
    // call is unusable.
    if (!holdsEntries(stack, *top, argc)) return TYPE_UNUSABLE;
    char *text = static_cast<char *>(quirePoolTake(kTextBuffer));
    if (!text) {
        sslib_mem_err("ssFileEvalFunc");
        return -1;
    }
    text[0] = '\0';
    // A handler sets the type on every path; a forgotten one fails safely.
    ResultType result{TYPE_UNUSABLE, 0.0, text};
    short pos = *top;
    kHandlers[opcode - wk1::kFirstFunction](*this, stack, &pos, argc, &result);
    short status = pushResult(*this, stack, &pos, result);
    quirePoolGive(text, kTextBuffer);
    *top = pos;
    return status;
}
