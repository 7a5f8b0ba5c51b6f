// Splits a fuzz input into a text and the settings that follow it.
#ifndef QUIRE_FUZZ_INPUT_H
#define QUIRE_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

// The bytes up to the first NUL are the text; the bytes after it are read
// in turn as small numbers (0 once they run out). Seeds can then be plain
// texts, and the fuzzer still reaches every setting.
class TextAndSettings {
public:
    TextAndSettings(const uint8_t *data, size_t size) {
        const void *nul = std::memchr(data, 0, size);
        size_t textSize = nul ? size_t(static_cast<const uint8_t *>(nul) - data) : size;
        text.assign(reinterpret_cast<const char *>(data), textSize);
        rest_ = data + textSize + (nul ? 1 : 0);
        restSize_ = size - textSize - (nul ? 1 : 0);
    }
    std::string text;
    // The next setting as an integer in [0, limit).
    unsigned next(unsigned limit) {
        unsigned v = 0;
        for (int i = 0; i < 2 && restSize_ > 0; ++i, ++rest_, --restSize_) v = v << 8 | *rest_;
        return limit ? v % limit : 0;
    }
private:
    const uint8_t *rest_;
    size_t restSize_;
};

}  // namespace fuzz

#endif
