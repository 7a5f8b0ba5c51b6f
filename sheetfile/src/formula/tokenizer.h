// Splits formula text into tokens, one at a time, for the compiler.
#ifndef SHEETFILE_FORMULA_TOKENIZER_H
#define SHEETFILE_FORMULA_TOKENIZER_H

#include "formula/address_text.h"
#include "formula/number_text.h"
#include "formula/operators.h"

namespace sheetfile::formula {

enum class TokenKind : unsigned char {
    End,       // the terminator
    Number,
    String,    // text: the characters between the quotes
    Cell,      // a reference inside the sheet
    Name,      // text: a word that is no cell address, maybe a range name
    Function,  // text: the name after "@" ("@" itself for @@)
    Operator,
    LParen,
    RParen,
    Comma,     // "," or ";" between arguments
    Dot,       // "." or "..", between the corners of a range
    Error,     // nothing of the language starts here
};

struct Token {
    TokenKind kind = TokenKind::End;
    const char *text = nullptr;
    int length = 0;
    NumberLiteral number;
    CellAddress cell;
    Symbol symbol = Symbol::Plus;
};

constexpr int kMaxStringLength = 255;

// Tokens are written into the caller's token in place: a token built here
// and copied out whole was read back before its last narrow writes had
// settled, which stalled the processor on every token.
class Tokenizer {
public:
    explicit Tokenizer(const char *text) : p_(text) {}
    void next(Token &t);

private:
    void word(Token &t);
    void function(Token &t);
    void string(Token &t);
    void symbol(Token &t);
    const char *p_;
};

}  // namespace sheetfile::formula

#endif
