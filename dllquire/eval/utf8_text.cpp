/*
 * Walks text one character at a time and maps its case. The routines that count, locate, cut or
 * map step with first(), so they agree on where each character starts. No state is kept between
 * calls: each starts again at the beginning of the text it is given. The build flag selects
 * utf8proc or a fallback of one byte per character.
 */
#include "utf8_text.h"

#include <cstring>

#ifdef QUIRE_HAVE_UTF8PROC
#include <utf8proc.h>
#endif

namespace utf8 {

Char first(const char *text, size_t left) {
    const unsigned char byte = static_cast<unsigned char>(text[0]);
#ifdef QUIRE_HAVE_UTF8PROC
    if (byte >= 0x80) {
        utf8proc_int32_t code;
        const utf8proc_ssize_t n = utf8proc_iterate(
            reinterpret_cast<const utf8proc_uint8_t *>(text), utf8proc_ssize_t(left), &code);
        // An error comes back negative. The byte then stands alone with a length of 1, so loops
        // adding up the lengths still advance over malformed text.
        if (n > 1) return {code, int(n), true};
        return {byte, 1, false};
    }
#else
    (void)left;
    if (byte >= 0x80) return {byte, 1, false};
#endif
    return {byte, 1, true};
}

size_t count(const char *text) {
    const size_t length = std::strlen(text);
    size_t n = 0;
    for (size_t at = 0; at < length; ++n) at += size_t(first(text + at, length - at).bytes);
    return n;
}

size_t offsetOf(const char *text, size_t index) {
    const size_t length = std::strlen(text);
    size_t at = 0;
    // With utf8proc, "aé" has 3 bytes: index 1 gives 1, index 2 gives 3, and so does index 9.
    for (size_t i = 0; i < index && at < length; ++i)
        at += size_t(first(text + at, length - at).bytes);
    return at;
}

size_t indexAt(const char *text, size_t offset) {
    const size_t length = std::strlen(text);
    size_t n = 0;
    // An offset inside a character counts that character too: in "aé", offsets 2 and 3 both give
    // 2.
    for (size_t at = 0; at < offset && at < length; ++n)
        at += size_t(first(text + at, length - at).bytes);
    return n;
}

size_t fit(const char *text, size_t length, size_t room) {
    size_t at = 0;
    while (at < length) {
        const size_t next = at + size_t(first(text + at, length - at).bytes);
        if (next > room) break;
        at = next;
    }
    return at;
}

bool isBoundary(const char *text, size_t length, size_t offset) {
    // An offset inside a character is stepped over, and one past the end is never reached; both
    // give false.
    size_t at = 0;
    while (at < offset && at < length) at += size_t(first(text + at, length - at).bytes);
    return at == offset;
}

int encode(int32_t code, char *out) {
#ifdef QUIRE_HAVE_UTF8PROC
    if (!utf8proc_codepoint_valid(code)) return 0;
    return int(utf8proc_encode_char(code, reinterpret_cast<utf8proc_uint8_t *>(out)));
#else
    if (code < 0 || code > 255) return 0;
    out[0] = char(code);
    return 1;
#endif
}

int32_t upper(int32_t code) {
#ifdef QUIRE_HAVE_UTF8PROC
    return utf8proc_toupper(code);
#else
    return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
#endif
}

int32_t lower(int32_t code) {
#ifdef QUIRE_HAVE_UTF8PROC
    return utf8proc_tolower(code);
#else
    return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
#endif
}

int32_t title(int32_t code) {
#ifdef QUIRE_HAVE_UTF8PROC
    return utf8proc_totitle(code);
#else
    return upper(code);
#endif
}

size_t mapCase(const char *text, size_t length, char *dest, size_t room,
               int32_t (*change)(int32_t)) {
    size_t in = 0, out = 0;
    while (in < length) {
        const Char c = first(text + in, length - in);
        char bytes[4];
        int n = 0;
        // A lone byte must skip encode: 0xE9 would come out as the two bytes of U+00E9 and change
        // the text.
        if (c.decoded) n = encode(change(c.code), bytes);
        if (n == 0) {  // a lone byte, or a mapping to no character: as it is
            n = c.bytes;
            std::memcpy(bytes, text + in, size_t(n));
        }
        // Room is tested against the mapped bytes, since a mapping can change a character's
        // length.
        if (out + size_t(n) > room) break;
        std::memcpy(dest + out, bytes, size_t(n));
        out += size_t(n);
        in += size_t(c.bytes);
    }
    return out;
}

}  // namespace utf8
