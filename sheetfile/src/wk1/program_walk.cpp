/*
 * Steps through formula code opcode by opcode, jumping over operands so that their bytes are not
 * mistaken for opcodes. programShape and writeReferencesLong share one walk: the first keeps only
 * its verdict, the second only the edits its visitor makes. The visitor is called after the
 * operand was found to fit inside the program.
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
    if (op == wk1::OP_STRING) {
        const void *nul = std::memchr(code + at + 1, 0, size_t(length - at - 1));
        if (!nul) return -1;
        // The NUL belongs to the operand, so the string AB takes 3 bytes.
        size = int(static_cast<const unsigned char *>(nul) - (code + at + 1)) + 1;
    } else if (const wk1::FunctionInfo *f = wk1::functionByOpcode(op); f && f->argc == WK1_VARARGS) {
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
        // Without a known operand size the next opcode cannot be found, so the last byte alone
        // decides the verdict.
        if (unknown) return code[length - 1] == wk1::OP_END ? ProgramShape::opaque
                                                            : ProgramShape::truncated;
        if (size < 0) return ProgramShape::truncated;
        visit(code[at], at + 1);
        at += 1 + size;
    }
    return ProgramShape::truncated;
}

void rewriteWord(unsigned char *p, bool column, int base) {
    const uint16_t word = wk1::readU16(p);
    if (!wk1::isRelative(word)) return;
    // Decoding and encoding again changes the form, not the target: with base column 10, 0x80F8
    // names column 2 and is written back as the offset -8.
    const int target = column ? wk1::decodeColumn(word, base) : wk1::decodeRow(word, base);
    wk1::writeU16(p, wk1::encodeRelative(target - base));
}

}  // namespace

ProgramShape programShape(const unsigned char *code, int length) {
    if (!code || length <= 0) return ProgramShape::truncated;
    return walk(code, length, [](unsigned, int) {});
}

void writeReferencesLong(unsigned char *code, int length, int baseCol, int baseRow) {
    if (!code || length <= 0) return;
    walk(code, length, [&](unsigned op, int operand) {
        const int corners = op == wk1::OP_CELL ? 1 : op == wk1::OP_RANGE ? 2 : 0;
        // Each corner is 4 bytes, the column word before the row word.
        for (int i = 0; i < corners; ++i) {
            rewriteWord(code + operand + 4 * i, true, baseCol);
            rewriteWord(code + operand + 4 * i + 2, false, baseRow);
        }
    });
}

}  // namespace sheetfile::wk1conv
