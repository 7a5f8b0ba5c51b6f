// The operators of formula text: spelling, opcode and binding strength.
//
// The compiler parses with these rows and the writer decides its
// parentheses with the same rows, so the two cannot drift apart: a text the
// writer produces always parses back into the tree it printed.
#ifndef SHEETFILE_FORMULA_OPERATORS_H
#define SHEETFILE_FORMULA_OPERATORS_H

#include "wk1/opcodes.h"

namespace sheetfile::formula {

// Binding strength, loosest first. Binary levels associate to the left;
// kNot and kSign are prefix levels; kAtom is everything that needs no
// parentheses anywhere (literals, references, calls, parenthesised text).
enum Level : unsigned char {
    kJoin = 1,     // #AND# #OR# &
    kNot = 2,      // #NOT# (prefix)
    kCompare = 3,  // = <> < > <= >=
    kSum = 4,      // binary + -
    kProduct = 5,  // * /
    kSign = 6,     // prefix - +
    kPower = 7,    // ^
    kAtom = 8,
};

// Operator spellings as the tokenizer recognises them.
enum class Symbol : unsigned char {
    And, Or, Concat, Not, Equal, NotEqual, LessEqual, GreaterEqual, Less, Greater,
    Plus, Minus, Times, Divide, Caret,
};

inline constexpr const char *kSymbolText[] = {
    "#AND#", "#OR#", "&", "#NOT#", "=", "<>", "<=", ">=", "<", ">", "+", "-", "*", "/", "^",
};
inline constexpr int kSymbolCount = sizeof(kSymbolText) / sizeof(kSymbolText[0]);
static_assert(kSymbolCount == int(Symbol::Caret) + 1, "one spelling per symbol");

inline const char *symbolText(Symbol s) { return kSymbolText[int(s)]; }

struct OperatorInfo {
    unsigned char opcode;
    Symbol symbol;
    Level level;
    bool prefix;
};

inline constexpr OperatorInfo kOperators[] = {
    {wk1::OP_AND, Symbol::And, kJoin, false},
    {wk1::OP_OR, Symbol::Or, kJoin, false},
    {wk1::OP_CONCAT, Symbol::Concat, kJoin, false},
    {wk1::OP_NOT, Symbol::Not, kNot, true},
    {wk1::OP_EQUAL, Symbol::Equal, kCompare, false},
    {wk1::OP_NOT_EQUAL, Symbol::NotEqual, kCompare, false},
    {wk1::OP_LESS_EQUAL, Symbol::LessEqual, kCompare, false},
    {wk1::OP_GREATER_EQUAL, Symbol::GreaterEqual, kCompare, false},
    {wk1::OP_LESS, Symbol::Less, kCompare, false},
    {wk1::OP_GREATER, Symbol::Greater, kCompare, false},
    {wk1::OP_ADD, Symbol::Plus, kSum, false},
    {wk1::OP_SUBTRACT, Symbol::Minus, kSum, false},
    {wk1::OP_MULTIPLY, Symbol::Times, kProduct, false},
    {wk1::OP_DIVIDE, Symbol::Divide, kProduct, false},
    {wk1::OP_NEGATE, Symbol::Minus, kSign, true},
    {wk1::OP_PLUS, Symbol::Plus, kSign, true},
    {wk1::OP_POWER, Symbol::Caret, kPower, false},
};

// Row index of each opcode up to the last operator opcode, -1 for the rest:
// the writer asks for every node, so the lookup is direct.
struct OperatorIndex {
    signed char row[wk1::OP_CONCAT + 1];
    constexpr OperatorIndex() : row() {
        for (auto &r : row) r = -1;
        for (int i = 0; i < int(sizeof kOperators / sizeof kOperators[0]); ++i)
            row[kOperators[i].opcode] = static_cast<signed char>(i);
    }
};
inline constexpr OperatorIndex kOperatorIndex{};

// Row index by spelling and level, -1 where the spelling means nothing.
struct SymbolIndex {
    signed char row[kSymbolCount][kAtom + 1];
    constexpr SymbolIndex() : row() {
        for (auto &symbol : row)
            for (auto &r : symbol) r = -1;
        for (int i = 0; i < int(sizeof kOperators / sizeof kOperators[0]); ++i)
            row[int(kOperators[i].symbol)][kOperators[i].level] = static_cast<signed char>(i);
    }
};
inline constexpr SymbolIndex kSymbolIndex{};

// The operator spelled `s` at `level`, or null when that spelling means
// nothing there (so "-" is subtraction at kSum and negation at kSign). The
// parser asks at every level for every operand, so the lookup is direct.
inline const OperatorInfo *operatorAt(Symbol s, Level level) {
    int r = kSymbolIndex.row[int(s)][level];
    return r < 0 ? nullptr : &kOperators[r];
}

inline const OperatorInfo *operatorByOpcode(unsigned opcode) {
    if (opcode > wk1::OP_CONCAT || kOperatorIndex.row[opcode] < 0) return nullptr;
    return &kOperators[kOperatorIndex.row[opcode]];
}

}  // namespace sheetfile::formula

#endif
