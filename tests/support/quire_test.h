// Shared helpers of the engine tests.
#ifndef QUIRE_TEST_H
#define QUIRE_TEST_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CQuire.h"

// An engine with a new empty worksheet, closed at the end of the test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(q.sslib_new(), nullptr); }
    void TearDown() override { q.sslib_close(); }
    CQuire q;
};

// Collects the routine names passed to sslib_mem_err while alive, and keeps
// the out-of-memory message away from standard error.
class MemErrRecorder {
public:
    MemErrRecorder();
    ~MemErrRecorder();
    std::vector<std::string> names;
    int messages = 0;  // out-of-memory texts shown through wkswin_printf
    bool saw(const std::string &name) const;
};

// Collects the messages given to ssEPrintf while alive.
class ErrorRecorder {
public:
    ErrorRecorder();
    ~ErrorRecorder();
    std::vector<std::string> messages;
};

// Builds WK1 formula bytecode by hand: opcodes and operands in program
// order; code() adds the end opcode and the length prefix.
class Bytecode {
public:
    Bytecode &number(double v);
    Bytecode &integer(int16_t v);
    Bytecode &string(const std::string &text);
    // A cell operand; rel* = true stores the part relative to the formula's
    // cell as a 14-bit offset, else the absolute coordinate.
    Bytecode &cell(int col, int row, bool relCol = false, bool relRow = false, int baseCol = 0,
                   int baseRow = 0);
    Bytecode &rawCell(uint16_t colWord, uint16_t rowWord);
    Bytecode &range(int col1, int row1, int col2, int row2);
    Bytecode &op(unsigned char opcode);
    Bytecode &fn(unsigned char opcode);                 // fixed-count function
    Bytecode &fn(unsigned char opcode, int8_t count);   // variable-count function
    Bytecode &byte(unsigned char b);
    std::string code() const;  // length prefix, program, end opcode
    std::string body() const { return bytes_; }
private:
    std::string bytes_;
};

#endif
