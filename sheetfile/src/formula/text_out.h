// Bounded text output: keeps at most size - 1 characters and always leaves
// a terminator, whatever is put.
#ifndef SHEETFILE_FORMULA_TEXT_OUT_H
#define SHEETFILE_FORMULA_TEXT_OUT_H

#include <cstring>

namespace sheetfile::formula {

class TextOut {
public:
    TextOut(char *out, int size) : out_(out), capacity_(size - 1) { out_[0] = '\0'; }

    void put(const char *s, int n) {
        int room = capacity_ - length_;
        if (n > room) n = room;
        if (n <= 0) return;
        std::memcpy(out_ + length_, s, size_t(n));
        length_ += n;
        out_[length_] = '\0';
    }
    void put(const char *s) { put(s, int(std::strlen(s))); }
    void put(char c) { put(&c, 1); }

    bool full() const { return length_ >= capacity_; }
    void clear() {
        length_ = 0;
        out_[0] = '\0';
    }

private:
    char *out_;
    int capacity_;
    int length_ = 0;
};

}  // namespace sheetfile::formula

#endif
