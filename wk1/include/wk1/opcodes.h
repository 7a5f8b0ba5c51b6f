// WK1 formula bytecode: layout, opcodes and reference encoding.
//
// A formula is a byte string, little-endian throughout:
//   bytes 0-1   length of the program that follows (16-bit)
//   bytes 2...  opcodes with inline operands, ending with END (0x03)
//
// The program is postfix: operands are pushed in formula order, operators and
// functions take theirs off the top of the stack.
#ifndef WK1_OPCODES_H
#define WK1_OPCODES_H

#include <cstdint>
#include <cstring>

#include "wk1/functions.h"

namespace wk1 {

enum Opcode : unsigned char {
    OP_NUMBER = 0x00,    // 8-byte IEEE double follows; push a number
    OP_CELL = 0x01,      // column, row (16-bit each, encoded below); push a cell
    OP_RANGE = 0x02,     // first corner, second corner (4 x 16-bit); push a range
    OP_END = 0x03,       // stop; the top entry is the result
    OP_PAREN = 0x04,     // no effect; marks parentheses for the writer
    OP_INTEGER = 0x05,   // signed 16-bit integer follows; push it
    OP_STRING = 0x06,    // NUL-terminated text follows; push it
    OP_NEGATE = 0x08,    // unary minus
    OP_ADD = 0x09,
    OP_SUBTRACT = 0x0A,
    OP_MULTIPLY = 0x0B,
    OP_DIVIDE = 0x0C,
    OP_POWER = 0x0D,
    OP_EQUAL = 0x0E,
    OP_NOT_EQUAL = 0x0F,
    OP_LESS_EQUAL = 0x10,
    OP_GREATER_EQUAL = 0x11,
    OP_LESS = 0x12,
    OP_GREATER = 0x13,
    OP_AND = 0x14,
    OP_OR = 0x15,
    OP_NOT = 0x16,
    OP_PLUS = 0x17,      // unary plus; no effect
    OP_CONCAT = 0x18,    // string join (&)
    // 0x1F-0x79: @functions, see functions.h; a count byte follows the
    // variable-count ones.
    OP_NA = 0xFD,        // push NA
    OP_ERR = 0xFE,       // push ERR
};

// Bytes of inline operand after an opcode with a fixed operand; 0 for the
// opcodes without one. OP_STRING and variable-count functions are handled by
// their readers.
inline int fixedOperandSize(unsigned op) {
    switch (op) {
        case OP_NUMBER: return 8;
        case OP_CELL: return 4;
        case OP_RANGE: return 8;
        case OP_INTEGER: return 2;
        default: return 0;
    }
}

// True for every opcode that a program may hold (everything but 0x07,
// 0x19-0x1E, 0x7A-0xFC and 0xFF).
inline bool isKnownOpcode(unsigned op) {
    return op <= OP_STRING || (op >= OP_NEGATE && op <= OP_CONCAT) || isFunctionOpcode(op) ||
           op == OP_NA || op == OP_ERR;
}

// Cell-reference words. Bit 15 set: relative to the formula's own cell, the
// offset in the low bits taken modulo 256 columns and 8192 rows (so both the
// 14-bit two's-complement form 0xBFFF and the short form 0x80FF / 0x9FFF mean
// "one back"). Bit 15 clear: the absolute coordinate.
constexpr uint16_t kRelativeBit = 0x8000;
constexpr int kColumns = 256;
constexpr int kRows = 8192;

inline bool isRelative(uint16_t word) { return (word & kRelativeBit) != 0; }

inline int decodeColumn(uint16_t word, int baseCol) {
    return isRelative(word) ? ((baseCol + (word & 0xFF)) & 0xFF) : int16_t(word);
}

inline int decodeRow(uint16_t word, int baseRow) {
    return isRelative(word) ? ((baseRow + (word & 0x1FFF)) & 0x1FFF) : int16_t(word);
}

// A relative word for an offset from the base cell: bit 15, then the offset
// as a 14-bit two's-complement number.
inline uint16_t encodeRelative(int offset) {
    return uint16_t(kRelativeBit | (unsigned(offset) & 0x3FFF));
}

// Signed offset held by a relative word of the 14-bit form.
inline int relativeOffset14(uint16_t word) {
    int v = word & 0x3FFF;
    return (v & 0x2000) ? v - 0x4000 : v;
}

inline uint16_t readU16(const unsigned char *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void writeU16(unsigned char *p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline double readDouble(const unsigned char *p) {
    double d;
    std::memcpy(&d, p, 8);  // the file and every supported host are little-endian
    return d;
}
inline void writeDouble(unsigned char *p, double d) { std::memcpy(p, &d, 8); }

}  // namespace wk1

#endif
