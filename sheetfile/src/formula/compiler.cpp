#include "formula/compiler.h"

#include <string>

#include "formula/code_writer.h"
#include "formula/name_table.h"
#include "formula/tokenizer.h"
#include "wk1/functions.h"

namespace sheetfile::formula {

namespace {

constexpr int kMaxArguments = 127;  // the count byte is read as signed

bool sameWord(const Token &t, const char *word) {
    int i = 0;
    for (; i < t.length; ++i)
        if (!word[i] || upperAscii(t.text[i]) != word[i]) return false;
    return word[i] == '\0';
}

class Compiler {
public:
    Compiler(int32_t context, int col, int row, const char *text, unsigned char *code, int size)
        : context_(context), baseCol_(col), baseRow_(row), tokens_(text), out_(code, size) {
        advance();
    }

    bool compile() { return level<kJoin>() && tok_.kind == TokenKind::End && out_.finish(); }

private:
    void advance() { tokens_.next(tok_); }
    bool accept(TokenKind kind) {
        if (tok_.kind != kind) return false;
        advance();
        return true;
    }
    const OperatorInfo *operatorHere(Level level) const {
        return tok_.kind == TokenKind::Operator ? operatorAt(tok_.symbol, level) : nullptr;
    }

    bool expression();
    // The levels are template arguments, so that the descent from one level
    // to the next, taken for every operand, compiles to straight-line code.
    template <Level L>
    bool level();
    template <Level L>
    bool binary();
    template <Level Prefix, Level Operand>
    bool prefixed();
    bool power();
    bool primary();
    bool parenthesised();
    bool reference();
    bool rangeName();
    bool corner(const CellAddress &cell);
    bool call();
    bool today();
    bool arguments(int &count, bool &parenthesised);
    bool functionCode(const wk1::FunctionInfo &f, int count);

    int32_t context_;
    int baseCol_, baseRow_;
    Tokenizer tokens_;
    CodeWriter out_;
    Token tok_;
    int depth_ = 0;  // parentheses and argument lists open around the current token
};

// An expression inside parentheses or an argument list.
bool Compiler::expression() {
    if (++depth_ > kMaxNesting) return false;
    bool ok = level<kJoin>();
    --depth_;
    return ok;
}

template <Level L>
bool Compiler::level() {
    if constexpr (L == kNot)
        return prefixed<kNot, kCompare>();
    else if constexpr (L == kSign)
        return prefixed<kSign, kPower>();
    else if constexpr (L == kPower)
        return power();
    else if constexpr (L == kAtom)
        return primary();
    else
        return binary<L>();
}

// One left-associative level: operand (op operand)*, each operator emitted
// after its right operand.
template <Level L>
bool Compiler::binary() {
    constexpr Level next = Level(L + 1);
    if (!level<next>()) return false;
    while (const OperatorInfo *op = operatorHere(L)) {
        advance();
        if (!level<next>() || !out_.byte(op->opcode)) return false;
    }
    return true;
}

// A run of prefix operators, then the operand; the operators apply from the
// innermost out, so they are emitted in reverse order of the text. A loop
// rather than recursion, so that a long run costs no stack.
template <Level Prefix, Level Operand>
bool Compiler::prefixed() {
    if (!operatorHere(Prefix)) return level<Operand>();  // the common case: no prefix at all
    std::string run;
    while (const OperatorInfo *op = operatorHere(Prefix)) {
        run.push_back(char(op->opcode));
        advance();
    }
    if (!level<Operand>()) return false;
    for (auto it = run.rbegin(); it != run.rend(); ++it)
        if (!out_.byte(static_cast<unsigned char>(*it))) return false;
    return true;
}

// Left-associative, so 2^3^2 is (2^3)^2. A sign may follow "^" (2^-3 is
// 2^(-3), as users write it), but it takes only the primary after it:
// 2^-3^2 stays (2^-3)^2.
bool Compiler::power() {
    if (!primary()) return false;
    while (const OperatorInfo *op = operatorHere(kPower)) {
        advance();
        if (!prefixed<kSign, kAtom>() || !out_.byte(op->opcode)) return false;
    }
    return true;
}

bool Compiler::primary() {
    switch (tok_.kind) {
        case TokenKind::Number: {
            NumberLiteral n = tok_.number;
            advance();
            if (n.isInteger) return out_.byte(wk1::OP_INTEGER) && out_.word(uint16_t(n.integer));
            return out_.byte(wk1::OP_NUMBER) && out_.number(n.value);
        }
        case TokenKind::String: {
            const char *text = tok_.text;
            int length = tok_.length;
            advance();
            return out_.byte(wk1::OP_STRING) && out_.text(text, length);
        }
        case TokenKind::Cell: return reference();
        case TokenKind::Name: return rangeName();
        case TokenKind::Function: return call();
        case TokenKind::LParen: return parenthesised();
        default: return false;
    }
}

// The parenthesis opcode lets the writer give the parentheses back.
bool Compiler::parenthesised() {
    advance();
    return expression() && accept(TokenKind::RParen) && out_.byte(wk1::OP_PAREN);
}

// A cell, or a range when "." or ".." and a second cell follow.
bool Compiler::reference() {
    CellAddress first = tok_.cell;
    advance();
    if (!accept(TokenKind::Dot)) return out_.byte(wk1::OP_CELL) && corner(first);
    if (tok_.kind != TokenKind::Cell) return false;
    CellAddress second = tok_.cell;
    advance();
    return out_.byte(wk1::OP_RANGE) && corner(first) && corner(second);
}

bool Compiler::corner(const CellAddress &cell) {
    uint16_t col = cell.absCol ? uint16_t(cell.col) : wk1::encodeRelative(cell.col - baseCol_);
    uint16_t row = cell.absRow ? uint16_t(cell.row) : wk1::encodeRelative(cell.row - baseRow_);
    return out_.word(col) && out_.word(row);
}

// A range name stands for its absolute corners.
bool Compiler::rangeName() {
    const NameRecord *record = findName(context_, tok_.text, size_t(tok_.length));
    if (!record) return false;
    advance();
    RangeCorners c = cornersOf(*record);
    return out_.byte(wk1::OP_RANGE) && out_.word(uint16_t(c.col1)) &&
           out_.word(uint16_t(c.row1)) && out_.word(uint16_t(c.col2)) &&
           out_.word(uint16_t(c.row2));
}

// @NAME, @NAME() or @NAME(a, b, ...). Only functions without arguments may
// leave out the parentheses; a list function with none is written @SUM().
bool Compiler::call() {
    const wk1::FunctionInfo *f = wk1::functionByName(tok_.text, size_t(tok_.length));
    if (!f) return sameWord(tok_, "TODAY") && today();
    advance();
    int count = 0;
    bool parens = false;
    if (!arguments(count, parens)) return false;
    if (f->argc == WK1_VARARGS ? !parens : count != f->argc) return false;
    return functionCode(*f, count);
}

// @TODAY is no opcode of its own: it means the day part of @NOW. It is
// written back as @INT(@NOW), one level deeper, so it counts as that level
// here: otherwise a formula at the limit would write a text that no longer
// compiles.
bool Compiler::today() {
    if (depth_ >= kMaxNesting) return false;
    advance();
    int count = 0;
    bool parens = false;
    if (!arguments(count, parens) || count != 0) return false;
    const wk1::FunctionInfo *now = wk1::functionByName("NOW", 3);
    const wk1::FunctionInfo *whole = wk1::functionByName("INT", 3);
    return now && whole && functionCode(*now, 0) && functionCode(*whole, 1);
}

bool Compiler::arguments(int &count, bool &parens) {
    parens = accept(TokenKind::LParen);
    if (!parens || accept(TokenKind::RParen)) return true;
    do {
        if (!expression() || ++count > kMaxArguments) return false;
    } while (accept(TokenKind::Comma));
    return accept(TokenKind::RParen);
}

bool Compiler::functionCode(const wk1::FunctionInfo &f, int count) {
    if (!out_.byte(f.opcode)) return false;
    return f.argc != WK1_VARARGS || out_.byte(static_cast<unsigned char>(count));
}

}  // namespace

bool compileFormula(int32_t context, int col, int row, const char *text, unsigned char *code,
                    int size) {
    return Compiler(context, col, row, text, code, size).compile();
}

}  // namespace sheetfile::formula
