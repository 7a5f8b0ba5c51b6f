// Characters of UTF-8 text for the string functions: a well-formed UTF-8
// sequence is one character, and so is every byte that begins none, so
// that texts in a single-byte code page (older files, some hosts) keep one
// character per byte and pass through unchanged. Case mapping is Unicode's.
// A build without the Unicode library treats every byte as a character and
// maps the case of ASCII letters only.
#ifndef QUIRE_EVAL_UTF8_TEXT_H
#define QUIRE_EVAL_UTF8_TEXT_H

#include <cstddef>
#include <cstdint>

namespace utf8 {

// One character at the start of `text` (of `left` bytes, at least 1).
struct Char {
    int32_t code;  // the code point, or the byte's value 0-255 for a lone byte
    int bytes;     // 1 to 4
    bool decoded;  // false for a lone byte: no case of its own, kept as it is
};

Char first(const char *text, size_t left);

// Characters in the NUL-terminated text.
size_t count(const char *text);

// The byte offset of character `index`, or the text's length when it has
// no more characters than that.
size_t offsetOf(const char *text, size_t index);

// The index of the character that begins at byte `offset`.
size_t indexAt(const char *text, size_t offset);

// The bytes of the longest run of whole characters of text[0, length) that
// fits in `room` bytes: a cut never halves a character.
size_t fit(const char *text, size_t length, size_t room);

// True when byte `offset` begins a character (or is the end of the text).
bool isBoundary(const char *text, size_t length, size_t offset);

// The UTF-8 bytes of a code point into out (4 bytes); 0 when the code is no
// character (a surrogate, beyond U+10FFFF, negative).
int encode(int32_t code, char *out);

// Case mapping of one code point; codes without a mapping come back as
// they are.
int32_t upper(int32_t code);
int32_t lower(int32_t code);
int32_t title(int32_t code);

// Writes text[0, length) with every character mapped by `change` into
// dest, at most `room` bytes and never half a character; returns the bytes
// written. A lone byte is copied unchanged.
size_t mapCase(const char *text, size_t length, char *dest, size_t room,
               int32_t (*change)(int32_t));

}  // namespace utf8

#endif
