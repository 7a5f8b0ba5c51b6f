// The arithmetic operators' rules on their operands, shared by the stack
// operator and by the evaluator's path for arithmetic-only programs
// (small_programs.h), so that both give the same result by construction.
#ifndef QUIRE_EVAL_ARITHMETIC_H
#define QUIRE_EVAL_ARITHMETIC_H

#include <cmath>

#include "CQuire.h"
#include "engine/cell_lookup.h"
#include "engine/cell_value.h"
#include "special_values.h"
#include "wk1/opcodes.h"

namespace arithmetic {

// One arithmetic operand: its number, or why it has none (NA, ERR,
// unusable).
struct Term {
    double value;
    unsigned char kind;
};

// A cell as an operand: blank and label cells count as 0. It is read as
// ssGetCellValue reads it, inline: every cell operand comes through here.
inline Term cellTerm(CQuire &q, short col, short row) {
    double value;
    char *text;
    static char empty[1] = {0};
    unsigned char code = cellValueOf(cachedCell(q, col, row), &value, &text, empty);
    if (code == TYPE_ERR || code == TYPE_NA) return {0.0, code};
    if (code == TYPE_TEXT) return {0.0, TYPE_NUMBER};  // a label counts as 0
    return {value, TYPE_NUMBER};
}

inline bool isArithmetic(unsigned char op) { return op >= wk1::OP_NEGATE && op <= wk1::OP_POWER; }

inline double compute(unsigned char op, double a, double b) {
    switch (op) {
        case wk1::OP_NEGATE: return -b;
        case wk1::OP_ADD: return a + b;
        case wk1::OP_SUBTRACT: return a - b;
        case wk1::OP_MULTIPLY: return a * b;
        case wk1::OP_DIVIDE: return a / b;
        default: return std::pow(a, b);
    }
}

// What `a op b` gives: TYPE_NUMBER (the number is compute's), TYPE_NA,
// TYPE_ERR, or TYPE_UNUSABLE when an operand has no value at all.
inline unsigned char verdict(unsigned char op, const Term &a, const Term &b) {
    // Each rule overrides the one before.
    unsigned char v = TYPE_NUMBER;
    if (a.kind == TYPE_NA || b.kind == TYPE_NA) v = TYPE_NA;
    if (a.kind == TYPE_ERR || b.kind == TYPE_ERR) v = TYPE_ERR;
    // Only a number is a zero divisor: 1 / NA stays NA.
    if (op == wk1::OP_DIVIDE && b.kind == TYPE_NUMBER && b.value == 0.0) v = TYPE_ERR;
    if (a.kind == TYPE_UNUSABLE || b.kind == TYPE_UNUSABLE) return TYPE_UNUSABLE;
    return v;
}

// The result of `a op b` as a term: its number, or NA, ERR or unusable. A
// result that is no ordinary number (an overflow, a NaN) is ERR.
inline Term apply(unsigned char op, const Term &a, const Term &b) {
    const unsigned char v = verdict(op, a, b);
    if (v != TYPE_NUMBER) return {0.0, v};
    const double r = compute(op, a.value, b.value);
    if (!isOrdinaryNumber(r)) return {0.0, TYPE_ERR};
    return {r, TYPE_NUMBER};
}

}  // namespace arithmetic

#endif
