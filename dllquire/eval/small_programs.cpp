#include "small_programs.h"

#include <cstdint>

#include "arithmetic.h"
#include "special_values.h"
#include "wk1/opcodes.h"

using namespace wk1;

namespace {

// The bytes an operand opcode takes with its operand; 0 for any other opcode.
size_t operandBytes(unsigned char op) {
    switch (op) {
        case OP_CELL: return 5;
        case OP_INTEGER: return 3;
        case OP_NUMBER: return 9;
        default: return 0;
    }
}

// Unary plus and parentheses change nothing.
void skipNoOps(const unsigned char *&p, const unsigned char *end) {
    while (p < end && (*p == OP_PLUS || *p == OP_PAREN)) ++p;
}

// Moves p past one operand inside [p, end) and returns where it starts, or
// null when none starts there.
const unsigned char *skipOperand(const unsigned char *&p, const unsigned char *end) {
    skipNoOps(p, end);
    if (p == end) return nullptr;
    const size_t bytes = operandBytes(*p);
    if (bytes == 0 || size_t(end - p) < bytes) return nullptr;
    const unsigned char *at = p;
    p += bytes;
    return at;
}

// The value of an operand skipOperand found.
arithmetic::Term operandTerm(CQuire &q, short col, short row, const unsigned char *p) {
    switch (*p) {
        case OP_CELL: {
            short c = short(readU16(p + 1)), r = short(readU16(p + 3));
            q.ssAbsCell(col, row, &c, &r);
            return arithmetic::cellTerm(q, c, r);
        }
        case OP_INTEGER: return {double(int16_t(readU16(p + 1))), TYPE_NUMBER};
        default: {
            const double value = readDouble(p + 1);
            // As the stack takes it: a constant that is no ordinary number is ERR.
            return isOrdinaryNumber(value) ? arithmetic::Term{value, TYPE_NUMBER}
                                           : arithmetic::Term{0.0, TYPE_ERR};
        }
    }
}

}  // namespace

// The shape is checked whole before any cell is read, so a program of
// another shape costs no look-up.
bool evalSmallArithmetic(CQuire &q, short col, short row, const char *code, ResultType *result) {
    if (!code) return false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(code) + 2;
    const unsigned char *end = p + readU16(reinterpret_cast<const unsigned char *>(code));
    const unsigned char *first = skipOperand(p, end);
    if (!first) return false;
    const unsigned char *second = skipOperand(p, end);
    if (!second) return false;
    skipNoOps(p, end);
    if (p == end || *p == OP_NEGATE || !arithmetic::isArithmetic(*p)) return false;
    const unsigned char op = *p++;
    skipNoOps(p, end);
    if (p == end || *p != OP_END) return false;
    const arithmetic::Term a = operandTerm(q, col, row, first);
    const arithmetic::Term b = operandTerm(q, col, row, second);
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
