// Formula bytecode read back into an expression tree, for the writer.
//
// Bytecode may come from a file written elsewhere, so nothing is trusted:
// every operand is bounded by the program length, and a program that does
// not reduce to exactly one expression at its end opcode is refused.
#ifndef SHEETFILE_FORMULA_PROGRAM_READER_H
#define SHEETFILE_FORMULA_PROGRAM_READER_H

#include <cstddef>
#include <vector>

namespace sheetfile::formula {

struct ExprNode {
    unsigned char opcode;
    int operand;    // offset of the inline operand in the program
    int firstKid;   // into ExprTree::kids, in formula order
    int kidCount;
};

struct ExprTree {
    const unsigned char *program = nullptr;
    std::vector<ExprNode> nodes;
    std::vector<int> kids;
    int root = -1;

    const ExprNode &node(int i) const { return nodes[size_t(i)]; }
    int kid(const ExprNode &n, int i) const { return kids[size_t(n.firstKid + i)]; }
};

// Reads the `length` program bytes at `program` (past the length prefix).
// False when the program is unreadable. May throw std::bad_alloc.
bool readProgram(const unsigned char *program, int length, ExprTree &tree);

}  // namespace sheetfile::formula

#endif
