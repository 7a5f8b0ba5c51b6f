/*
 * Turns a handler's result into one stack entry: type codes are folded first, then the matching
 * push from stack.h checks the room and writes, and a refused push comes back as TYPE_UNUSABLE.
 */
#include "stack.h"

#include "special_values.h"

namespace evalstack {

void reportOverflow(CQuire &q) { q.ssEPrintf("***STACK OVERFLOW IN FORMULA EVALUATION***"); }

short pushResult(CQuire &q, unsigned char *stack, short *top, const ResultType &result) {
    unsigned char type = result.type;
    if (type == TYPE_TEXT) type = TYPE_STRING;
    // A number may arrive under either code, since evalresult::number already sets TYPE_BLANK;
    // both must reach the finite check below.
    if (type == TYPE_NUMBER) type = TYPE_BLANK;
    bool pushed;
    switch (type) {
        case TYPE_UNUSABLE: return TYPE_UNUSABLE;
        case TYPE_NA:
        // The type byte is the whole entry, so result.value is not read here.
        case TYPE_ERR: pushed = pushMarker(q, stack, top, type); break;
        case TYPE_BLANK:
            // An overflow or a NaN is no number: the function gives ERR.
            pushed = isOrdinaryNumber(result.value) ? pushNumber(q, stack, top, result.value)
                                                    : pushMarker(q, stack, top, ENTRY_ERR);
            break;
        case TYPE_STRING: {
            // The handler's buffer holds 256 bytes; never look beyond them.
            const void *nul = std::memchr(result.text, 0, kTextBuffer);
            // Without a NUL the length is 255, making an entry of 257 bytes with its type byte and
            // NUL.
            size_t length = nul ? size_t(static_cast<const char *>(nul) - result.text) : kMaxText;
            pushed = pushString(q, stack, top, result.text, length);
            break;
        }
        default:
            q.ssEPrintf("Unknown Return Type\n");
            return 0;
    }
    return pushed ? 0 : TYPE_UNUSABLE;
}

}  // namespace evalstack
