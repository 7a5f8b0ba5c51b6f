// The evaluation stack, shared by the evaluator, the operators and the
// function dispatcher.
//
// One 1024-byte buffer per evaluation. Entries grow downward: the top index
// is the first byte of the top entry, 1023 when the stack is empty, and byte
// 1023 itself never belongs to an entry. An entry is a type byte followed by
// its payload, unaligned:
//
//   type  entry    payload                                      bytes
//   0     number   double                                       9
//   1     cell     column, row (16-bit, absolute)               5
//   2     range    column, row of each corner (4 x 16-bit)      9
//   5     integer  signed 16-bit                                3
//   6     string   text, NUL                                    length + 2
//   253   NA       -                                            1
//   254   ERR      -                                            1
//
// A push that would bring the top index to 8 or below is refused and
// reported; nothing is written then. Readers never look at a byte outside
// [top, 1022], whatever the bytes say: a stack can be shaped by bytecode
// from a file, and the entry sizes here are the only trusted lengths.
#ifndef QUIRE_EVAL_STACK_H
#define QUIRE_EVAL_STACK_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CQuire.h"
#include "wk1/opcodes.h"

namespace evalstack {

constexpr int kSize = 1024;
constexpr short kEmptyTop = 1023;
constexpr short kFloor = 8;     // the top index must stay above this
constexpr int kMaxText = 255;   // longest text of an entry, operand or result
constexpr int kTextBuffer = kMaxText + 1;

enum EntryType : unsigned char {
    ENTRY_NUMBER = 0,
    ENTRY_CELL = 1,
    ENTRY_RANGE = 2,
    ENTRY_INTEGER = 5,
    ENTRY_STRING = 6,
    ENTRY_NA = 253,
    ENTRY_ERR = 254,
};

inline bool isEntryType(unsigned char type) {
    return type == ENTRY_NUMBER || type == ENTRY_CELL || type == ENTRY_RANGE ||
           type == ENTRY_INTEGER || type == ENTRY_STRING || type == ENTRY_NA || type == ENTRY_ERR;
}

inline bool insideStack(int pos) { return pos >= 0 && pos < kEmptyTop; }

// Bytes of the whole entry at `pos`, or 0 when no whole entry lies there:
// `pos` outside the stack, an unknown type byte, or a payload (a string
// without its NUL) that would reach byte 1023.
inline int entrySize(const unsigned char *stack, int pos) {
    if (!insideStack(pos)) return 0;
    const int room = kEmptyTop - pos;
    int size;
    switch (stack[pos]) {
        case ENTRY_NUMBER:
        case ENTRY_RANGE: size = 9; break;
        case ENTRY_CELL: size = 5; break;
        case ENTRY_INTEGER: size = 3; break;
        case ENTRY_NA:
        case ENTRY_ERR: size = 1; break;
        case ENTRY_STRING: {
            const void *nul = std::memchr(stack + pos + 1, 0, size_t(room - 1));
            return nul ? int(static_cast<const unsigned char *>(nul) - (stack + pos)) + 1 : 0;
        }
        default: return 0;
    }
    return size <= room ? size : 0;
}

// True when `count` whole entries lie from `pos` toward the bottom.
inline bool holdsEntries(const unsigned char *stack, int pos, int count) {
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        int size = entrySize(stack, pos);
        if (size == 0) return false;
        pos += size;
    }
    return true;
}

// The position past `count` entries from `pos`; the bottom (1023) when the
// entries run out or one of them is not whole.
inline short skipEntries(const unsigned char *stack, short pos, int count) {
    for (int i = 0; i < count; ++i) {
        int size = entrySize(stack, pos);
        if (size == 0) return kEmptyTop;
        pos = short(pos + size);
    }
    return pos;
}

inline int16_t readI16(const unsigned char *p) { return int16_t(wk1::readU16(p)); }

// Reports the refused push. Out of line: it is the cold path of every push.
QUIRE_API void reportOverflow(CQuire &q);

// Claims `size` bytes on top of the stack and returns where the entry goes,
// or null after reporting the overflow.
inline unsigned char *claim(CQuire &q, unsigned char *stack, short *top, int size) {
    int newTop = *top - size;
    if (newTop <= kFloor || *top > kEmptyTop) {
        reportOverflow(q);
        return nullptr;
    }
    *top = short(newTop);
    return stack + newTop;
}

// The pushes: false (nothing written) when the entry does not fit.
inline bool pushNumber(CQuire &q, unsigned char *stack, short *top, double value) {
    unsigned char *e = claim(q, stack, top, 9);
    if (!e) return false;
    e[0] = ENTRY_NUMBER;
    wk1::writeDouble(e + 1, value);
    return true;
}

inline bool pushInteger(CQuire &q, unsigned char *stack, short *top, int16_t value) {
    unsigned char *e = claim(q, stack, top, 3);
    if (!e) return false;
    e[0] = ENTRY_INTEGER;
    wk1::writeU16(e + 1, uint16_t(value));
    return true;
}

inline bool pushCell(CQuire &q, unsigned char *stack, short *top, short col, short row) {
    unsigned char *e = claim(q, stack, top, 5);
    if (!e) return false;
    e[0] = ENTRY_CELL;
    wk1::writeU16(e + 1, uint16_t(col));
    wk1::writeU16(e + 3, uint16_t(row));
    return true;
}

inline bool pushRange(CQuire &q, unsigned char *stack, short *top, short col1, short row1,
                      short col2, short row2) {
    unsigned char *e = claim(q, stack, top, 9);
    if (!e) return false;
    e[0] = ENTRY_RANGE;
    wk1::writeU16(e + 1, uint16_t(col1));
    wk1::writeU16(e + 3, uint16_t(row1));
    wk1::writeU16(e + 5, uint16_t(col2));
    wk1::writeU16(e + 7, uint16_t(row2));
    return true;
}

// Texts are cut at kMaxText characters: every buffer a string entry is
// later copied into holds 256 bytes.
inline bool pushString(CQuire &q, unsigned char *stack, short *top, const char *text,
                       size_t length) {
    if (length > size_t(kMaxText)) length = kMaxText;
    unsigned char *e = claim(q, stack, top, int(length) + 2);
    if (!e) return false;
    e[0] = ENTRY_STRING;
    std::memcpy(e + 1, text, length);
    e[1 + length] = '\0';
    return true;
}

// NA or ERR.
inline bool pushMarker(CQuire &q, unsigned char *stack, short *top, unsigned char type) {
    unsigned char *e = claim(q, stack, top, 1);
    if (!e) return false;
    e[0] = type;
    return true;
}

// Pushes a handler's result as one entry, after translating 32 to 6 and 128
// to 0. Returns 0 when an entry was pushed, 7 for an unusable result or a
// refused push, and 0 with a report for a type outside the handler contract
// (nothing pushed).
QUIRE_API short pushResult(CQuire &q, unsigned char *stack, short *top, const ResultType &result);

}  // namespace evalstack

#endif
