// Formula bytecode written in the workbook formula language, for .xlsx
// files: references in A1:B5 form, the operators and @functions as the
// tables in xlsx_functions.h say. A formula using anything without a
// faithful equivalent is refused as a whole, and its cell goes out as its
// value.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "formula/address_text.h"
#include "formula/program_reader.h"
#include "sheetfile.h"
#include "wk1/opcodes.h"
#include "xlsx/xlsx_functions.h"

using namespace sheetfile::formula;

namespace sheetfile::xlsx {

// Deeper nesting than this is not expected of a formula anyone wrote; the
// translator recurses, so it refuses rather than risk the stack.
constexpr int kMaxDepth = 200;

// How tightly a piece of workbook text holds together, loosest first, as
// the workbook language binds: a prefix sign binds tighter than "^" there.
enum Level { kCompare, kConcat, kAdd, kMultiply, kPower, kPrefix, kAtom };

struct Piece {
    std::string text;
    Level level = kAtom;
    bool range = false;  // a range reference
};

class Translator {
public:
    Translator(const ExprTree &tree, int col, int row) : tree_(tree), col_(col), row_(row) {}

    bool run(std::string &out) {
        Piece p;
        if (!node(tree_.root, 0, p)) return false;
        out = std::move(p.text);
        return true;
    }

private:
    const unsigned char *operand(const ExprNode &n) const { return tree_.program + n.operand; }

    bool node(int index, int depth, Piece &out) {
        if (depth > kMaxDepth) return false;
        const ExprNode &n = tree_.node(index);
        switch (n.opcode) {
            case wk1::OP_NUMBER: return number(wk1::readDouble(operand(n)), out);
            case wk1::OP_INTEGER:
                return number(double(int16_t(wk1::readU16(operand(n)))), out);
            case wk1::OP_STRING: return text(reinterpret_cast<const char *>(operand(n)), out);
            case wk1::OP_CELL: return cell(operand(n), out);
            case wk1::OP_RANGE: return range(operand(n), out);
            case wk1::OP_NA: out = {"NA()", kAtom}; return true;
            case wk1::OP_ERR: out = {"#VALUE!", kAtom}; return true;
            case wk1::OP_PAREN: {
                Piece inner;
                if (n.kidCount != 1 || !node(tree_.kid(n, 0), depth + 1, inner)) return false;
                out = {"(" + inner.text + ")", kAtom};
                return true;
            }
            default: break;
        }
        if (const OperatorRule *op = operatorRule(n.opcode)) return operatorNode(n, *op, depth, out);
        if (wk1::isFunctionOpcode(n.opcode)) return call(n, depth, out);
        return false;
    }

    static bool number(double v, Piece &out) {
        if (!std::isfinite(v)) return false;
        char buf[32];
        for (int digits = 15; digits <= 17; ++digits) {
            std::snprintf(buf, sizeof buf, "%.*g", digits, v);
            if (std::strtod(buf, nullptr) == v) break;
        }
        out = {buf, v >= 0 ? kAtom : kPrefix};
        return true;
    }

    static bool text(const char *s, Piece &out) {
        out.text = "\"";
        for (; *s; ++s) {
            if (*s == '"') out.text += '"';
            out.text += *s;
        }
        out.text += '"';
        out.level = kAtom;
        return true;
    }

    bool cell(const unsigned char *p, Piece &out) const {
        char buf[16];
        writeReference(buf, wk1::readU16(p), wk1::readU16(p + 2), col_, row_);
        out = {buf, kAtom};
        return true;
    }

    bool range(const unsigned char *p, Piece &out) const {
        char first[16], last[16];
        writeReference(first, wk1::readU16(p), wk1::readU16(p + 2), col_, row_);
        writeReference(last, wk1::readU16(p + 4), wk1::readU16(p + 6), col_, row_);
        out = {std::string(first) + ":" + last, kAtom, true};
        return true;
    }

    bool kids(const ExprNode &n, int depth, std::vector<Piece> &args) {
        args.resize(size_t(n.kidCount));
        for (int i = 0; i < n.kidCount; ++i)
            if (!node(tree_.kid(n, i), depth + 1, args[size_t(i)])) return false;
        return true;
    }

    // A piece as an operand where at least `level` binds without parentheses.
    static std::string operand(const Piece &p, Level level) {
        return p.level >= level ? p.text : "(" + p.text + ")";
    }
    static std::string asOperand(const Piece &p) { return operand(p, kAtom); }

    static Level levelOf(unsigned char opcode) {
        switch (opcode) {
            case wk1::OP_CONCAT: return kConcat;
            case wk1::OP_ADD: case wk1::OP_SUBTRACT: return kAdd;
            case wk1::OP_MULTIPLY: case wk1::OP_DIVIDE: return kMultiply;
            case wk1::OP_POWER: return kPower;
            case wk1::OP_NEGATE: return kPrefix;
            default: return kCompare;
        }
    }

    bool operatorNode(const ExprNode &n, const OperatorRule &op, int depth, Piece &out) {
        std::vector<Piece> args;
        if (!kids(n, depth, args) || int(args.size()) != (op.prefix ? 1 : 2)) return false;
        std::string expr;
        if (op.opcode == wk1::OP_AND || op.opcode == wk1::OP_OR)
            expr = std::string(op.xlsx) + "(" + args[0].text + "," + args[1].text + ")";
        else if (op.opcode == wk1::OP_NOT)
            expr = "NOT(" + args[0].text + ")";
        else if (op.opcode == wk1::OP_PLUS) {
            out = args[0];  // no effect
            return true;
        } else if (op.prefix) {
            expr = std::string(op.xlsx) + operand(args[0], kPrefix);
        } else {
            // Left-associative at every level: a right operand of the same
            // level keeps its parentheses.
            const Level level = levelOf(op.opcode);
            expr = operand(args[0], level) + op.xlsx + operand(args[1], Level(level + 1));
        }
        out = op.truth ? Piece{"IF(" + expr + ",1,0)", kAtom} : Piece{expr, levelOf(op.opcode)};
        return true;
    }

    bool call(const ExprNode &n, int depth, Piece &out) {
        const FunctionRule &rule = functionRule(n.opcode);
        if (!rule.xlsx) return false;
        std::vector<Piece> args;
        if (!kids(n, depth, args)) return false;
        if (rule.xlsx[0] == '!') return special(rule.xlsx + 1, args, out);
        return fill(rule.xlsx, args, out);
    }

    // A template with its arguments put in.
    static bool fill(const char *tmpl, const std::vector<Piece> &args, Piece &out) {
        std::string s;
        for (const char *p = tmpl; *p;) {
            const char open = *p;
            if ((open == '{' || open == '[') && (std::isdigit(static_cast<unsigned char>(p[1])) || p[1] == '*')) {
                const char close = open == '{' ? '}' : ']';
                const char *end = std::strchr(p, close);
                if (!end) return false;
                std::string key(p + 1, end);
                p = end + 1;
                if (key == "*" || key.back() == '-') {
                    size_t from = key == "*" ? 0 : size_t(std::atoi(key.c_str()));
                    for (size_t i = from; i < args.size(); ++i) {
                        if (i > from) s += ',';
                        s += args[i].text;
                    }
                    continue;
                }
                size_t i = size_t(std::atoi(key.c_str()));
                if (i >= args.size()) return false;
                s += open == '{' ? args[i].text : asOperand(args[i]);
                continue;
            }
            s += *p++;
        }
        // A template that is one call, a literal or in parentheses as a
        // whole is an atom; one joining terms with an operator is not.
        out = {s, kAtom};
        return true;
    }

    // The rules too irregular for a template.
    bool special(const std::string &name, const std::vector<Piece> &args, Piece &out) {
        if (name == "count" || name == "average") {
            // A range counts its non-blank cells; any other argument counts 1.
            std::string count;
            for (const Piece &a : args) {
                if (!count.empty()) count += '+';
                count += a.range ? "COUNTA(" + a.text + ")" : "1";
            }
            if (count.empty()) count = "0";
            if (name == "count") {
                out = {"(" + count + ")", kAtom};
                return true;
            }
            std::string sum = "SUM(";
            for (size_t i = 0; i < args.size(); ++i) sum += (i ? "," : "") + args[i].text;
            out = {"(" + sum + ")/(" + count + "))", kAtom};
            return true;
        }
        if (name == "vlookup" || name == "hlookup") {
            if (args.size() != 3) return false;
            // A text key is looked up exactly (in any case), a number by
            // the largest value not above it.
            const bool textKey = !args[0].text.empty() && args[0].text[0] == '"';
            out = {std::string(name == "vlookup" ? "VLOOKUP(" : "HLOOKUP(") + args[0].text + "," +
                       args[1].text + "," + asOperand(args[2]) + "+1," +
                       (textKey ? "FALSE" : "TRUE") + ")",
                   kAtom};
            return true;
        }
        if (name == "indirect") {
            // An address in another worksheet file has no workbook form.
            if (args.size() != 1 || args[0].text.find("<<") != std::string::npos) return false;
            out = {"INDIRECT(" + args[0].text + ")", kAtom};
            return true;
        }
        return false;
    }

    const ExprTree &tree_;
    int col_, row_;
};

}  // namespace sheetfile::xlsx

extern "C" int wksfr_xlsx(short col, short row, const char *code, char *out, int size) {
    if (!code || !out || size <= 0) return -1;
    out[0] = 0;
    try {
        std::string text;
        const auto *bytes = reinterpret_cast<const unsigned char *>(code);
        ExprTree tree;
        if (!readProgram(bytes + 2, wk1::readU16(bytes), tree)) return -1;
        if (!sheetfile::xlsx::Translator(tree, col, row).run(text)) return 1;
        if (text.size() + 1 > size_t(size)) return -1;
        std::memcpy(out, text.c_str(), text.size() + 1);
        return 0;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}
