// Cell and range addresses, range utilities, label matching and label
// addressing.
#include "quire_test.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "sheetfile.h"

namespace {

// The expected col and row are unsigned because a part written without a dollar sign comes back
// with its high bits set: 0xFF00 over the column index, 0xE000 over the row index. A part with a
// dollar sign is the bare zero-based index, so "a$1" gives column 0xFF00 and row 0.
struct CellCase {
    const char *text;
    bool valid;
    unsigned short col, row;  // as returned, parse encoding included
    int consumed;             // characters read
};

// The table sits on both sides of each limit: column IV (255) and row 8192 (index 8191) are the
// last that parse, while IW, row 0 and row 8193 fail. The twenty-digit row has to fail too, not
// wrap round to a row in range.
TEST_F(EngineTest, ReadingOneCell) {
    const CellCase cases[] = {
        {"A1", true, 0xFF00, 0xE000, 2},      {"$A$1", true, 0, 0, 4},
        {"a$1", true, 0xFF00, 0, 3},          {"$a1", true, 0, 0xE000, 3},
        {"IV8192", true, 0xFFFF, 0xFFFF, 6},  {"$IV$8192", true, 255, 8191, 8},
        {"AA1", true, 0xFF00 | 26, 0xE000, 3}, {"az10", true, 0xFF00 | 51, 0xE000 | 9, 4},
        {"BA1", true, 0xFF00 | 52, 0xE000, 3}, {"A007", true, 0xFF00, 0xE000 | 6, 4},
        {"B2..C3", true, 0xFF01, 0xE001, 2},  {"C3+1", true, 0xFF02, 0xE002, 2},
        {"IW1", false, 0, 0, 0},  {"ZZ1", false, 0, 0, 0},    {"A0", false, 0, 0, 0},
        {"A8193", false, 0, 0, 0}, {"A99999", false, 0, 0, 0}, {"1A", false, 0, 0, 0},
        {"$", false, 0, 0, 0},    {"", false, 0, 0, 0},       {"A", false, 0, 0, 0},
        {"A$", false, 0, 0, 0},   {"$$A1", false, 0, 0, 0},   {"ABC1", false, 0, 0, 0},
        {"A99999999999999999999", false, 0, 0, 0},
    };
    for (const CellCase &c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        short col = -1, row = -1;
        // A null return is the only sign of failure. Otherwise the pointer stands just after the
        // address, and text that follows is no error: "B2..C3" stops after two characters, which
        // lets a caller go on from there.
        char *end = q.ssStrToCell(text, &col, &row);
        if (!c.valid) {
            EXPECT_EQ(end, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_EQ(end - text, c.consumed) << c.text;
        // Without the cast the check would fail on relative parts: 0xFF00 held in a short is -256
        // and would be compared with 65280.
        EXPECT_EQ(uint16_t(col), c.col) << c.text;
        EXPECT_EQ(uint16_t(row), c.row) << c.text;
        EXPECT_EQ(col & 0xFF, c.col & 0xFF) << c.text;
    }
}

// With strip 1 the corners come back as plain indexes; with 0 they keep the relative bits of the
// single-cell parser. For rows with valid false, range and rest are placeholders that the loop
// doesn't look at.
struct RangeCase {
    const char *text;
    short strip;
    bool valid;
    RangeType range;
    const char *rest;  // what follows the result position
};

// A single address fills both corners. The returned position differs by form: after a lone cell
// one following character is skipped, so "A1,B2" leaves "B2", but after two corners the comma
// stays, so "A1..B2,C3" leaves ",C3". One or two dots separate corners, three do not. Text up to a
// colon is dropped as a qualifier, which is why "A1:B2" reads as B2 alone.
TEST_F(EngineTest, ReadingRanges) {
    const RangeCase cases[] = {
        {"A1", 1, true, {0, 0, 0, 0}, ""},
        {"$A$1", 1, true, {0, 0, 0, 0}, ""},
        {"a$1", 1, true, {0, 0, 0, 0}, ""},
        {"A1", 0, true, {short(0xFF00), short(0xE000), short(0xFF00), short(0xE000)}, ""},
        {"A1.B2", 1, true, {0, 0, 1, 1}, ""},
        {"A1..B2", 1, true, {0, 0, 1, 1}, ""},
        {"B5..A1", 1, true, {1, 4, 0, 0}, ""},  // corners kept as written
        {"A1..B2,C3", 1, true, {0, 0, 1, 1}, ",C3"},
        {"a1...b2", 1, false, {0, 0, 0, 0}, ""},
        {"A1X", 1, true, {0, 0, 0, 0}, ""},    // just after the X
        {"A1,B2", 1, true, {0, 0, 0, 0}, "B2"},
        {"A1..X", 1, false, {0, 0, 0, 0}, ""},
        {"S1:A1..S1:B5", 1, true, {0, 0, 1, 4}, ""},
        {"X:C3", 1, true, {2, 2, 2, 2}, ""},
        {"A1:B2", 1, true, {1, 1, 1, 1}, ""},  // a colon never separates corners
        {"F:A1..B2", 1, true, {0, 0, 1, 1}, ""},
        {"TOTAL", 1, false, {0, 0, 0, 0}, ""},
        {"", 1, false, {0, 0, 0, 0}, ""},
    };
    for (const RangeCase &c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        // No case expects -7, so a field the parser leaves unwritten shows up as a mismatch.
        RangeType r{-7, -7, -7, -7};
        char *end = q.ssStrToRange(text, &r, c.strip);
        if (!c.valid) {
            EXPECT_EQ(end, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(end, nullptr) << c.text;
        // The rest is compared as text, not as an offset into c.text, because stripping qualifiers
        // shortens the buffer while it is parsed.
        EXPECT_STREQ(end, c.rest) << c.text;
        EXPECT_EQ(r.col1, c.range.col1) << c.text;
        EXPECT_EQ(r.row1, c.range.row1) << c.text;
        EXPECT_EQ(r.col2, c.range.col2) << c.text;
        EXPECT_EQ(r.row2, c.range.row2) << c.text;
    }
}

// The parser edits its argument, so callers must pass a writable buffer and keep their own copy if
// they still need the qualifiers.
TEST_F(EngineTest, QualifiersAreStrippedInPlace) {
    char text[] = "S1:A1..S1:B5";
    RangeType r;
    q.ssStrToRange(text, &r, 1);
    EXPECT_STREQ(text, "A1..B5");
    char name[] = "x:c3";
    q.ssStrToRange(name, &r, 1);
    EXPECT_STREQ(name, "c3");  // a valid address is not upper-cased
}

// Range names come from the worksheet-file library; a text that is no
// address, or is followed by more text, is looked up by name.
TEST_F(EngineTest, RangeNames) {
    if (wkslr_define(q.fileContext, "COSTS", 2, 3, 4, 9) != 0)
        GTEST_SKIP() << "range names are not available in this build";
    // The name is found whatever its case, and a qualifier is dropped before the look-up, so all
    // three spellings must give C4..E10.
    struct {
        const char *text;
        RangeType range;
    } named[] = {{"COSTS", {2, 3, 4, 9}}, {"costs", {2, 3, 4, 9}}, {"x:Costs", {2, 3, 4, 9}}};
    for (const auto &c : named) {
        char text[32];
        std::strcpy(text, c.text);
        RangeType r{};
        char *end = q.ssStrToRange(text, &r, 1);
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_EQ(*end, '\0');
        EXPECT_EQ(r.col1, 2);
        EXPECT_EQ(r.row1, 3);
        EXPECT_EQ(r.col2, 4);
        EXPECT_EQ(r.row2, 9);
    }
    char lower[] = "costs";
    RangeType r{};
    q.ssStrToRange(lower, &r, 1);
    EXPECT_STREQ(lower, "COSTS");  // the look-up upper-cases the caller's text
    char unknown[] = "PROFIT";
    // An unknown name gives the same null as a malformed address; the caller can't tell the two
    // apart.
    EXPECT_EQ(q.ssStrToRange(unknown, &r, 1), nullptr);
    wkslr_clear(q.fileContext);
}

TEST_F(EngineTest, WritingAddresses) {
    char buf[32];
    struct {
        short col, row;
        const char *text;
    } abs[] = {{0, 0, "A1"},     {25, 9, "Z10"},     {26, 0, "AA1"},
               {51, 0, "AZ1"},   {52, 0, "BA1"},     {255, 8191, "IV8192"},
               {short(0xFF00), short(0xE000), "A1"}, {short(0xFF02), short(0xE004), "C5"}};
    for (const auto &c : abs) EXPECT_STREQ(q.ssAbsCellToStr(buf, c.col, c.row), c.text);

    // Here the top bit, 0x8000, marks a relative part whose low bits are an offset from the base
    // cell; a part without it is absolute and gets a dollar sign. Sums wrap at 256 columns and
    // 8192 rows: offset 1 from column 255 is 256, which wraps to 0 and prints A, and offset 0xFF
    // from column 0 acts as one step left, to IV.
    struct {
        short col, row, baseCol, baseRow;
        const char *text;
    } rel[] = {{short(0x8002), short(0x8000), 3, 4, "F5"},
               {2, 4, 3, 4, "$C$5"},
               {short(0x8000 | 0xFF), short(0x8000 | 0x1FFF), 0, 0, "IV8192"},  // one left, one up
               {short(0x8001), 7, 255, 0, "A$8"},
               {255, short(0x8000), 0, 8191, "$IV8192"}};
    for (const auto &c : rel)
        EXPECT_STREQ(q.ssCellToStr(buf, c.col, c.row, c.baseCol, c.baseRow), c.text);

    // Stray high bits of an absolute part do not widen the text.
    std::memset(buf, '#', sizeof buf);
    // Both top bits are clear, so both parts are absolute. The limit of 8 is the length of
    // "$IV$8192", the longest address there is.
    q.ssCellToStr(buf, 0x7FFF, 0x7FFF, 0, 0);
    EXPECT_LE(std::strlen(buf), 8u);

    RangeType one{2, 2, 2, 2}, two{0, 0, 1, 1}, wide{26, 0, 255, 8191};
    q.ssRangeToStr(&one, buf);
    EXPECT_STREQ(buf, "C3");
    q.ssRangeToStr(&two, buf);
    EXPECT_STREQ(buf, "A1..B2");
    q.ssRangeToStr(&wide, buf);
    EXPECT_STREQ(buf, "AA1..IV8192");
}

// Every column is crossed with rows at the ends and where the number of digits matters. The text
// has no dollar signs, so the parser returns relative parts and the masks are needed: column 26,
// row 98 is written "AA99" and read back as 0xFF1A and 0xE062.
TEST_F(EngineTest, AddressTextRoundTrip) {
    char buf[16];
    for (int col = 0; col < 256; ++col) {
        for (int row : {0, 1, 98, 8190, 8191}) {
            q.ssAbsCellToStr(buf, short(col), short(row));
            short c, r;
            ASSERT_NE(q.ssStrToCell(buf, &c, &r), nullptr) << buf;
            EXPECT_EQ(c & 0xFF, col);
            EXPECT_EQ(r & 0x1FFF, row);
        }
    }
}

TEST_F(EngineTest, RangeUtilities) {
    RangeType r{5, 9, 2, 3};
    q.ssOrderRange(&r);
    EXPECT_EQ(r.col1, 2);
    EXPECT_EQ(r.row1, 3);
    EXPECT_EQ(r.col2, 5);
    EXPECT_EQ(r.row2, 9);

    EXPECT_EQ(q.ssSameRow(&r), 0);
    EXPECT_EQ(q.ssSameCol(&r), 0);
    RangeType line{1, 4, 7, 4};
    EXPECT_EQ(q.ssSameRow(&line), 1);
    RangeType column{3, 1, 3, 9};
    EXPECT_EQ(q.ssSameCol(&column), 1);

    // Both corners belong to the range, which by now has been ordered to columns 2 to 5 and rows 3
    // to 9.
    EXPECT_EQ(q.sslib_in_range(&r, 2, 3), 1);
    EXPECT_EQ(q.sslib_in_range(&r, 5, 9), 1);
    EXPECT_EQ(q.sslib_in_range(&r, 6, 9), 0);
    EXPECT_EQ(q.sslib_in_range(&r, 2, 2), 0);
    // A null range, or one whose col2 is -1, means no restriction, so even cells far from the
    // other corner count as inside.
    EXPECT_EQ(q.sslib_in_range(nullptr, 100, 100), 1);
    RangeType unrestricted{7, 7, -1, 7};
    EXPECT_EQ(q.sslib_in_range(&unrestricted, 0, 0), 1);
}

TEST_F(EngineTest, FixRangeOrdersAndWidensTheUsedRange) {
    q.ssPutValue(3, 3, 1);
    q.ssPutValue(4, 5, 1);
    // Taken after the two puts, as the top left corner is only ever expected to move outwards from
    // where it already was.
    RangeType before = q.usedRange;
    RangeType r{10, 20, 1, 2};
    q.ssFixRange(&r);
    EXPECT_EQ(r.col1, 1);
    EXPECT_EQ(r.row1, 2);
    EXPECT_EQ(r.col2, 10);
    EXPECT_EQ(r.row2, 20);
    EXPECT_EQ(q.usedRange.col1, std::min<short>(before.col1, 1));
    EXPECT_EQ(q.usedRange.row1, std::min<short>(before.row1, 2));
    EXPECT_EQ(q.usedRange.col2, 10);
    EXPECT_EQ(q.usedRange.row2, 20);
    // A range within the used range must not shrink it.
    RangeType inside{4, 4, 5, 5};
    q.ssFixRange(&inside);
    EXPECT_EQ(q.usedRange.col2, 10);
    EXPECT_EQ(q.usedRange.row2, 20);
}

// A match returns 1, unlike the C function's 0. The comparison stops with a match as soon as
// either text ends or a star is reached, so "TOT" matches "TOTAL" and whatever follows a star is
// ignored: "AB" matches "A*Z". Case counts here.
TEST(LabelPatterns, StrcmpRules) {
    CQuire q;
    struct {
        const char *text, *pattern;
        int match;
    } cases[] = {{"TOTAL", "TOT*", 1},  {"TOTAL", "T?TAL", 1}, {"TOT", "TOTAL", 1},
                 {"TOTAL", "TOT", 1},   {"X", "", 1},          {"", "X", 1},
                 {"TOTAL", "TAX", 0},   {"TOTAL", "total", 0}, {"TOTAL", "*", 1},
                 {"TOTAL", "?OTAX", 0}, {"AB", "A*Z", 1},      {"TAX", "T*", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(q.ssStrcmp(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

// Unlike ssStrcmp, ssLabelCmp ignores case. It compares the stored text with its alignment prefix,
// so a pattern needs the prefix itself or a question mark in first place.
TEST_F(EngineTest, LabelAndValueComparisons) {
    q.ssPutLabel(0, 0, "Total");
    q.ssPutValue(1, 0, 2.5);
    EXPECT_EQ(q.ssLabelCmp(0, 0, "?TOTAL"), 1);  // upper case, prefix included
    EXPECT_EQ(q.ssLabelCmp(0, 0, "?tot*"), 1);
    EXPECT_EQ(q.ssLabelCmp(0, 0, "TOTAL"), 0);   // the prefix is part of the text
    EXPECT_EQ(q.ssLabelCmp(0, 0, "'TOTAL"), 1);
    char stored[256];
    q.ssGetCellLabel(0, 0, stored);
    EXPECT_STREQ(stored, "'Total");  // the cell's text is left alone
    EXPECT_EQ(q.ssLabelCmp(1, 0, "*"), 0);  // a number is no label
    EXPECT_EQ(q.ssLabelCmp(9, 9, "*"), 0);  // nor is a missing cell

    EXPECT_EQ(q.ssValcmp(1, 0, 2.5), 1);
    EXPECT_EQ(q.ssValcmp(1, 0, 2.0), 0);
    // A label or a missing cell does not count as zero, and NaN equals nothing, not even NaN.
    EXPECT_EQ(q.ssValcmp(0, 0, 0.0), 0);
    EXPECT_EQ(q.ssValcmp(9, 9, 0.0), 0);
    q.ssPutValue(2, 0, std::nan(""));
    EXPECT_EQ(q.ssValcmp(2, 0, std::nan("")), 0);
}

// A small table: column headers in row 1 from column B, row headers in
// column A.
class LabelTable : public EngineTest {
protected:
    // This override hides the base SetUp, so it has to be called, and before the first cell is
    // written. The headers mix labels and numbers on purpose, and D1 and A5 fix the edges of the
    // used range that the look-ups depend on.
    void SetUp() override {
        EngineTest::SetUp();
        q.ssPutLabel(1, 0, "Jan");
        q.ssPutValue(2, 0, 1995);
        q.ssPutLabel(3, 0, "Last");  // the last used column
        q.ssPutLabel(0, 1, "Cost");
        q.ssPutLabel(0, 2, "Tax");
        q.ssPutValue(0, 3, 7);
        q.ssPutLabel(0, 4, "Total");  // the last used row
        q.ssPutValue(1, 1, 10);
        q.ssPutValue(2, 2, 2.5);
        q.ssPutLabel(3, 4, "end");
    }
};

TEST_F(LabelTable, LabelToCell) {
    // Each header is searched on its own: a missing one gives 0 for its index while the other is
    // still reported, so "Feb" with "Cost" gives column 0, row 1. Numeric headers match by value
    // ("1995.0" finds 1995), and the first match wins: "T*" stops at Tax, before Total.
    struct {
        const char *colLabel, *rowLabel;
        int found;
        short col, row;
    } cases[] = {
        {"Jan", "Cost", 1, 1, 1},   {"jan", "TAX", 1, 1, 2},   {"1995", "Tax", 1, 2, 2},
        {"1995.0", "7", 1, 2, 3},   {"J*", "T*", 1, 1, 2},     {"Jan", "Total", 1, 1, 4},
        {"Last", "Cost", 0, 0, 1},  // never found in the last used column
        {"Feb", "Cost", 0, 0, 1},   {"Jan", "Nothing", 0, 1, 0},
    };
    for (const auto &c : cases) {
        // Starting from -1 proves that both outputs are written even when the look-up fails.
        short col = -1, row = -1;
        EXPECT_EQ(q.ssLabelToCell(c.colLabel, c.rowLabel, &col, &row), c.found)
            << c.colLabel << " / " << c.rowLabel;
        EXPECT_EQ(col, c.col) << c.colLabel;
        EXPECT_EQ(row, c.row) << c.rowLabel;
    }
}

TEST_F(LabelTable, CellToLabel) {
    char colLabel[256], rowLabel[256];
    EXPECT_EQ(q.ssCellToLabel(colLabel, rowLabel, 1, 1), 1);
    EXPECT_STREQ(colLabel, "Jan");
    EXPECT_STREQ(rowLabel, "Cost");
    // C4 itself is empty; only the headers of its column and row matter.
    EXPECT_EQ(q.ssCellToLabel(colLabel, rowLabel, 2, 3), 1);
    EXPECT_STREQ(colLabel, "1995");
    EXPECT_STREQ(rowLabel, "7");
    // With A3 emptied, the row has no header, and one missing header is enough to return 0.
    q.ssDelContents(0, 2);
    EXPECT_EQ(q.ssCellToLabel(colLabel, rowLabel, 1, 2), 0);

    char text[256];
    q.ssPutValue(5, 5, 3);
    EXPECT_EQ(q.ssCellToLabel_Qv(5, 5, text), 1);
    EXPECT_STREQ(text, "3");
    // Whole numbers within 32 bits are written without decimals, others with six.
    q.ssPutValue(5, 5, 2.5);
    EXPECT_EQ(q.ssCellToLabel_Qv(5, 5, text), 1);
    EXPECT_STREQ(text, "2.500000");
    q.ssPutValue(5, 5, -4e9);  // beyond 32 bits
    EXPECT_EQ(q.ssCellToLabel_Qv(5, 5, text), 1);
    EXPECT_STREQ(text, "-4000000000.000000");
    q.ssPutLabel(5, 5, "'Cost");
    EXPECT_EQ(q.ssCellToLabel_Qv(5, 5, text), 1);
    EXPECT_STREQ(text, "Cost");
    EXPECT_EQ(q.ssCellToLabel_Qv(9, 9, text), 0);
    // Written out in full with six decimals, 1e300 would take 308 characters and overrun the
    // caller's buffer.
    q.ssPutValue(5, 5, 1e300);  // a long number text stays within 256 bytes
    EXPECT_EQ(q.ssCellToLabel_Qv(5, 5, text), 1);
    EXPECT_LT(std::strlen(text), 256u);
}

}  // namespace
