#include "formula/atom_text.h"

#include <cmath>
#include <cstring>

#include "formula/address_text.h"
#include "formula/name_table.h"
#include "formula/number_text.h"
#include "formula/tokenizer.h"
#include "wk1/functions.h"
#include "wk1/opcodes.h"

namespace sheetfile::formula {

namespace {

void putInteger(int16_t v, TextOut &out) {
    char digits[8];
    int n = 0;
    int magnitude = v < 0 ? -int(v) : int(v);
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (v < 0) out.put('-');
    while (n > 0) out.put(digits[--n]);
}

void putNumber(double v, TextOut &out) {
    char text[kNumberTextMax];
    out.put(text, writeNumber(text, v));
}

// The quote character as a call of the character-code function (its row
// is always in the vocabulary).
void putQuoteCharacter(TextOut &out) {
    out.put('@');
    out.put(wk1::functionByName("CHAR", 4)->name);
    out.put("(34)");
}

// A string the literal syntax can hold goes in quotes. One with a quote
// character or longer than a literal may be (both only from files) becomes
// the join of pieces that can, in parentheses so it stays one operand:
// ("say "&@CHAR(34)&"hi"&@CHAR(34)).
void putString(const char *s, TextOut &out) {
    size_t length = std::strlen(s);
    if (length <= size_t(kMaxStringLength) && !std::memchr(s, '"', length)) {
        out.put('"');
        out.put(s, int(length));
        out.put('"');
        return;
    }
    out.put('(');
    bool first = true;
    while (*s) {
        if (!first) out.put('&');
        first = false;
        if (*s == '"') {
            putQuoteCharacter(out);
            ++s;
            continue;
        }
        size_t piece = std::strcspn(s, "\"");
        if (piece > size_t(kMaxStringLength)) piece = size_t(kMaxStringLength);
        out.put('"');
        out.put(s, int(piece));
        out.put('"');
        s += piece;
    }
    out.put(')');
}

void putReference(const unsigned char *p, const BaseCell &base, TextOut &out) {
    char text[16];
    out.put(text, writeReference(text, wk1::readU16(p), wk1::readU16(p + 2), base.col, base.row));
}

// Only a range whose corners are both absolute can be a name: the name
// compiles to absolute corners, so anything else would change the code.
void putRange(const unsigned char *p, const BaseCell &base, TextOut &out) {
    uint16_t w[4];
    bool absolute = true;
    for (int i = 0; i < 4; ++i) {
        w[i] = wk1::readU16(p + 2 * i);
        absolute = absolute && !wk1::isRelative(w[i]);
    }
    if (absolute) {
        RangeCorners c{int16_t(w[0]), int16_t(w[1]), int16_t(w[2]), int16_t(w[3])};
        if (const NameRecord *name = findNameByCorners(base.context, c)) {
            out.put(nameOf(*name));
            return;
        }
    }
    putReference(p, base, out);
    out.put("..");
    putReference(p + 4, base, out);
}

}  // namespace

bool isLeaf(unsigned char opcode) {
    return wk1::fixedOperandSize(opcode) > 0 || opcode == wk1::OP_STRING ||
           opcode == wk1::OP_NA || opcode == wk1::OP_ERR;
}

bool writtenWithMinus(const ExprTree &tree, const ExprNode &leaf) {
    const unsigned char *p = tree.program + leaf.operand;
    if (leaf.opcode == wk1::OP_INTEGER) return int16_t(wk1::readU16(p)) < 0;
    if (leaf.opcode != wk1::OP_NUMBER) return false;
    double v = wk1::readDouble(p);
    return !std::isnan(v) && std::signbit(v);
}

void putLeaf(const ExprTree &tree, const ExprNode &leaf, const BaseCell &base, TextOut &out) {
    const unsigned char *p = tree.program + leaf.operand;
    switch (leaf.opcode) {
        case wk1::OP_NUMBER: return putNumber(wk1::readDouble(p), out);
        case wk1::OP_INTEGER: return putInteger(int16_t(wk1::readU16(p)), out);
        case wk1::OP_STRING: return putString(reinterpret_cast<const char *>(p), out);
        case wk1::OP_CELL: return putReference(p, base, out);
        case wk1::OP_RANGE: return putRange(p, base, out);
        case wk1::OP_NA: return out.put("@NA");
        case wk1::OP_ERR: return out.put("@ERR");
        default: return;
    }
}

}  // namespace sheetfile::formula
