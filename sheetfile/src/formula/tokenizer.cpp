#include "formula/tokenizer.h"

namespace sheetfile::formula {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void make(Token &t, TokenKind kind, const char *text, int length) {
    t = Token();
    t.kind = kind;
    t.text = text;
    t.length = length;
}

// Length of `spelling` at `p` in any letter case, or 0.
int matchSpelling(const char *p, const char *spelling) {
    int n = 0;
    while (spelling[n]) {
        if (upperAscii(p[n]) != spelling[n]) return 0;
        ++n;
    }
    return n;
}

// The spellings each character can begin, in table order and ended by -1:
// the operator scan tries only those. Four of one character would not build.
constexpr int kMaxStarts = 3;
struct SymbolStarts {
    signed char of[256][kMaxStarts + 1];
    constexpr SymbolStarts() : of() {
        for (auto &list : of)
            for (auto &s : list) s = -1;
        for (int s = 0; s < kSymbolCount; ++s) {
            signed char *list = of[(unsigned char)kSymbolText[s][0]];
            int n = 0;
            while (list[n] >= 0) ++n;
            list[n] = static_cast<signed char>(s);
        }
    }
};
constexpr SymbolStarts kSymbolStarts{};

}  // namespace

void Tokenizer::next(Token &t) {
    while (isBlank(*p_)) ++p_;
    const char *start = p_;
    char c = *p_;
    if (c == '\0') return make(t, TokenKind::End, start, 0);
    if (c == '.' && p_[1] == '.') return p_ += 2, make(t, TokenKind::Dot, start, 2);
    if (isDigit(c) || (c == '.' && isDigit(p_[1]))) {
        make(t, TokenKind::Number, start, 0);
        t.length = scanNumber(p_, t.number);
        p_ += t.length;
        return;
    }
    if (c == '.') return ++p_, make(t, TokenKind::Dot, start, 1);
    if (c == '$' || isAsciiLetter(c)) return word(t);
    if (c == '@') return function(t);
    if (c == '"') return string(t);
    if (c == '(') return ++p_, make(t, TokenKind::LParen, start, 1);
    if (c == ')') return ++p_, make(t, TokenKind::RParen, start, 1);
    if (c == ',' || c == ';') return ++p_, make(t, TokenKind::Comma, start, 1);
    return symbol(t);
}

// A cell address when the word has that shape, else a name. A "$" belongs
// to addresses only, so a word with one that is no address is an error.
void Tokenizer::word(Token &t) {
    const char *start = p_;
    CellAddress cell;
    int length = scanCellAddress(p_, cell);
    if (length > 0) {
        if (!cell.inSheet) return make(t, TokenKind::Error, start, length);
        p_ += length;
        make(t, TokenKind::Cell, start, length);
        t.cell = cell;
        return;
    }
    if (*p_ == '$') return make(t, TokenKind::Error, start, 1);
    while (isNameChar(*p_)) ++p_;
    make(t, TokenKind::Name, start, int(p_ - start));
}

void Tokenizer::function(Token &t) {
    const char *name = ++p_;
    if (*p_ == '@') {
        ++p_;
        return make(t, TokenKind::Function, name, 1);
    }
    while (isAsciiLetter(*p_) || isDigit(*p_)) ++p_;
    if (p_ == name) return make(t, TokenKind::Error, name - 1, 1);
    make(t, TokenKind::Function, name, int(p_ - name));
}

void Tokenizer::string(Token &t) {
    const char *body = ++p_;
    while (*p_ && *p_ != '"') ++p_;
    int length = int(p_ - body);
    if (*p_ != '"' || length > kMaxStringLength) return make(t, TokenKind::Error, body - 1, 0);
    ++p_;
    make(t, TokenKind::String, body, length);
}

// The longest operator spelling at this point ("<=" before "<").
void Tokenizer::symbol(Token &t) {
    int best = 0;
    Symbol found = Symbol::Plus;
    for (const signed char *s = kSymbolStarts.of[(unsigned char)upperAscii(*p_)]; *s >= 0; ++s) {
        int n = matchSpelling(p_, kSymbolText[*s]);
        if (n > best) best = n, found = Symbol(*s);
    }
    if (best == 0) return make(t, TokenKind::Error, p_, 1);
    make(t, TokenKind::Operator, p_, best);
    t.symbol = found;
    p_ += best;
}

}  // namespace sheetfile::formula
