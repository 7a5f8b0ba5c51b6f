// Small text routines of the string @functions.
//
// Every destination is an evaluation text buffer of 256 bytes: whatever the
// inputs, a routine writes at most 255 bytes and the terminator, and never
// half a UTF-8 character. Starts, counts and positions are in characters
// (utf8_text.h).
#include <cstring>

#include "CQuire.h"
#include "stack.h"
#include "utf8_text.h"

using evalstack::kMaxText;

namespace {

// Appends to a destination of kMaxText bytes and a terminator. The text
// is cut where the first character does not fit: that one and everything
// after it are dropped, so a cut never halves a character.
class TextOut {
public:
    explicit TextOut(char *dest) : dest_(dest) {}
    ~TextOut() { dest_[length_] = '\0'; }
    void put(char c) { put(&c, 1); }
    void put(const char *text, size_t n) {
        if (cut_) return;
        const size_t fits = utf8::fit(text, n, size_t(kMaxText - length_));
        cut_ = fits < n;
        std::memcpy(dest_ + length_, text, fits);
        length_ += int(fits);
    }
    void put(const char *text) { put(text, std::strlen(text)); }
    int room() const { return kMaxText - length_; }
    int length() const { return length_; }

private:
    char *dest_;
    int length_ = 0;
    bool cut_ = false;
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// Puts the character at *p changed by `change` and moves *p past it.
void putMapped(TextOut &out, const char *&p, int32_t (*change)(int32_t)) {
    char mapped[4];
    const size_t bytes = size_t(utf8::first(p, std::strlen(p)).bytes);
    out.put(mapped, utf8::mapCase(p, bytes, mapped, sizeof mapped, change));
    p += bytes;
}

}  // namespace

// Only the space counts as white space here; tabs stay.
void CQuire::ssTrim(const char *source, char *dest) {
    TextOut out(dest);
    const char *p = source;
    while (*p == ' ') ++p;
    bool gap = false;
    for (; *p; ++p) {
        if (*p == ' ') {
            gap = true;
            continue;
        }
        if (gap) {
            // The gap goes out only with a character after it, so that a cut
            // never leaves a trailing space.
            if (out.room() < 2) break;
            out.put(' ');
            gap = false;
        }
        out.put(*p);
    }
}

// A negative start finds nothing, like one past the end. A match must
// begin and end between characters of the text: a lone byte never matches
// half of a character.
int CQuire::ssFindLoc(const char *search, const char *text, int start) {
    if (start < 0 || size_t(start) > utf8::count(text) || search[0] == '\0') return -1;
    const size_t length = std::strlen(text), wanted = std::strlen(search);
    for (size_t at = utf8::offsetOf(text, size_t(start)); at + wanted <= length;
         at += size_t(utf8::first(text + at, length - at).bytes)) {
        if (std::memcmp(text + at, search, wanted) == 0 &&
            utf8::isBoundary(text + at, length - at, wanted))
            return int(utf8::indexAt(text, at));
    }
    return -1;
}

// A negative start or count reads as 0. The result is cut at 255
// characters.
void CQuire::ssReplaceStr(const char *source, int start, int count, char *dest,
                          const char *newText) {
    const size_t length = std::strlen(source);
    const size_t from = utf8::offsetOf(source, start > 0 ? size_t(start) : 0);
    const size_t to = from + utf8::offsetOf(source + from, count > 0 ? size_t(count) : 0);
    TextOut out(dest);
    if (from >= length) {
        out.put(source, length);
        return;
    }
    out.put(source, from);
    out.put(newText);
    if (to < length) out.put(source + to);
}

// A word is what follows a run of blanks (spaces and tabs), and the first
// character of the text: it starts with a capital, and the rest of every
// word is lower case.
void CQuire::ssProper(const char *source, char *dest) {
    TextOut out(dest);
    const char *p = source;
    if (!*p) return;
    putMapped(out, p, utf8::title);
    while (*p) {
        if (blank(*p)) {
            while (blank(*p)) out.put(*p++);
            if (!*p) return;
            putMapped(out, p, utf8::title);
        } else {
            putMapped(out, p, utf8::lower);
        }
    }
}

// As many whole copies as fit in 240 characters, and at least one whatever
// the count (a negative count included).
void CQuire::ssRepeat(const char *source, char *dest, int count) {
    TextOut out(dest);
    const long long length = (long long)utf8::count(source);
    if (count == 0 || length == 0) return;
    long long n = (long long)count * length;
    if (n >= 240) n = 240;
    n /= length;
    if (n < 1) n = 1;
    // Whole copies after the first, also where 240 characters take more
    // than 255 bytes.
    const size_t bytes = std::strlen(source);
    for (long long i = 0; i < n && (i == 0 || size_t(out.room()) >= bytes); ++i)
        out.put(source, bytes);
}

void CQuire::ssStripQuote(const char *source, char *dest) {
    TextOut out(dest);
    for (const char *p = source; *p; ++p)
        if (*p != '"') out.put(*p);
}

// A text already as long as its buffer allows is left as it is.
char *CQuire::ssStrcatch(char *text, unsigned char character) {
    const size_t length = std::strlen(text);
    if (length < size_t(kMaxText)) {
        text[length] = char(character);
        text[length + 1] = '\0';
    }
    return text;
}

// A length of 0 or below leaves the buffer as it is.
void CQuire::ssFillChar(char *buffer, char character, int length) {
    if (length <= 0) return;
    if (length > kMaxText) length = kMaxText;
    std::memset(buffer, character, size_t(length));
    buffer[length] = '\0';
}
