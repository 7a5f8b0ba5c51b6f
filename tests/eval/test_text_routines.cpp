// The text routines called directly. Destinations are heap blocks of
// exactly 256 bytes, so that the sanitizer build sees any byte written past
// an evaluation text buffer.
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "quire_test.h"

namespace {

// The block starts full of '#' with no terminator, so str() ends properly only if the routine
// under test wrote its own zero byte. Without one the read would run off the heap block, which the
// sanitizer build reports.
struct Buffer {
    std::unique_ptr<char[]> bytes{new char[256]};
    Buffer() { std::memset(bytes.get(), '#', 256); }
    char *get() { return bytes.get(); }
    std::string str() const { return bytes.get(); }
};

// Longer than the 255 characters and terminator a Buffer can hold, so it forces each routine to
// cut.
const std::string k300(300, 'x');

}  // namespace

using TextRoutines = EngineTest;

// Spaces at both ends go and each inner run shrinks to one space, while tabs stay as ordinary
// characters.
TEST_F(TextRoutines, Trim) {
    struct {
        std::string source, want;
    } cases[] = {
        {"  a   b  ", "a b"}, {"abc", "abc"}, {"", ""}, {"   ", ""},
        {"\ta \t", "\ta \t"},  // only spaces count
        {k300, std::string(255, 'x')},
    };
    for (auto &c : cases) {
        Buffer out;
        q.ssTrim(c.source.c_str(), out.get());
        EXPECT_EQ(out.str(), c.want) << "[" << c.source << "]";
    }
    // Cut inside a gap: no trailing space is left.
    Buffer out;
    // After 254 characters only one more fits. Writing the gap's space there would leave no room
    // for the y and end the text in a space, so the result stops at 254.
    std::string source = std::string(254, 'x') + "   y";
    q.ssTrim(source.c_str(), out.get());
    EXPECT_EQ(out.str(), std::string(254, 'x'));
}

// Start and result both count from 0, and -1 means not found. An empty search text is not found
// even in an empty text, and a start that is negative or past the end gives -1 instead of being
// clamped.
TEST_F(TextRoutines, FindLoc) {
    struct {
        const char *search, *text;
        int start, want;
    } cases[] = {
        {"ab", "aab", 0, 1}, {"b", "abcb", 2, 3},  {"abc", "abc", 0, 0}, {"bc", "abc", 1, 1},
        {"x", "abc", 0, -1}, {"a", "abc", 4, -1},  {"c", "abc", 3, -1},  {"", "abc", 0, -1},
        {"", "", 0, -1},     {"a", "abc", -1, -1}, {"abcd", "abc", 0, -1},
    };
    for (auto &c : cases)
        EXPECT_EQ(q.ssFindLoc(c.search, c.text, c.start), c.want)
            << c.search << " in " << c.text << " from " << c.start;
}

// The start counts from 0. A start at or beyond the end returns the source unchanged, so the
// routine cannot be used to append. With a count of INT_MAX, start + count does not fit an int, so
// the end of the replaced part cannot be found by plain addition. The long rows cut at 255: 10 + 1
// + 244 characters in one, 100 + 155 in the other, where the source's tail is lost entirely.
TEST_F(TextRoutines, ReplaceStr) {
    struct {
        std::string source;
        int start, count;
        std::string added, want;
    } cases[] = {
        {"abcdef", 2, 2, "XY", "abXYef"},
        {"abcdef", 4, 10, "Z", "abcdZ"},
        {"abc", 5, 1, "Z", "abc"},
        {"abc", 3, 1, "Z", "abc"},
        {"abc", 0, 0, "Z", "Zabc"},
        {"abc", 1, 2, "", "a"},
        {"abc", -2, -1, "Z", "Zabc"},  // negatives read as 0
        {"abc", 1, INT_MAX, "Z", "aZ"},
        {k300, 10, 0, "Z", std::string(10, 'x') + "Z" + std::string(244, 'x')},
        {std::string(200, 'o'), 100, 0, std::string(200, 'n'),
         std::string(100, 'o') + std::string(155, 'n')},
    };
    for (auto &c : cases) {
        Buffer out;
        q.ssReplaceStr(c.source.c_str(), c.start, c.count, out.get(), c.added.c_str());
        EXPECT_EQ(out.str(), c.want) << c.source.substr(0, 10) << " " << c.start << " " << c.count;
    }
}

// A letter is raised at the very start or after a space, and other letters are lowered; a hyphen
// starts no word. The first character uses up the initial capital whatever it is, so "1st" keeps
// its small s and " ab cd" becomes " ab Cd".
TEST_F(TextRoutines, Proper) {
    struct {
        std::string source, want;
    } cases[] = {
        {"hello WORLD", "Hello World"}, {"a  b", "A  B"},   {"x-ray", "X-ray"},
        {" ab cd", " ab Cd"},           {"a \t b", "A \t B"}, {"ab ", "Ab "},
        {"1st place", "1st Place"},     {"", ""},           {"Q", "Q"},
        {k300, "X" + std::string(254, 'x')},
    };
    for (auto &c : cases) {
        Buffer out;
        q.ssProper(c.source.c_str(), out.get());
        EXPECT_EQ(out.str(), c.want) << "[" << c.source << "]";
    }
}

// Two limits apply. Further copies are added only while the total stays within 240, but the first
// copy is bound only by the 255 of the buffer, so a 255-character source comes back whole. A
// negative count still gives one copy, while 0 gives an empty text.
TEST_F(TextRoutines, Repeat) {
    const std::string long255(255, 'q');
    std::string copies80;
    // 80 copies of 3 characters make exactly 240, the longest repeated text allowed.
    for (int i = 0; i < 80; ++i) copies80 += "abc";
    struct {
        std::string source;
        int count;
        std::string want;
    } cases[] = {
        {"ab", 3, "ababab"},
        {"ab", 0, ""},
        {"", 5, ""},
        {"ab", -2, "ab"},
        {"abc", 80, copies80},
        {"abc", 81, copies80},  // 243 characters would pass 240
        {"x", INT_MAX, std::string(240, 'x')},
        {"x", INT_MIN, "x"},
        {long255, 2, long255},
        {k300, 1, std::string(255, 'x')},
    };
    for (auto &c : cases) {
        Buffer out;
        q.ssRepeat(c.source.c_str(), out.get(), c.count);
        EXPECT_EQ(out.str(), c.want) << c.source.substr(0, 10) << " x " << c.count;
    }
}

TEST_F(TextRoutines, StripQuoteStrcatchAndFillChar) {
    Buffer out;
    // Quotes are dropped wherever they stand, not just the outer pair.
    q.ssStripQuote("\"a\"b\"\"", out.get());
    EXPECT_EQ(out.str(), "ab");
    q.ssStripQuote((k300 + "\"").c_str(), out.get());
    EXPECT_EQ(out.str(), std::string(255, 'x'));

    // The character is added in place and the destination itself is returned.
    std::strcpy(out.get(), "ab");
    EXPECT_EQ(q.ssStrcatch(out.get(), 'c'), out.get());
    EXPECT_EQ(out.str(), "abc");
    // 255 characters and the terminator fill the block exactly, so one more character would push
    // the terminator past its end.
    std::memset(out.get(), 'y', 255);
    out.get()[255] = '\0';
    q.ssStrcatch(out.get(), 'z');
    EXPECT_EQ(out.str(), std::string(255, 'y')) << "a full text takes no more";

    // A length of 0 or less leaves the old text in place rather than emptying it, which is why
    // each buffer starts as "keep". 1000 is cut to 255.
    struct {
        int length;
        std::string want;
    } fills[] = {{3, "---"}, {0, "keep"}, {-5, "keep"}, {1000, std::string(255, '-')}};
    for (auto &f : fills) {
        Buffer b;
        std::strcpy(b.get(), "keep");
        q.ssFillChar(b.get(), '-', f.length);
        EXPECT_EQ(b.str(), f.want) << f.length;
    }
}
