/*
 * Steps through a formula program opcode by opcode, handing each opcode and the place of its
 * operand to a visitor. One walk serves three callers: checking the shape needs no visitor,
 * rewriting references changes words in place, and converting texts builds a new program because
 * lengths may change. An operand is measured before it is visited, so visitors see only operands
 * that lie inside the program. What was visited before the walk stops stays done.
 */
#include "wk1/program_walk.h"

#include <cstring>

#include "wk1/opcodes.h"

namespace sheetfile::wk1conv {
namespace {

// Bytes of operand after the opcode at `at`, or -1 when they run past the
// program or the opcode is unknown (then *unknown is set).
int operandSize(const unsigned char *code, int length, int at, bool *unknown) {
    const unsigned op = code[at];
    *unknown = false;
    if (!wk1::isKnownOpcode(op)) {
        *unknown = true;
        return -1;
    }
    int size = wk1::fixedOperandSize(op);
    // A text constant is as long as its characters plus the NUL: "ab" takes 3 bytes. The search is
    // bounded by the program, so a missing NUL gives -1.
    if (op == wk1::OP_STRING) {
        const void *nul = std::memchr(code + at + 1, 0, size_t(length - at - 1));
        if (!nul) return -1;
        size = int(static_cast<const unsigned char *>(nul) - (code + at + 1)) + 1;
    } else if (const wk1::FunctionInfo *f = wk1::functionByOpcode(op); f && f->argc == WK1_VARARGS) {
        // A function with a variable number of arguments carries one byte of operand.
        size = 1;
    }
    return at + 1 + size <= length ? size : -1;
}

template <class Visit>
ProgramShape walk(const unsigned char *code, int length, Visit visit) {
    int at = 0;
    while (at < length) {
        if (code[at] == wk1::OP_END) return ProgramShape::whole;
        bool unknown = false;
        const int size = operandSize(code, length, at, &unknown);
        // The length of an unknown opcode's operand cannot be told, so the walk cannot go on; the
        // last byte alone decides between opaque and truncated.
        if (unknown) return code[length - 1] == wk1::OP_END ? ProgramShape::opaque
                                                            : ProgramShape::truncated;
        if (size < 0) return ProgramShape::truncated;
        visit(code[at], at + 1, size);
        at += 1 + size;
    }
    return ProgramShape::truncated;
}

// Readers that take a column from the low 8 bits of its word and readers
// that take the 14-bit offset agree on this form; the engine reads it
// modulo 256.
uint16_t shortColumnWord(int offset) {
    // An offset of -1 becomes 0x80FF and an offset of 3 becomes 0x8003.
    return uint16_t(wk1::kRelativeBit | (unsigned(offset) & 0xFF));
}

void rewriteWord(unsigned char *p, bool column, int base, ReferenceForm form) {
    const uint16_t word = wk1::readU16(p);
    if (!wk1::isRelative(word)) return;
    // Decoding to the cell first brings both relative forms to one coordinate. With base column 5
    // and offset -1 the target is 4, written as 4 in absolute form or as 0x80FF in relative form.
    const int target = column ? wk1::decodeColumn(word, base) : wk1::decodeRow(word, base);
    if (form == ReferenceForm::absolute) wk1::writeU16(p, uint16_t(target));
    else if (column) wk1::writeU16(p, shortColumnWord(target - base));
    else wk1::writeU16(p, wk1::encodeRelative(target - base));
}

}  // namespace

ProgramShape programShape(const unsigned char *code, int length) {
    if (!code || length <= 0) return ProgramShape::truncated;
    return walk(code, length, [](unsigned, int, int) {});
}

void writeReferences(unsigned char *code, int length, int baseCol, int baseRow,
                     ReferenceForm form) {
    if (!code || length <= 0) return;
    walk(code, length, [&](unsigned op, int operand, int) {
        // Each corner is a column word followed by a row word, 4 bytes in all; a range has two.
        // Words are overwritten at the same size, so the program keeps its length.
        const int corners = op == wk1::OP_CELL ? 1 : op == wk1::OP_RANGE ? 2 : 0;
        for (int i = 0; i < corners; ++i) {
            rewriteWord(code + operand + 4 * i, true, baseCol, form);
            rewriteWord(code + operand + 4 * i + 2, false, baseRow, form);
        }
    });
}

bool convertTexts(const unsigned char *code, int length,
                  const std::function<std::string(const std::string &)> &convert,
                  std::vector<unsigned char> &out) {
    // A quick way out for most programs. A hit may be an operand byte that happens to equal the
    // opcode, so the walk still decides.
    if (!code || length <= 0 || !std::memchr(code, wk1::OP_STRING, size_t(length))) return false;
    bool texts = false;
    // Source position up to which `out` is complete. Each text first brings over everything from
    // there through its own opcode, then adds the converted characters and a new NUL.
    int copied = 0;
    walk(code, length, [&](unsigned op, int operand, int size) {
        if (op != wk1::OP_STRING) return;
        if (!texts) out.clear();
        texts = true;
        out.insert(out.end(), code + copied, code + operand);
        const std::string text =
            convert(std::string(reinterpret_cast<const char *>(code + operand), size_t(size - 1)));
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
        copied = operand + size;
    });
    if (texts) out.insert(out.end(), code + copied, code + length);
    return texts;
}

}  // namespace sheetfile::wk1conv
