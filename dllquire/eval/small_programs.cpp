#include "small_programs.h"

#include <cstdint>

#include "arithmetic.h"
#include "special_values.h"
#include "wk1/opcodes.h"

using namespace wk1;

namespace {

// Reads one operand at p (inside [p, end)) and moves p past it; false when
// no cell, integer or number starts there.
bool operand(CQuire &q, short col, short row, const unsigned char *&p, const unsigned char *end,
             arithmetic::Term *term) {
    const size_t left = size_t(end - p);
    switch (left ? *p : 0xFF) {
        case OP_CELL: {
            if (left < 5) return false;
            short c = short(readU16(p + 1)), r = short(readU16(p + 3));
            q.ssAbsCell(col, row, &c, &r);
            *term = arithmetic::cellTerm(q, c, r);
            p += 5;
            return true;
        }
        case OP_INTEGER:
            if (left < 3) return false;
            *term = {double(int16_t(readU16(p + 1))), TYPE_NUMBER};
            p += 3;
            return true;
        case OP_NUMBER: {
            if (left < 9) return false;
            const double value = readDouble(p + 1);
            // As the stack takes it: a constant that is no ordinary number is ERR.
            *term = isOrdinaryNumber(value) ? arithmetic::Term{value, TYPE_NUMBER}
                                            : arithmetic::Term{0.0, TYPE_ERR};
            p += 9;
            return true;
        }
        default: return false;
    }
}

// Unary plus and parentheses change nothing.
void skipNoOps(const unsigned char *&p, const unsigned char *end) {
    while (p < end && (*p == OP_PLUS || *p == OP_PAREN)) ++p;
}

}  // namespace

bool evalSmallArithmetic(CQuire &q, short col, short row, const char *code, ResultType *result) {
    if (!code) return false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(code) + 2;
    const unsigned char *end = p + readU16(reinterpret_cast<const unsigned char *>(code));
    arithmetic::Term a, b;
    skipNoOps(p, end);
    if (!operand(q, col, row, p, end, &a)) return false;
    skipNoOps(p, end);
    if (!operand(q, col, row, p, end, &b)) return false;
    skipNoOps(p, end);
    if (p == end || *p == OP_NEGATE || !arithmetic::isArithmetic(*p)) return false;
    const unsigned char op = *p++;
    skipNoOps(p, end);
    if (p == end || *p != OP_END) return false;
    switch (arithmetic::verdict(op, a, b)) {
        case TYPE_NUMBER: {
            const double value = arithmetic::compute(op, a.value, b.value);
            if (!isOrdinaryNumber(value)) break;  // an overflow or a NaN: ERR
            result->type = TYPE_NUMBER;
            result->value = value;
            return true;
        }
        case TYPE_NA:
            result->type = TYPE_NA_RESULT;
            result->value = naDouble();
            return true;
        case TYPE_ERR: break;
        default: return false;
    }
    result->type = TYPE_ERR_RESULT;
    result->value = errDouble();
    return true;
}
