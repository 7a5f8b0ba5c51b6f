// The text-sheet library: its syntax, its messages, and the round trips a
// program relies on (text -> sheet -> text, and through a .qsf file).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQuire.h"
#include "quire_test.h"
#include "scratch_dir.h"
#include "textsheet.h"

namespace {

// Checks the text-sheet reader and writer against a live engine. Text goes through readText into
// the cells, names, widths and formats of a CQuire, and writeText turns the engine's contents back
// into text. Collected receives the reader's messages through the callback in its options, so a
// test can assert on them or print them when a read fails. Round trips fill a second engine from
// the written text or from a saved file, and its text or cells must then match the first.
struct Collected {
    std::vector<textsheet::Message> messages;
    // The callback holds a pointer to this object, so the Collected must stay alive and in place
    // for as long as the returned options are used.
    textsheet::Options options(bool strict = false) {
        textsheet::Options o;
        o.strict = strict;
        o.messages = [this](const textsheet::Message &m) { messages.push_back(m); };
        return o;
    }
    std::string all() const {
        std::string s;
        for (const auto &m : messages)
            s += std::string(m.severity == textsheet::Severity::Error ? "E " : "W ") + m.where +
                 ": " + m.text + "\n";
        return s;
    }
};

// Takes col and row from 0, like the other cell calls here, and adds 1 because this engine entry
// counts from 1: (2, 1) is passed on as 3, 2, which is C2.
std::string formulaAt(CQuire &q, short col, short row) {
    char text[2048] = {};
    q.sslib_get_formula_from_SS(short(col + 1), short(row + 1), text, short(sizeof text));
    return text;
}

class TextSheet : public EngineTest {};

TEST_F(TextSheet, NamesMayBeUsedBeforeTheirLineAndFillsMoveRelativeReferences) {
    Collected c;
    const auto r = textsheet::readText(q,
                                       "B1\t2\n"
                                       "C2..E2\t+B2*RATE+$B$1\n"  // RATE is defined below
                                       "B2\t10\n"
                                       "A4..A6\t'same\n"
                                       "@name RATE B1\n",
                                       "t.qst", c.options());
    ASSERT_TRUE(r.ok()) << c.all();
    // B1, B2, the three cells of C2..E2 and the three of A4..A6 make 8; the @name line adds none.
    EXPECT_EQ(r.stored, 8);
    EXPECT_EQ(formulaAt(q, 2, 1), "+B2*RATE+$B$1");
    // E2 lies two columns right of C2, where the fill starts, so B2 has become D2, while $B$1 and
    // the name RATE stay as typed.
    EXPECT_EQ(formulaAt(q, 4, 1), "+D2*RATE+$B$1");
    q.sslib_recalc(1);
    EXPECT_DOUBLE_EQ(q.ssGetValue(2, 1), 22);   // 10*2+2
    EXPECT_DOUBLE_EQ(q.ssGetValue(4, 1), 94);  // D2 46, E2 46*2+2
    char label[256];
    q.ssGetCellLabel(0, 5, label);
    EXPECT_STREQ(label, "'same");
}

TEST_F(TextSheet, FormatsAndWidthsSurviveASaveAndALoad) {
    ScratchDir dir;
    Collected c;
    const std::string text =
        "@width A 20\n@width C..D 9\n@name IN B1..B2\n"
        "B1\t1234.5\nB2\t0.125\nB3\t+B1*B2\nA1\tkeep\n"
        "@format B1 comma 2\n@format B2..B3 percent 1\n";
    ASSERT_TRUE(textsheet::readText(q, text, "f.qst", c.options()).ok()) << c.all();
    const std::string written = textsheet::writeText(q);
    EXPECT_NE(written.find("@width C..D 9\n"), std::string::npos) << written;
    // The single @format line over B2..B3 comes back as one line per cell, unlike the widths,
    // which stay joined as C..D.
    EXPECT_NE(written.find("@format B2 percent 1\n@format B3 percent 1\n"), std::string::npos) << written;

    std::string path = dir.path("f.qsf");
    ASSERT_EQ(q.sslib_write_to_wks_file(&path[0]), 0);
    CQuire loaded;
    ASSERT_NE(loaded.sslib_open(&path[0], nullptr), nullptr);
    EXPECT_EQ(textsheet::columnWidth(loaded, 0), 20);
    EXPECT_EQ(textsheet::columnWidth(loaded, 3), 9);
    // Column B had no @width line, and 0 is the answer for such a column.
    EXPECT_EQ(textsheet::columnWidth(loaded, 1), 0);
    // Compared with written and not with text, since the writer has a layout of its own, such as
    // the split @format lines.
    EXPECT_EQ(textsheet::writeText(loaded), written);
    loaded.sslib_close();

    // Text to text: what was written reads back to the same text.
    CQuire again;
    ASSERT_TRUE(textsheet::readText(again, written, "again.qst").ok());
    EXPECT_EQ(textsheet::writeText(again), written);
    again.sslib_close();
}

TEST_F(TextSheet, AnyByteOfALabelAndTheUsedRangeReadBack) {
    // The label holds a carriage return followed by what looks like a line for B2. Taken as a line
    // break, it would end the label early and put a formula into B2.
    char text[] = "'note\rB2\t+6*7";
    ASSERT_EQ(q.ssPutLabel(0, 0, text), 1);
    char tabbed[] = "'a\tb\\c\x01";
    ASSERT_EQ(q.ssPutLabel(1, 0, tabbed), 1);
    ASSERT_EQ(q.ssPutValue(0, 1, -0.0), 1);
    ASSERT_NE(q.ssCreateCell(5, 9), nullptr);  // widens the used range, holds nothing
    const std::string written = textsheet::writeText(q);
    EXPECT_EQ(written.find("\nB2\t+6*7"), std::string::npos) << "a label never becomes a cell";
    // The negative zero put into A2 is written without its sign.
    EXPECT_NE(written.find("\nA2\t0\n"), std::string::npos) << written;

    CQuire back;
    Collected c;
    ASSERT_TRUE(textsheet::readText(back, written, "back.qst", c.options()).ok()) << c.all();
    char label[256];
    back.ssGetCellLabel(0, 0, label);
    EXPECT_STREQ(label, text);
    back.ssGetCellLabel(1, 0, label);
    EXPECT_STREQ(label, tabbed);
    EXPECT_EQ(back.ssGetCellAddr(1, 1), nullptr);
    // Only the empty cell F10 reaches column 5 and row 9, so the written text must carry the used
    // range apart from any cell's contents.
    EXPECT_EQ(back.usedRange.col2, 5);
    EXPECT_EQ(back.usedRange.row2, 9);
    back.sslib_close();
}

// Each line alone: whether it is refused, warned of, or taken.
TEST_F(TextSheet, RefusalsAndWarningsNameTheLine) {
    struct Case {
        const char *text;
        bool error;          // refused (else a warning)
        const char *message;
    } cases[] = {
        {"A1\t+A2..A3", true, "A1: a range stands where a value is wanted"},
        {"A1\t+(", true, "not a valid formula"},
        {"A0\t1", true, "'A0' is not a cell address"},
        {"@name 1X A1", true, "not a usable name"},
        {"@width A 0", true, "a column width is 1 to 240"},
        {"@format A1 fancy", true, "unknown format 'fancy'"},
        {"@text A1\tbad\\q", true, "a broken escape"},
        {"@colour A1 red", true, "unknown line @colour"},
        {"A1\t200 ", false, "because of its blanks"},
        {"A1\t1,000", false, "without thousands separators"},
        {"A1\t12%", false, "write a percentage as a fraction"},
        {"A1\t1/(1+$B$38/100)^B71", false, "it would be a formula if it began with +"},
        {"A1\t1\nA1\t2", false, "A1 is given again (first on line 1)"},
        {"@name X A1\n@name X A2", false, "the name X is defined again"},
    };
    for (const Case &k : cases) {
        for (bool strict : {false, true}) {
            // A new engine for each run keeps an A1 or a name X left by an earlier case from
            // adding a message of its own.
            CQuire e;
            Collected c;
            const auto r = textsheet::readText(e, std::string(k.text) + "\nB5\t7\n", "s.qst",
                                               c.options(strict));
            ASSERT_EQ(c.messages.size(), 1u) << k.text << "\n" << c.all();
            // Strict reading turns a warning into a refusal: "A1\t1,000" is taken with a warning
            // at first, then refused on the second pass, with the same message text.
            const bool refused = k.error || strict;
            EXPECT_EQ(c.messages[0].severity == textsheet::Severity::Error, refused) << k.text;
            EXPECT_NE(c.messages[0].text.find(k.message), std::string::npos) << c.all();
            EXPECT_EQ(c.messages[0].where.compare(0, 6, "s.qst:"), 0) << c.all();
            EXPECT_EQ(r.ok(), !refused) << k.text;
            EXPECT_DOUBLE_EQ(e.ssGetValue(1, 4), 7) << "reading goes on: " << k.text;
            e.sslib_close();
        }
    }
}

TEST(TextSheetFormats, EveryFormatReadsBackByItsNameAndItsCode) {
    for (int byte = 0; byte < 0x80; ++byte) {
        const int type = byte >> 4;
        // The upper bits give the type and the low four bits its digits or variant, so 0x22 is
        // type 2 with 2. Types 5 and 6 are skipped whole, type 7 only at two variants.
        if (type == 5 || type == 6 || byte == 0x7D || byte == 0x7E) continue;  // no rendering
        const std::string name = textsheet::formatName(static_cast<unsigned char>(byte));
        // Starts at 0xFF, outside the tested bytes, so a parse that reports success without
        // setting it cannot pass.
        unsigned char back = 0xFF;
        ASSERT_TRUE(textsheet::parseFormat(name, &back)) << name;
        EXPECT_EQ(back, byte) << name;
    }
    unsigned char f = 0;
    for (const char *text : {"F2", "comma0", ",0", "P1", "Fixed 15", "D1", "+/-", "h"})
        EXPECT_TRUE(textsheet::parseFormat(text, &f)) << text;
    // Fixed 15 is accepted above and 16 refused here: the digits have four bits, which end at 15.
    for (const char *text : {"fixed 16", "fixed", "comma x", "date6", ""})
        EXPECT_FALSE(textsheet::parseFormat(text, &f)) << text;
}

TEST_F(TextSheet, InputsGoIntoCellsByAddressOrNameAndKeepTheirFormat) {
    ASSERT_TRUE(textsheet::readText(q, "@name PRICE B2\nB2\t1\nB3\t+PRICE*2\n@format B2 fixed 3\n",
                                    "i.qst").ok());
    const unsigned char before = q.ssGetCellAddr(1, 1)->format;
    std::string why;
    EXPECT_TRUE(textsheet::setAssignment(q, "PRICE=4", &why)) << why;
    EXPECT_TRUE(textsheet::setAssignment(q, "B4=+B3+1", &why)) << why;
    EXPECT_EQ(q.ssGetCellAddr(1, 1)->format, before);
    q.sslib_recalc(1);
    // PRICE=4 went into B2, so B3 is 4*2 = 8 and B4, set by the second assignment, is 8+1 = 9.
    EXPECT_DOUBLE_EQ(q.ssGetValue(1, 3), 9);
    EXPECT_FALSE(textsheet::setAssignment(q, "NOWHERE=1", &why));
    EXPECT_NE(why.find("no range name"), std::string::npos) << why;
    EXPECT_FALSE(textsheet::setAssignment(q, "B5=+(", &why));
    EXPECT_NE(why.find("not a valid formula"), std::string::npos) << why;
    // Without an = there is nothing to assign, so a bare address is refused too.
    EXPECT_FALSE(textsheet::setAssignment(q, "B5", &why));
}

}  // namespace
