// Helpers of the evaluator tests: hand-written programs in a compact postfix
// notation, a fixture sheet, and the outcome of one evaluation.
//
// Notation, tokens separated by spaces:
//   5  -8            integer (opcode 0x05)
//   2.5  1e308  5.0  number (0x00): any token with '.' or 'e'
//   "text"           string (0x06); may hold spaces
//   C1  AB10         absolute cell reference
//   A1..B3           range (corners kept in the order written)
//   na  err          the NA and ERR push opcodes
//   + - * / ^ neg    arithmetic;  = <> <= >= < > and or not   comparison, logic
//   &                concatenation;  paren  plus              no-effect opcodes
//   @SQRT            function with its fixed count
//   @SUM/3           variable-count function with the count byte 3
#ifndef QUIRE_TESTS_EVAL_POSTFIX_H
#define QUIRE_TESTS_EVAL_POSTFIX_H

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "eval/special_values.h"
#include "eval/stack.h"
#include "quire_test.h"
#include "wk1/functions.h"

namespace postfix {

inline bool parseCell(const std::string &t, int *col, int *row) {
    size_t i = 0;
    int c = 0;
    while (i < t.size() && std::isupper(static_cast<unsigned char>(t[i]))) c = c * 26 + (t[i++] - 'A' + 1);
    if (i == 0 || i == t.size() || i > 2) return false;
    for (size_t j = i; j < t.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(t[j]))) return false;
    *col = c - 1;
    *row = std::atoi(t.c_str() + i) - 1;
    return true;
}

inline void token(Bytecode &b, const std::string &t) {
    static const std::map<std::string, unsigned char> ops = {
        {"neg", 0x08}, {"+", 0x09}, {"-", 0x0A}, {"*", 0x0B}, {"/", 0x0C}, {"^", 0x0D},
        {"=", 0x0E}, {"<>", 0x0F}, {"<=", 0x10}, {">=", 0x11}, {"<", 0x12}, {">", 0x13},
        {"and", 0x14}, {"or", 0x15}, {"not", 0x16}, {"plus", 0x17}, {"&", 0x18},
        {"paren", 0x04}, {"na", 0xFD}, {"err", 0xFE}};
    auto op = ops.find(t);
    if (op != ops.end()) {
        b.op(op->second);
        return;
    }
    if (t[0] == '@') {
        size_t slash = t.find('/');
        std::string name = t.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        const wk1::FunctionInfo *f = wk1::functionByName(name.data(), name.size());
        if (!f) throw std::runtime_error("unknown function " + t);
        if (slash == std::string::npos)
            b.fn(f->opcode);
        else
            b.fn(f->opcode, int8_t(std::atoi(t.c_str() + slash + 1)));
        return;
    }
    size_t dots = t.find("..");
    int c1, r1, c2, r2;
    if (dots != std::string::npos && parseCell(t.substr(0, dots), &c1, &r1) &&
        parseCell(t.substr(dots + 2), &c2, &r2)) {
        b.range(c1, r1, c2, r2);
        return;
    }
    if (parseCell(t, &c1, &r1)) {
        b.cell(c1, r1);
        return;
    }
    if (t.find_first_of(".e") != std::string::npos)
        b.number(std::strtod(t.c_str(), nullptr));
    else
        b.integer(int16_t(std::atoi(t.c_str())));
}

// The program body of a postfix text, without end opcode and length.
inline Bytecode assemble(const std::string &text) {
    Bytecode b;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            b.string(text.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        token(b, text.substr(i, end - i));
        i = end;
    }
    return b;
}

inline std::string program(const std::string &text) { return assemble(text).code(); }

}  // namespace postfix

// What one evaluation gave back. The result's text buffer starts as
// "untouched" and its type as 0xEE, so that what was not written shows.
struct Outcome {
    short ret;
    unsigned char type;
    double value;
    std::string text;
};

inline Outcome evaluateCode(CQuire &q, const std::string &code, short col = 0, short row = 0) {
    char text[256] = "untouched";
    ResultType result{0xEE, -99.0, text};
    short ret = q.ssEvalForm(col, row, code.data(), &result);
    return {ret, result.type, result.value, text};
}

inline Outcome evaluate(CQuire &q, const std::string &postfixText) {
    return evaluateCode(q, postfix::program(postfixText));
}

// An expected outcome. Numbers compare with a relative tolerance; a NaN
// expects a NaN.
struct Expect {
    short ret;
    unsigned char type;
    double value;
    const char *text;
};

inline Expect num(double v) { return {0, 128, v, nullptr}; }
inline Expect text(const char *t) { return {0, 32, 0, t}; }
inline Expect errResult() { return {0, 1, 0, nullptr}; }
inline Expect naResult() { return {0, 2, 0, nullptr}; }
inline Expect blank() { return {0, 0, 0, nullptr}; }
inline Expect fails() { return {1, 128, 0, nullptr}; }

inline void expectOutcome(const Outcome &got, const Expect &want, const std::string &label) {
    SCOPED_TRACE(label);
    ASSERT_EQ(got.ret, want.ret);
    EXPECT_EQ(int(got.type), int(want.type));
    if (want.ret != 0) return;
    switch (want.type) {
        case 128:
            if (std::isnan(want.value)) {
                EXPECT_TRUE(std::isnan(got.value)) << got.value;
            } else if (std::isinf(want.value)) {
                EXPECT_EQ(got.value, want.value);
            } else {
                EXPECT_NEAR(got.value, want.value, 1e-12 * std::max(1.0, std::fabs(want.value)));
            }
            break;
        case 32: EXPECT_EQ(got.text, want.text); break;
        case 1: EXPECT_EQ(bitsOfDouble(got.value), kErrBits); break;
        case 2: EXPECT_EQ(bitsOfDouble(got.value), kNaBits); break;
        case 0: EXPECT_EQ(got.value, 0.0); break;
    }
}

// Rows of a formula table: a name, the postfix program, the expected outcome.
struct Row {
    const char *name;
    const char *program;
    Expect want;
};

// A worksheet with one cell of each kind in row 1:
//   A1 blank (no cell)   B1 label 'abc    C1 2      D1 ERR    E1 NA
//   F1 label 'ab         G1 label 'cd     H1 5      I1 label ^abc
class EvalTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        q.ssPutLabel(1, 0, "abc");
        q.ssPutValue(2, 0, 2);
        q.ssPutCellFlag(3, 0, CELL_ERR);
        q.ssPutCellFlag(4, 0, CELL_NA);
        q.ssPutLabel(5, 0, "ab");
        q.ssPutLabel(6, 0, "cd");
        q.ssPutValue(7, 0, 5);
        q.ssPutLabel(8, 0, "^abc");
    }
    void run(const Row *rows, size_t n) {
        for (size_t i = 0; i < n; ++i)
            expectOutcome(evaluate(q, rows[i].program), rows[i].want,
                          std::string(rows[i].name) + ": " + rows[i].program);
    }
    template <size_t N>
    void run(const Row (&rows)[N]) {
        run(rows, N);
    }
};

// A handler called directly with a count other than its own, over a stack
// holding `pushed` entries made by `push`: it must report unusable.
using Handler = short (CQuire::*)(unsigned char *, short *, short, ResultType *);

struct CountCase {
    const char *name;
    Handler handler;
    short argc;
};

template <typename Push>
void expectCountsRefused(CQuire &q, const std::vector<CountCase> &cases, int pushed, Push push) {
    for (const CountCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> stack(evalstack::kSize);
        short top = evalstack::kEmptyTop;
        for (int i = 0; i < pushed; ++i) push(stack.data(), &top);
        char text[256];
        ResultType result{0, 0, text};
        (q.*c.handler)(stack.data(), &top, c.argc, &result);
        EXPECT_EQ(result.type, 7);
    }
}

#endif
