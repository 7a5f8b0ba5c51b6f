// The operators of the formula language. The three families read their
// operands differently on purpose, and the differences are part of the
// language: arithmetic counts blank and label cells as 0 and makes a string
// ERR; comparison compares texts with texts and numbers with numbers and
// gives 0 for any mixture; concatenation joins texts only.
//
// In every family a missing operand (a program that asks for more than the
// stack holds) makes the evaluation fail: such a program is malformed.
#include <cmath>
#include <cstring>

#include "CQuire.h"
#include "arithmetic.h"
#include "engine/alloc.h"
#include "engine/labels.h"
#include "stack.h"
#include "utf8_text.h"

using namespace evalstack;
using namespace wk1;

namespace {

// ---- arithmetic ----------------------------------------------------------

using arithmetic::cellTerm;
using arithmetic::Term;

// Reads one operand in place and moves *pos past it.
Term arithTerm(CQuire &q, const unsigned char *stack, short *pos) {
    const int size = entrySize(stack, *pos);
    if (size == 0) return {0.0, TYPE_UNUSABLE};
    const unsigned char *e = stack + *pos;
    *pos = short(*pos + size);
    switch (e[0]) {
        case ENTRY_NUMBER: return {readDouble(e + 1), TYPE_NUMBER};
        case ENTRY_INTEGER: return {double(readI16(e + 1)), TYPE_NUMBER};
        case ENTRY_CELL: return cellTerm(q, readI16(e + 1), readI16(e + 3));
        case ENTRY_RANGE: {
            short c1 = readI16(e + 1), r1 = readI16(e + 3);
            if (c1 != readI16(e + 5) || r1 != readI16(e + 7)) return {0.0, TYPE_UNUSABLE};
            return cellTerm(q, c1, r1);
        }
        case ENTRY_NA: return {0.0, TYPE_NA};
        default: return {0.0, TYPE_ERR};  // ERR, or a string
    }
}

// ---- comparison and logic ------------------------------------------------

constexpr unsigned char kMissing = 1;  // no operand at all: a malformed program

// One operand of a comparison: kind is the type code of the value (number,
// blank, text, NA, ERR), unusable for a range of several cells, or kMissing.
struct Side {
    unsigned char kind;
    double value;
    const char *text;
};

// The 256-byte copies of string operands, given back on every path.
class WorkBuffers {
public:
    ~WorkBuffers() {
        for (int i = 0; i < count_; ++i) quirePoolGive(held_[i], kTextBuffer);
    }
    char *take() {
        char *buffer = static_cast<char *>(quirePoolTake(kTextBuffer));
        if (buffer) held_[count_++] = buffer;
        return buffer;
    }
private:
    char *held_[2] = {};
    int count_ = 0;
};

Side cellSide(CQuire &q, short col, short row) {
    Side s{0, 0.0, nullptr};
    char *text;
    s.kind = q.ssGetCellValue(col, row, &s.value, &text);
    s.text = text;
    return s;
}

// Reads one operand and moves *pos past it. False when a string's work
// buffer cannot be had.
bool logicSide(CQuire &q, const unsigned char *stack, short *pos, WorkBuffers &buffers,
               Side *s) {
    *s = Side{TYPE_NUMBER, 0.0, nullptr};
    const int size = entrySize(stack, *pos);
    if (size == 0) {
        // An unknown type byte counts as ERR; no entry at all fails.
        bool unknownType = insideStack(*pos) && !isEntryType(stack[*pos]);
        s->kind = unknownType ? (unsigned char)TYPE_ERR : kMissing;
        if (unknownType) ++*pos;
        return true;
    }
    const unsigned char *e = stack + *pos;
    *pos = short(*pos + size);
    switch (e[0]) {
        case ENTRY_NUMBER: s->value = readDouble(e + 1); return true;
        case ENTRY_INTEGER: s->value = readI16(e + 1); return true;
        case ENTRY_CELL: *s = cellSide(q, readI16(e + 1), readI16(e + 3)); return true;
        case ENTRY_RANGE: {
            short c1 = readI16(e + 1), r1 = readI16(e + 3);
            if (c1 == readI16(e + 5) && r1 == readI16(e + 7))
                *s = cellSide(q, c1, r1);
            else
                s->kind = TYPE_UNUSABLE;
            return true;
        }
        case ENTRY_STRING: {
            char *copy = buffers.take();
            if (!copy) return false;
            copyBounded(copy, reinterpret_cast<const char *>(e + 1), kTextBuffer);
            s->kind = TYPE_TEXT;
            s->text = copy;
            return true;
        }
        case ENTRY_NA: s->kind = TYPE_NA; return true;
        default: s->kind = TYPE_ERR; return true;
    }
}

bool isLogical(unsigned char op) { return op >= OP_EQUAL && op <= OP_NOT; }

// Any number but zero is true, as for @IF: 0.5 and 65536 included. A NaN,
// which no finished result holds, is false.
bool truthOf(double x) { return x != 0 && !std::isnan(x); }

bool compareNumbers(unsigned char op, double a, double b) {
    switch (op) {
        case OP_EQUAL: return a == b;
        case OP_NOT_EQUAL: return a != b;
        case OP_LESS_EQUAL: return a <= b;
        case OP_GREATER_EQUAL: return a >= b;
        case OP_LESS: return a < b;
        case OP_GREATER: return a > b;
        case OP_AND: return truthOf(a) && truthOf(b);
        case OP_OR: return truthOf(a) || truthOf(b);
        default: return !truthOf(b);  // OP_NOT
    }
}

// Byte-wise on unsigned characters, as far as a text buffer reaches.
bool compareTexts(unsigned char op, const char *a, const char *b) {
    int order = std::strncmp(a, b, kMaxText);
    switch (op) {
        case OP_EQUAL: return order == 0;
        case OP_NOT_EQUAL: return order != 0;
        case OP_LESS_EQUAL: return order <= 0;
        case OP_GREATER_EQUAL: return order >= 0;
        case OP_LESS: return order < 0;
        case OP_GREATER: return order > 0;
        default: return false;  // AND and OR of texts
    }
}

// Two numbers compare as numbers, two texts as texts; any mixture, and
// anything with a blank, gives 0.
bool judge(unsigned char op, const Side &a, const Side &b) {
    if (a.kind == TYPE_NUMBER && b.kind == TYPE_NUMBER) return compareNumbers(op, a.value, b.value);
    if (a.kind == TYPE_TEXT && b.kind == TYPE_TEXT) return compareTexts(op, a.text, b.text);
    return false;
}

}  // namespace

short CQuire::ssFileArith(unsigned char *stack, short *top, unsigned char opcode) {
    if (!arithmetic::isArithmetic(opcode)) return TYPE_UNUSABLE;
    short pos = *top;
    const Term b = arithTerm(*this, stack, &pos);
    const Term a = opcode == OP_NEGATE ? Term{0.0, TYPE_NUMBER} : arithTerm(*this, stack, &pos);
    const Term r = arithmetic::apply(opcode, a, b);
    if (r.kind == TYPE_UNUSABLE) return TYPE_UNUSABLE;
    *top = pos;
    bool pushed = r.kind == TYPE_NUMBER ? pushNumber(*this, stack, top, r.value)
                                        : pushMarker(*this, stack, top, r.kind);
    return pushed ? 0 : TYPE_UNUSABLE;
}

short CQuire::ssFileLogical(unsigned char *stack, short *top, unsigned char opcode) {
    if (!isLogical(opcode)) return TYPE_UNUSABLE;
    WorkBuffers buffers;
    short pos = *top;
    Side b, a{TYPE_NUMBER, 0.0, nullptr};
    if (!logicSide(*this, stack, &pos, buffers, &b) ||
        (opcode != OP_NOT && !logicSide(*this, stack, &pos, buffers, &a))) {
        sslib_mem_err("ssFileLogical");
        return -1;
    }
    if (a.kind == kMissing || b.kind == kMissing) return TYPE_UNUSABLE;
    // Here ERR and NA outrank an unusable range, and ERR outranks NA.
    unsigned char verdict = 0;
    if (a.kind == TYPE_NA || b.kind == TYPE_NA) verdict = TYPE_NA;
    if (a.kind == TYPE_ERR || b.kind == TYPE_ERR) verdict = TYPE_ERR;
    if (!verdict && (a.kind == TYPE_UNUSABLE || b.kind == TYPE_UNUSABLE)) return TYPE_UNUSABLE;
    *top = pos;
    bool pushed = verdict ? pushMarker(*this, stack, top, verdict)
                          : pushInteger(*this, stack, top, judge(opcode, a, b) ? 1 : 0);
    return pushed ? 0 : TYPE_UNUSABLE;
}

short CQuire::ssFileStrCat(unsigned char *stack, short *top, char) {
    short pos = *top;
    OperandType b, a;
    ssGetArgValue(&b, stack, &pos, 0);
    ssGetArgValue(&a, stack, &pos, 0);
    if (a.type == TYPE_UNUSABLE || b.type == TYPE_UNUSABLE) return TYPE_UNUSABLE;
    if (a.type != TYPE_TEXT || b.type != TYPE_TEXT) {
        // Any range, even of one cell, is refused; every other non-text is ERR.
        if (a.type == TYPE_RANGE || b.type == TYPE_RANGE) return TYPE_UNUSABLE;
        *top = pos;
        return pushMarker(*this, stack, top, ENTRY_ERR) ? 0 : TYPE_UNUSABLE;
    }
    char joined[kTextBuffer];
    size_t length = std::strlen(a.text);
    std::memcpy(joined, a.text, length);
    // Cut between characters when the join outgrows the buffer.
    const size_t tail = utf8::fit(b.text, std::strlen(b.text), size_t(kMaxText) - length);
    std::memcpy(joined + length, b.text, tail);
    *top = pos;
    return pushString(*this, stack, top, joined, length + tail) ? 0 : TYPE_UNUSABLE;
}
