/*
 * Turns postfix bytecode into an expression tree in one forward pass. A stack holds the node
 * indices of subtrees still without a parent: operands push onto it, while operators and calls
 * replace their operands there with one new node. Kids therefore precede their parent in the node
 * list. The end opcode succeeds only with a single subtree left, and on failure the root stays -1.
 */
#include "formula/program_reader.h"

#include <cstring>

#include "formula/operators.h"
#include "wk1/functions.h"
#include "wk1/opcodes.h"

namespace sheetfile::formula {

namespace {

class Reader {
public:
    Reader(const unsigned char *program, int length, ExprTree &tree)
        : p_(program), length_(length), tree_(tree) {
        // Nodes keep offsets into these bytes, so the program must outlive any use of its operands
        // through the tree.
        tree_.program = program;
        tree_.nodes.clear();
        tree_.kids.clear();
        tree_.root = -1;
        // Every opcode is at least one byte: one allocation each, no growth.
        tree_.nodes.reserve(size_t(length));
        // A node leaves the stack at most once, so kids never outnumber nodes.
        tree_.kids.reserve(size_t(length));
        stack_.reserve(size_t(length));
    }

    bool read() {
        while (pos_ < length_) {
            unsigned op = p_[pos_++];
            if (op == wk1::OP_END) return finish();
            if (!step(op)) return false;
        }
        return false;  // ran out of program before the end opcode
    }

private:
    bool finish() {
        // Rejects both an empty program and one with unconsumed operands.
        if (stack_.size() != 1) return false;
        tree_.root = stack_[0];
        return true;
    }

    bool step(unsigned op) {
        if (op == wk1::OP_STRING) return string();
        // Size 0 falls through to the later tests.
        if (int size = wk1::fixedOperandSize(op)) return atom(op, size);
        if (op == wk1::OP_NA || op == wk1::OP_ERR) return atom(op, 0);
        if (op == wk1::OP_PAREN) return apply(op, 1);
        if (const OperatorInfo *info = operatorByOpcode(op)) return apply(op, info->prefix ? 1 : 2);
        if (const wk1::FunctionInfo *f = wk1::functionByOpcode(op)) return function(*f);
        return false;  // an opcode no program may hold
    }

    bool atom(unsigned op, int size) {
        if (length_ - pos_ < size) return false;
        push(op, pos_, 0);
        pos_ += size;
        return true;
    }

    bool string() {
        const void *nul = std::memchr(p_ + pos_, 0, size_t(length_ - pos_));
        if (!nul) return false;
        push(wk1::OP_STRING, pos_, 0);
        pos_ = int(static_cast<const unsigned char *>(nul) - p_) + 1;
        return true;
    }

    bool function(const wk1::FunctionInfo &f) {
        int count = f.argc;
        if (f.argc == WK1_VARARGS) {
            if (pos_ >= length_) return false;
            // Read as signed, so bytes 128 to 255 are refused as negative counts.
            count = static_cast<signed char>(p_[pos_++]);
            if (count < 0) return false;
        }
        return apply(f.opcode, count);
    }

    // Takes `count` operands off the stack as the kids of a new node.
    bool apply(unsigned op, int count) {
        if (int(stack_.size()) < count) return false;
        int first = int(tree_.kids.size());
        // Copying from the stack's top slice keeps formula order: for 7-2, nodes 0 and 1 become
        // the kids of node 2.
        tree_.kids.insert(tree_.kids.end(), stack_.end() - count, stack_.end());
        stack_.resize(stack_.size() - size_t(count));
        push(op, -1, count, first);
        return true;
    }

    void push(unsigned op, int operand, int kidCount, int firstKid = 0) {
        // The index must be taken before the node is appended.
        stack_.push_back(int(tree_.nodes.size()));
        tree_.nodes.push_back({static_cast<unsigned char>(op), operand, firstKid, kidCount});
    }

    const unsigned char *p_;
    int length_;
    ExprTree &tree_;
    int pos_ = 0;
    std::vector<int> stack_;
};

}  // namespace

bool readProgram(const unsigned char *program, int length, ExprTree &tree) {
    return Reader(program, length, tree).read();
}

}  // namespace sheetfile::formula
