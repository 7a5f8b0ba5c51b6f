// Small text routines of the string @functions.
//
// Every destination is an evaluation text buffer of 256 bytes: whatever the
// inputs, a routine writes at most 255 characters and the terminator.
#include <cstring>

#include "CQuire.h"
#include "stack.h"

using evalstack::kMaxText;

namespace {

// Appends to a destination of kMaxText characters and a terminator,
// dropping whatever does not fit.
class TextOut {
public:
    explicit TextOut(char *dest) : dest_(dest) {}
    ~TextOut() { dest_[length_] = '\0'; }
    void put(char c) {
        if (length_ < kMaxText) dest_[length_++] = c;
    }
    void put(const char *text, size_t n) {
        const size_t room = size_t(kMaxText - length_);
        if (n > room) n = room;
        std::memcpy(dest_ + length_, text, n);
        length_ += int(n);
    }
    void put(const char *text) { put(text, std::strlen(text)); }
    int room() const { return kMaxText - length_; }
    int length() const { return length_; }

private:
    char *dest_;
    int length_ = 0;
};

bool blank(char c) { return c == ' ' || c == '\t'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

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

// A negative start finds nothing, like one past the end.
int CQuire::ssFindLoc(const char *search, const char *text, int start) {
    if (start < 0 || size_t(start) > std::strlen(text) || search[0] == '\0') return -1;
    const char *found = std::strstr(text + start, search);
    return found ? int(found - text) : -1;
}

// A negative start or count reads as 0. The result is cut at 255
// characters.
void CQuire::ssReplaceStr(const char *source, int start, int count, char *dest,
                          const char *newText) {
    const size_t length = std::strlen(source);
    const size_t from = start > 0 ? size_t(start) : 0;
    const size_t skip = count > 0 ? size_t(count) : 0;
    TextOut out(dest);
    if (from >= length) {
        out.put(source, length);
        return;
    }
    out.put(source, from);
    out.put(newText);
    if (from + skip < length) out.put(source + from + skip);
}

// A word is what follows a run of blanks (spaces and tabs), and the first
// character of the text: it starts with a capital, and the rest of every
// word is lower case.
void CQuire::ssProper(const char *source, char *dest) {
    TextOut out(dest);
    const char *p = source;
    if (!*p) return;
    out.put(upper(*p++));
    while (*p) {
        if (blank(*p)) {
            while (blank(*p)) out.put(*p++);
            if (!*p) return;
            out.put(upper(*p++));
        } else {
            out.put(lower(*p++));
        }
    }
}

// As many whole copies as fit in 240 characters, and at least one whatever
// the count (a negative count included).
void CQuire::ssRepeat(const char *source, char *dest, int count) {
    TextOut out(dest);
    const long long length = (long long)std::strlen(source);
    if (count == 0 || length == 0) return;
    long long n = (long long)count * length;
    if (n >= 240) n = 240;
    n /= length;
    if (n < 1) n = 1;
    for (long long i = 0; i < n && out.room() > 0; ++i) out.put(source, size_t(length));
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
