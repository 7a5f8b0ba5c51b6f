/*
 * Converts texts between UTF-8 and a code page through a pair of platform converters. open must
 * succeed before fromUtf8 or toUtf8 is called, because a text that is not pure printable ASCII
 * goes to the converters it made. Printable ASCII skips them, which is right only because open
 * tested that both directions leave it unchanged.
 */
#include "wk1/code_page.h"

#include "wk1/code_page_platform.h"

namespace sheetfile::wk1conv {

CodePage::CodePage() = default;
CodePage::~CodePage() = default;

bool CodePage::open(const char *name) {
    if (!name || !*name) name = kDefaultCodePage;
    fromUtf8_ = openConverter(name, Direction::fromUtf8);
    toUtf8_ = openConverter(name, Direction::toUtf8);
    if (!fromUtf8_ || !toUtf8_) return false;
    std::string ascii;
    for (char c = ' '; c <= '~'; ++c) ascii += c;
    bool lossy = false;
    if (convert(*fromUtf8_, ascii.data(), ascii.size(), &lossy) != ascii || lossy ||
        convert(*toUtf8_, ascii.data(), ascii.size(), &lossy) != ascii) {
        fromUtf8_.reset();
        toUtf8_.reset();
        return false;
    }
    return true;
}

// Most texts are printable ASCII, which open() found the code page to keep.
bool CodePage::keepsAsIs(const char *text, size_t n) {
    // Bytes from 0x80 up fail this test whether char is signed (below ' ') or unsigned (above
    // '~'). Tabs and other control characters fail too and go to the converter.
    for (size_t i = 0; i < n; ++i)
        if (text[i] < ' ' || text[i] > '~') return false;
    return true;
}

std::string CodePage::fromUtf8(const char *text, size_t n, bool *lossy) {
    if (keepsAsIs(text, n)) return std::string(text, n);
    return convert(*fromUtf8_, text, n, lossy);
}

std::string CodePage::toUtf8(const char *text, size_t n) {
    if (keepsAsIs(text, n)) return std::string(text, n);
    bool lossy = false;
    return convert(*toUtf8_, text, n, &lossy);
}

size_t utf8SequenceLength(const unsigned char *s, size_t n) {
    if (n == 0) return 0;
    if (s[0] < 0x80) return 1;
    size_t length;
    unsigned min;
    if ((s[0] & 0xE0) == 0xC0) length = 2, min = 0x80;
    else if ((s[0] & 0xF0) == 0xE0) length = 3, min = 0x800;
    else if ((s[0] & 0xF8) == 0xF0) length = 4, min = 0x10000;
    else return 0;
    if (length > n) return 0;
    // Keeps the payload bits of the lead byte. E2 82 AC has length 3, so the mask is 0x0F and the
    // code grows from 0x2 to 0x20AC.
    unsigned code = s[0] & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace sheetfile::wk1conv
