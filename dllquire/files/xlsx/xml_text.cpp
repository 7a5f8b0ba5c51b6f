/*
 * Makes any byte string fit for XML, one character at a time: xmlText asks utf8Length whether
 * valid UTF-8 starts here, then copies, escapes or re-encodes.
 */
#include "files/xlsx/xml_text.h"

#include <cstdio>

namespace quire_xlsx {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t utf8Length(const std::string &s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
               : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // Checked before any later byte is read, so a sequence cut off by the end of the text counts
    // as invalid.
    if (n <= 1 || i + n > s.size()) return n == 1 ? 1 : 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    const unsigned char d = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) ||
        (c == 0xF4 && d > 0x8F))
        return 0;  // overlong forms, surrogates, beyond U+10FFFF
    return n;
}

}  // namespace

std::string xmlText(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = utf8Length(text, i);
        if (n == 0) {  // a Latin-1 byte
            // ASCII has length 1, so c is at least 0x80 here and two bytes suffice: 0xE9 becomes
            // 0xC3 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
            ++i;
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            // Seven characters and the terminator fill this exactly, as in _x0001_.
            char esc[8];
            std::snprintf(esc, sizeof esc, "_x%04X_", c);
            out += esc;
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace quire_xlsx
