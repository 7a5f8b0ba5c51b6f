// Helpers shared by the formula-language tests: compile and write through
// the C interface with buffers sized exactly, so that the sanitizers see any
// access past them.
#ifndef FORMULA_HELPERS_H
#define FORMULA_HELPERS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "sheetfile.h"

namespace formula_test {

// The whole bytecode (length prefix included) of `text`, or nothing when it
// does not compile.
inline std::optional<std::string> compile(const std::string &text, int col = 0, int row = 0,
                                          int32_t context = 0, short size = 2048) {
    std::vector<char> code(size_t(size > 0 ? size : 0));
    if (wksfe(context, short(col), short(row), text.c_str(), code.data(), size) != 0)
        return std::nullopt;
    size_t length = size_t((unsigned char)code[0] | ((unsigned char)code[1] << 8));
    return std::string(code.data(), 2 + length);
}

// The text of bytecode, held in a heap block of exactly its size.
inline std::string write(const std::string &code, int col = 0, int row = 0, int32_t context = 0,
                         short *rc = nullptr, short size = 2048) {
    std::vector<char> exact(code.begin(), code.end());
    std::vector<char> out(size_t(size), 'x');
    short result = wksfr(context, short(col), short(row), exact.data(), out.data(), size);
    if (rc) *rc = result;
    return std::string(out.data());
}

inline std::string hex(const std::string &bytes) {
    std::string s;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        s += b;
    }
    return s;
}

// Bytecode with a length prefix around `program` (which holds its end
// opcode, or deliberately none).
inline std::string withLength(const std::string &program) {
    std::string code;
    code += char(program.size() & 0xFF);
    code += char(program.size() >> 8);
    return code + program;
}

}  // namespace formula_test

#endif
