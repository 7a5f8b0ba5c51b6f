/*
 * Turns the bytes of a cell's text into escapes that fit on one line, and back. The test for
 * needing escapes and the escaping itself share one idea of a control byte, so they agree on what
 * a plain line cannot carry. Unescaping accepts each form that escaping produces.
 */
#include "escapes.h"

#include <cstdio>

namespace textsheet {
namespace {

// Bytes from 0x80 up are not counted, so accented or multi-byte text passes through unchanged.
bool lineBreaking(unsigned char b) { return b < 0x20 || b == 0x7F; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool needsEscapes(const std::string &text) {
    for (unsigned char b : text)
        if (lineBreaking(b)) return true;
    // After a tab the rest of the line is the text as it stands: blanks,
    // "#", "@" and backslashes included.
    return false;
}

std::string escapeText(const std::string &text) {
    std::string out;
    for (unsigned char b : text) {
        // The backslash is doubled, or a typed "\t" would come back as a tab.
        if (b == '\\') {
            out += "\\\\";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (lineBreaking(b)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        } else {
            out += char(b);
        }
    }
    return out;
}

bool unescapeText(const std::string &text, std::string *out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            *out += text[i];
            continue;
        }
        // A backslash that ends the text has nothing to escape.
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case '\\': *out += '\\'; break;
        case 't': *out += '\t'; break;
        case 'r': *out += '\r'; break;
        case 'n': *out += '\n'; break;
        case 'x': {
            // A digit missing at the end counts as a bad one. "\x41" gives 4 and 1, so 4*16+1 =
            // 65, "A".
            const int hi = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
            const int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            *out += char(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

}  // namespace textsheet
