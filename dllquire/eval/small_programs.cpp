#include "small_programs.h"

#include <cstdint>

#include "arithmetic.h"
#include "special_values.h"
#include "wk1/opcodes.h"

using namespace wk1;

namespace {

// Deeper programs take the stack; formulas of a sheet rarely nest further.
constexpr int kMaxDepth = 16;

// The bytes an operand opcode takes with its operand; 0 for any other opcode.
size_t operandBytes(unsigned char op) {
    switch (op) {
        case OP_CELL: return 5;
        case OP_INTEGER: return 3;
        case OP_NUMBER: return 9;
        default: return 0;
    }
}

bool isNoOp(unsigned char op) { return op == OP_PLUS || op == OP_PAREN; }

// Whether the program in [p, end) is made of operands, arithmetic operators
// and no-op opcodes only, needs no more than kMaxDepth entries, has an
// operator, and leaves exactly one entry at its end opcode.
bool hasSmallShape(const unsigned char *p, const unsigned char *end) {
    int depth = 0;
    bool anOperator = false;
    while (p < end) {
        const unsigned char op = *p;
        if (op == OP_END) return depth == 1 && anOperator;
        if (isNoOp(op)) {
            ++p;
            continue;
        }
        if (const size_t bytes = operandBytes(op)) {
            if (size_t(end - p) < bytes || depth == kMaxDepth) return false;
            ++depth;
            p += bytes;
            continue;
        }
        if (!arithmetic::isArithmetic(op)) return false;
        const int operands = op == OP_NEGATE ? 1 : 2;
        if (depth < operands) return false;
        depth -= operands - 1;
        anOperator = true;
        ++p;
    }
    return false;  // the program runs out before its end opcode
}

// An entry of the small stack: an operand not read yet, or a value.
struct Slot {
    const unsigned char *operand;  // null once `term` holds the value
    arithmetic::Term term;
};

// The value of an operand, read as the stack reads it when an operator
// takes it: a cell through the engine, a constant that is no ordinary
// number as ERR.
arithmetic::Term valueOf(CQuire &q, short col, short row, const Slot &slot) {
    if (!slot.operand) return slot.term;
    const unsigned char *p = slot.operand;
    switch (*p) {
        case OP_CELL: {
            short c = short(readU16(p + 1)), r = short(readU16(p + 3));
            q.ssAbsCell(col, row, &c, &r);
            return arithmetic::cellTerm(q, c, r);
        }
        case OP_INTEGER: return {double(int16_t(readU16(p + 1))), TYPE_NUMBER};
        default: {
            const double value = readDouble(p + 1);
            return isOrdinaryNumber(value) ? arithmetic::Term{value, TYPE_NUMBER}
                                           : arithmetic::Term{0.0, TYPE_ERR};
        }
    }
}

// The commonest shape, one operator between two operands (+A1+1), found
// and evaluated without the array: the operator, or 0 for any other shape.
unsigned char twoOperandShape(const unsigned char *p, const unsigned char *end,
                              const unsigned char **first, const unsigned char **second) {
    const size_t firstBytes = p < end ? operandBytes(*p) : 0;
    if (firstBytes == 0 || size_t(end - p) < firstBytes + 2) return 0;
    const unsigned char *q = p + firstBytes;
    const size_t secondBytes = operandBytes(*q);
    if (secondBytes == 0 || size_t(end - q) < secondBytes + 2) return 0;
    const unsigned char op = q[secondBytes];
    if (op == OP_NEGATE || !arithmetic::isArithmetic(op) || q[secondBytes + 1] != OP_END) return 0;
    *first = p;
    *second = q;
    return op;
}

// The result of the last operator, as the stack's end gives it.
bool giveResult(const arithmetic::Term &r, ResultType *result) {
    switch (r.kind) {
        case TYPE_NUMBER:
            result->type = TYPE_NUMBER;
            result->value = r.value;
            return true;
        case TYPE_NA:
            result->type = TYPE_NA_RESULT;
            result->value = naDouble();
            return true;
        default:  // ERR; an unusable operand cannot arise from these operands
            result->type = TYPE_ERR_RESULT;
            result->value = errDouble();
            return true;
    }
}

}  // namespace

bool evalSmallArithmetic(CQuire &q, short col, short row, const char *code, ResultType *result) {
    if (!code) return false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(code) + 2;
    const unsigned char *end = p + readU16(reinterpret_cast<const unsigned char *>(code));
    const unsigned char *first, *second;
    if (const unsigned char op = twoOperandShape(p, end, &first, &second)) {
        // The second operand is read first, as on the stack.
        const arithmetic::Term b = valueOf(q, col, row, Slot{second, {}});
        const arithmetic::Term a = valueOf(q, col, row, Slot{first, {}});
        return giveResult(arithmetic::apply(op, a, b), result);
    }
    if (!hasSmallShape(p, end)) return false;
    Slot slots[kMaxDepth];
    int depth = 0;
    for (; *p != OP_END; ++p) {
        const unsigned char op = *p;
        if (isNoOp(op)) continue;
        if (const size_t bytes = operandBytes(op)) {
            slots[depth++] = Slot{p, {}};
            p += bytes - 1;
            continue;
        }
        // The second operand is read first, as on the stack.
        const arithmetic::Term b = valueOf(q, col, row, slots[--depth]);
        const arithmetic::Term a = op == OP_NEGATE ? arithmetic::Term{0.0, TYPE_NUMBER}
                                                   : valueOf(q, col, row, slots[--depth]);
        slots[depth++] = Slot{nullptr, arithmetic::apply(op, a, b)};
    }
    return giveResult(valueOf(q, col, row, slots[0]), result);
}
