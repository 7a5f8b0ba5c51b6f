// Bounded output of formula bytecode: every write checks the caller's size
// first, so code that does not fit fails instead of running past it.
#ifndef SHEETFILE_FORMULA_CODE_WRITER_H
#define SHEETFILE_FORMULA_CODE_WRITER_H

#include <cstdint>
#include <cstring>

#include "wk1/opcodes.h"

namespace sheetfile::formula {

class CodeWriter {
public:
    // The program starts after the 2-byte length prefix.
    CodeWriter(unsigned char *code, int size) : code_(code), size_(size) {}

    bool byte(unsigned char b) {
        if (!fits(1)) return false;
        code_[pos_++] = b;
        return true;
    }
    bool word(uint16_t v) {
        if (!fits(2)) return false;
        wk1::writeU16(code_ + pos_, v);
        pos_ += 2;
        return true;
    }
    bool number(double v) {
        if (!fits(8)) return false;
        wk1::writeDouble(code_ + pos_, v);
        pos_ += 8;
        return true;
    }
    bool text(const char *s, int n) {  // followed by its terminator
        if (!fits(n + 1)) return false;
        std::memcpy(code_ + pos_, s, size_t(n));
        code_[pos_ + n] = 0;
        pos_ += n + 1;
        return true;
    }
    // The end opcode, then the length of the program into the prefix.
    bool finish() {
        if (!byte(wk1::OP_END)) return false;
        wk1::writeU16(code_, uint16_t(pos_ - 2));
        return true;
    }

private:
    bool fits(int n) const { return pos_ <= size_ && size_ - pos_ >= n; }
    unsigned char *code_;
    int size_;
    int pos_ = 2;
};

}  // namespace sheetfile::formula

#endif
