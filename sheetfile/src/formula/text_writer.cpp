#include "formula/text_writer.h"

#include <vector>

#include "formula/operators.h"
#include "wk1/functions.h"
#include "wk1/opcodes.h"

namespace sheetfile::formula {

namespace {

// How tightly a node's text holds together, in the levels of the parser.
Level bindingOf(const ExprTree &tree, const ExprNode &n) {
    if (const OperatorInfo *op = operatorByOpcode(n.opcode)) return op->level;
    if (isLeaf(n.opcode) && writtenWithMinus(tree, n)) return kSign;
    return kAtom;
}

// After "^" the parser takes signs and then one primary (2^-3), nothing
// looser; the signs of such a run keep that limit for their own operand.
bool fitsAfterPower(Level binding) { return binding == kSign || binding == kAtom; }

struct Place {
    bool parens;
    bool afterPower;  // the kid is a sign in the operand of "^"
};

// Whether kid `index` of `parent` must be put in parentheses for the parser
// to read it back as that kid.
Place placeKid(const ExprTree &tree, const ExprNode &parent, bool parentAfterPower,
               int index, const ExprNode &kid) {
    const OperatorInfo *op = operatorByOpcode(parent.opcode);
    if (!op) return {false, false};  // parentheses and argument lists take any expression
    Level k = bindingOf(tree, kid);
    if (op->prefix) {
        if (parentAfterPower) return {!fitsAfterPower(k), k == kSign};
        return {k < op->level, false};  // a run of the same prefix, or anything tighter
    }
    if (index == 0) return {k < op->level, false};  // left-associative
    if (op->level == kPower) return {!fitsAfterPower(k), k == kSign};
    return {k <= op->level, false};
}

// A list function keeps its parentheses even with no arguments (@SUM()),
// because the compiler only lets fixed functions without arguments drop them.
bool callHasParens(const wk1::FunctionInfo &f) { return f.argc != 0; }

// The text before the first kid of a node.
void putOpening(const ExprTree &tree, const ExprNode &n, const BaseCell &base, TextOut &out) {
    if (isLeaf(n.opcode)) return putLeaf(tree, n, base, out);
    if (n.opcode == wk1::OP_PAREN) return out.put('(');
    if (const OperatorInfo *op = operatorByOpcode(n.opcode)) {
        if (op->prefix) out.put(symbolText(op->symbol));
        return;
    }
    const wk1::FunctionInfo *f = wk1::functionByOpcode(n.opcode);
    out.put('@');
    out.put(f->name);
    if (callHasParens(*f)) out.put('(');
}

// The text between kid index-1 and kid index.
void putSeparator(const ExprNode &n, TextOut &out) {
    if (const OperatorInfo *op = operatorByOpcode(n.opcode)) return out.put(symbolText(op->symbol));
    out.put(',');
}

void putClosing(const ExprNode &n, TextOut &out) {
    if (n.opcode == wk1::OP_PAREN) return out.put(')');
    const wk1::FunctionInfo *f = wk1::functionByOpcode(n.opcode);
    if (f && callHasParens(*f)) out.put(')');
}

struct Frame {
    int node;
    int nextKid;
    bool parens;      // the node was opened with "(" by its parent
    bool afterPower;
};

}  // namespace

void writeTree(const ExprTree &tree, const BaseCell &base, TextOut &out) {
    std::vector<Frame> stack;
    stack.reserve(tree.nodes.size());
    stack.push_back({tree.root, 0, false, false});
    putOpening(tree, tree.node(tree.root), base, out);
    while (!stack.empty() && !out.full()) {
        Frame &f = stack.back();
        const ExprNode &n = tree.node(f.node);
        if (f.nextKid < n.kidCount) {
            int index = f.nextKid++;
            if (index > 0) putSeparator(n, out);
            int kid = tree.kid(n, index);
            Place place = placeKid(tree, n, f.afterPower, index, tree.node(kid));
            if (place.parens) out.put('(');
            putOpening(tree, tree.node(kid), base, out);
            stack.push_back({kid, 0, place.parens, place.afterPower});  // invalidates f
            continue;
        }
        putClosing(n, out);
        if (f.parens) out.put(')');
        stack.pop_back();
    }
}

}  // namespace sheetfile::formula
