// The delimited import and its tokenizer: fields to cells, the round trip
// from the export, what carries over from the old sheet, and the input it
// refuses or reports.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "engine/alloc.h"
#include "report_fixture.h"
#include "sheetfile.h"

namespace {

// ---- the tokenizer ----------------------------------------------------------

struct SplitCase {
    // The separator may be empty or null; both leave the text as one field.
    const char *text, *separator;
    std::vector<std::string> fields;
};

// The tokenizer works like strtok: the first call passes the text, later ones pass null and
// continue from the position it keeps. Two splits therefore cannot be interleaved.
std::vector<std::string> split(const char *text, const char *separator) {
    // The tokenizer takes a writable string, so the text is copied, with its terminating zero.
    std::vector<char> buffer(text, text + std::strlen(text) + 1);
    std::vector<std::string> out;
    for (char *f = gStrStrTok_forSS(buffer.data(), separator); f;
         f = gStrStrTok_forSS(nullptr, separator))
        out.emplace_back(f);
    return out;
}

TEST(Tokenizer, SplitsAtEverySeparatorKeepingEmptyFields) {
    // The separator is matched as a whole string from the left, and the search goes on right
    // behind it. "a;;;b" split at ";;" therefore gives "a" and ";b", and a single ";" in "b;c"
    // splits nothing.
    const SplitCase cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b,", ",", {"a", "b", ""}},
        {"", ",", {""}},
        {"a;;b;c", ";;", {"a", "b;c"}},
        {"a;;;b", ";;", {"a", ";b"}},
        {"no separator", "|", {"no separator"}},
        {"a,b", "", {"a,b"}},  // an empty separator finds nothing
        {"a,b", nullptr, {"a,b"}},
    };
    for (const SplitCase &c : cases)
        EXPECT_EQ(split(c.text, c.separator), c.fields) << c.text << " / " << c.separator;
    // This relies on the loop above having run its last split to the end.
    EXPECT_EQ(gStrStrTok_forSS(nullptr, ","), nullptr) << "a finished split stays finished";
}

// ---- the import ---------------------------------------------------------------

class Import : public ReportTest {
protected:
    // The texts the engine reports during a test, in order of arrival.
    std::vector<std::string> messages;
    void SetUp() override {
        ReportTest::SetUp();
        // The sink is a plain function pointer, so the lambda cannot capture; the vector reaches
        // it through the user pointer.
        wkswin_set_sink(
            [](const char *m, void *user) {
                static_cast<std::vector<std::string> *>(user)->emplace_back(m);
            },
            &messages);
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture's vector and has to be removed before the
        // vector is destroyed.
        wkswin_set_sink(nullptr, nullptr);
        ReportTest::TearDown();
    }
    // "n:value", "l:text" (label text without prefix), "-" (a cell without
    // content) or "" (no cell) for the cell at 0-based (col, row).
    std::string cell(int col, int row) {
        MemCell *m = q.ssGetCellAddr(short(col), short(row));
        if (!m) return "";
        if (m->Flag & CELL_NUMBER) {
            // The stream's default precision is six digits, so 1234567 comes out as
            // "n:1.23457e+06". Checks that need exact values must read the double itself.
            std::ostringstream s;
            s << "n:" << m->value;
            return s.str();
        }
        // The stored text includes its alignment character: a field abc gives "l:'abc".
        if ((m->Flag & CELL_TEXT) && m->text) return std::string("l:") + m->text;
        return "-";
    }
    // Tests often ask for one column more than they expect to be filled; a "" there proves that no
    // cell was created past the last field.
    std::vector<std::string> row(int r, int cols) {
        std::vector<std::string> v;
        for (int c = 0; c < cols; ++c) v.push_back(cell(c, r));
        return v;
    }
};

using Cells = std::vector<std::string>;

TEST_F(Import, FieldsBecomeNumbersAndLabels) {
    // A leading blank does not stop a field from being a number, but a trailing one does: " 7"
    // gives 7, while "3.5 " stays a label. A field that starts with ' or ^ brings its own
    // alignment character; other labels get a '. Formula-like texts such as +A1 become labels.
    writeText("in.txt",
              "1,abc,,2.5\n"
              "3.5 , 7,@SUM(A1),+A1,'quoted,^centred\n"
              "-1e3,+7, 12,\n");
    ASSERT_EQ(q.sslib_read_ascii("in.txt", ","), 0);
    EXPECT_EQ(row(0, 5), (Cells{"n:1", "l:'abc", "-", "n:2.5", ""}));
    EXPECT_EQ(row(1, 6), (Cells{"l:'3.5 ", "n:7", "l:'@SUM(A1)", "l:'+A1", "l:'quoted",
                                "l:^centred"}));
    EXPECT_EQ(row(2, 4), (Cells{"n:-1000", "n:7", "n:12", "-"}));
    EXPECT_EQ(q.Recalc->CTblEntrys, 1) << "no formula is created";
    // The line end of the last line yields one more row with one empty field.
    EXPECT_EQ(row(3, 2), (Cells{"-", ""}));
    EXPECT_EQ(cell(0, 4), "");
    EXPECT_TRUE(messages.empty());
}

TEST_F(Import, LongSeparatorsAndWindowsLineEnds) {
    writeText("in.txt", "a;;b\r\n;;x;;\r\nlast");
    // The carriage return belongs to the line end, so the first line's last field is "b" without
    // it. In ";;x;;" the separators at both ends give an empty field on either side of x.
    ASSERT_EQ(q.sslib_read_ascii("in.txt", ";;"), 0);
    EXPECT_EQ(row(0, 3), (Cells{"l:'a", "l:'b", ""}));
    EXPECT_EQ(row(1, 4), (Cells{"-", "l:'x", "-", ""}));
    EXPECT_EQ(row(2, 2), (Cells{"l:'last", ""}));
    EXPECT_EQ(cell(0, 3), "") << "no line end after the last line: no extra row";
}

// The export ends each line with a separator, which reads back as one more empty field: four
// columns become five, and the used range ends at column 4. The final line end adds a row of its
// own.
TEST_F(Import, ExportedSheetReadsBackWithOneMoreEmptyField) {
    putRow(0, {"Name", "12.5", "", "-3"});
    putRow(1, {"", "  padded", "1234567", "+B1*2"});
    putRow(2, {"0"});
    ASSERT_EQ(q.sslib_write_ascii("round.txt", "\t"), 0);
    CQuire back;
    ASSERT_EQ(back.sslib_read_ascii("round.txt", "\t"), 0);
    // The original sheet is closed before the swap, so that `q` holds the imported one and the
    // cell helpers can read it.
    q.sslib_close();
    std::swap(q.sheet, back.sheet);  // read the imported sheet through `q`
    std::swap(q.usedRange, back.usedRange);
    EXPECT_EQ(row(0, 5), (Cells{"l:'Name", "n:12.5", "-", "n:-3", "-"}));
    // The label lost its leading blanks in the export, and the formula comes back as its plain
    // result, 12.5 * 2 = 25.
    EXPECT_EQ(row(1, 5), (Cells{"-", "l:'padded", "n:1.23457e+06", "n:25", "-"}));
    EXPECT_EQ(row(2, 5), (Cells{"n:0", "-", "-", "-", "-"}));
    EXPECT_EQ(row(3, 2), (Cells{"-", ""}));
    EXPECT_EQ(q.usedRange.col2, 4);
    // Swapped back so that `back` closes the sheet it read and `q` can be given a new one.
    std::swap(q.sheet, back.sheet);
    back.sslib_close();
    q.sslib_new();
}

TEST_F(Import, TheFileNameAndVersionCarryOver) {
    q.sheet->fileName = quireStrdup("PLANT.QSF");
    // The first byte makes the header count as set; the other bytes start at zero.
    char header[QSF_HEADER_SIZE] = {1};
    std::strcpy(header + QSF_HEADER_VERSION_OFFSET, "5.0 build 12345678");
    SetQsfHeader(header);
    writeText("in.txt", "1\n");
    ASSERT_EQ(q.sslib_read_ascii("in.txt", ","), 0);
    ASSERT_NE(q.sheet->fileName, nullptr);
    EXPECT_STREQ(q.sheet->fileName, "PLANT.QSF");
    // The version put in the header has 18 characters, so its last three digits are cut.
    EXPECT_STREQ(q.version, "5.0 build 12345") << "carried over in 15 characters";
    EXPECT_EQ(GetQsfHeader(header), 0) << "the header was reset";
    EXPECT_EQ(cell(0, 0), "n:1");

    // The first import has used up the header, so this one finds no version to carry over; the
    // file name stays, because it comes from the old sheet.
    ASSERT_EQ(q.sslib_read_ascii("in.txt", ","), 0);
    EXPECT_STREQ(q.sheet->fileName, "PLANT.QSF");
    EXPECT_STREQ(q.version, "") << "no header, no version";
}

// The separator is checked before the old sheet is given up: D4 is still there afterwards, and A1
// did not receive the file's "a". Both entry points refuse it.
TEST_F(Import, EmptySeparatorIsRefusedBeforeAnythingChanges) {
    put(3, 3, "kept");
    writeText("in.txt", "a,b\n");
    EXPECT_EQ(q.sslib_read_ascii("in.txt", ""), -1);
    EXPECT_EQ(q.sslib_read_ascii("in.txt", nullptr), -1);
    EXPECT_EQ(q.ssread_ascii("in.txt", ""), -1);
    CQuire empty;
    EXPECT_EQ(empty.ssread_ascii("in.txt", ","), -1) << "no sheet to read into";
    EXPECT_EQ(cell(3, 3), "l:'kept");
    EXPECT_EQ(cell(0, 0), "");
}

// A file that cannot be opened changes nothing: not the sheet, not its
// name, not the header's version.
TEST_F(Import, AFileThatCannotBeOpenedKeepsTheSheet) {
    put(3, 3, "kept");
    put(0, 0, "12.5");
    q.sheet->fileName = quireStrdup("PLANT.QSF");
    // Comparing the pointer shows that the sheet itself stays, not a rebuilt copy with equal
    // cells.
    spreadsheet *before = q.sheet;
    // The cast gives all three elements one type, without which the braced list could not be
    // deduced. "." names a directory.
    for (const char *name : {"missing.txt", ".", static_cast<const char *>(nullptr)}) {
        EXPECT_EQ(q.sslib_read_ascii(name, ","), -2) << (name ? name : "null");
        EXPECT_EQ(q.sheet, before);
        EXPECT_EQ(cell(3, 3), "l:'kept");
        EXPECT_EQ(cell(0, 0), "n:12.5");
        EXPECT_STREQ(q.sheet->fileName, "PLANT.QSF");
    }
}

// A label whose text starts with an alignment character keeps it through
// the export and back.
TEST_F(Import, ALabelStartingWithAnAlignmentCharacterComesBack) {
    // In the first three labels the character after the prefix is itself an alignment character.
    // The export has to write the prefix as well, or the import would take that character for it.
    // The fourth is an ordinary right-aligned label.
    putRow(0, {"''abc", "'^up", "'\"right", "\"plain"});
    for (const char *separator : {",", "\t"}) {
        ASSERT_EQ(q.sslib_write_ascii("round.txt", separator), 0);
        CQuire back;
        ASSERT_EQ(back.sslib_read_ascii("round.txt", separator), 0);
        for (int c = 0; c < 3; ++c) {
            char shown[1024], again[1024];
            // These calls count rows and columns from 1, ssGetCellAddr below from 0.
            q.sslib_get_data_from_SS_for_disp(short(c + 1), 1, shown);
            back.sslib_get_data_from_SS_for_disp(short(c + 1), 1, again);
            // Both texts are stripped the same way, so the comparison is between what follows the
            // alignment character.
            q.ssStripLabelStart(shown);
            back.ssStripLabelStart(again);
            EXPECT_STREQ(again, shown) << "column " << c;
        }
        EXPECT_STREQ(back.ssGetCellAddr(0, 0)->text, "''abc");
        EXPECT_STREQ(back.ssGetCellAddr(3, 0)->text, "'plain") << "the text, left-aligned";
        back.sslib_close();
    }
}

// Random sheets of numbers: export and import give back the same doubles,
// bit for bit; -0 comes back as 0.
TEST_F(Import, ExportedNumbersReadBackBitForBit) {
    // The seed is fixed and the values are drawn with plain arithmetic instead of a library
    // distribution, whose results differ between standard libraries; a failing sheet can so be
    // repeated.
    std::mt19937_64 random(20270101);
    auto draw = [&]() -> double {
        switch (random() % 6) {
        case 0: {  // any finite double, subnormals included
            for (;;) {
                double v;
                const uint64_t bits = random();
                std::memcpy(&v, &bits, sizeof v);
                // Infinities and NaNs are drawn again, because the export writes them as ERR or NA
                // and they would not come back as numbers.
                if (std::isfinite(v)) return v;
            }
        }
        // Whole cents from -10000.00 to 10000.00.
        case 1: return double(int64_t(random() % 2000001) - 1000000) / 100.0;  // money
        // The shift leaves 53 bits, which a double holds exactly; the scale runs from 2^-100 to
        // 2^99.
        case 2: return std::ldexp(double(random() >> 11), int(random() % 200) - 100);
        case 3: return random() % 2 ? -0.0 : 0.0;
        case 4: return double(random() >> 11) * 1e-320;  // near and below the smallest normal
        default: return 1.0 / double(random() % 1000 + 1);
        }
    };
    for (int sheet = 0; sheet < 40; ++sheet) {
        SCOPED_TRACE("sheet " + std::to_string(sheet));
        // Each round starts from a new sheet, so no cell of the last one can stand in for a
        // missing one.
        q.sslib_close();
        ASSERT_NE(q.sslib_new(), nullptr);
        std::vector<double> values;
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 9; ++c) {
                values.push_back(draw());
                q.ssPutValue(short(c), short(r), values.back());
            }
        ASSERT_EQ(q.sslib_write_ascii("numbers.txt", ","), 0);
        CQuire back;
        ASSERT_EQ(back.sslib_read_ascii("numbers.txt", ","), 0);
        // The index i follows the order in which the values were pushed, row by row.
        for (int r = 0, i = 0; r < 12; ++r)
            for (int c = 0; c < 9; ++c, ++i) {
                // -0.0 == 0.0 is true, so either zero expects the positive one.
                const double want = values[i] == 0.0 ? 0.0 : values[i];
                double got = -1.0;
                ASSERT_EQ(back.ssGetCellDbl(short(c), short(r), &got), 1) << c << "," << r;
                uint64_t a, b;
                // The bits are compared because == would let a -0 pass for a 0.
                std::memcpy(&a, &want, sizeof a);
                std::memcpy(&b, &got, sizeof b);
                ASSERT_EQ(a, b) << "cell " << c << "," << r << ": " << values[i];
            }
        back.sslib_close();
    }
}

// A line holds up to 2047 characters. The third one has 2049: its first 2047 are kept, and the
// reading ends there, so "lost" reaches no cell. The message counts lines from 1.
TEST_F(Import, AnOverlongLineIsCutAndReported) {
    const std::string exact(2047, 'x');
    const std::string longer = std::string(2047, 'y') + "zz";
    writeText("in.txt", "first\n" + exact + "\n" + longer + "\nlost\n");
    ASSERT_EQ(q.sslib_read_ascii("in.txt", ","), 0);
    EXPECT_EQ(cell(0, 0), "l:'first");
    EXPECT_EQ(cell(0, 1), "l:'" + exact);
    EXPECT_EQ(cell(0, 2), "l:'" + std::string(2047, 'y'));
    EXPECT_EQ(cell(0, 3), "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("in.txt"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("line 3"), std::string::npos) << messages[0];
}

// The sheet holds 256 columns and 8192 rows. The first line has 300 numbers and the file 8200
// lines, so both limits are passed. Each number equals its 0-based column or row, which shows that
// what fits stays in its place.
TEST_F(Import, WhatTheSheetCannotHoldIsReported) {
    std::string wide;
    for (int c = 0; c < 300; ++c) wide += std::to_string(c) + ",";
    std::string text = wide + "\n";
    for (int r = 1; r < 8200; ++r) text += std::to_string(r) + "\n";
    writeText("in.txt", text);
    ASSERT_EQ(q.sslib_read_ascii("in.txt", ","), 0);
    EXPECT_EQ(cell(255, 0), "n:255");
    EXPECT_EQ(cell(0, 8191), "n:8191");
    EXPECT_EQ(q.usedRange.col2, 255);
    EXPECT_EQ(q.usedRange.row2, 8191);
    ASSERT_EQ(messages.size(), 2u);
    // The rows are reported first, though the line that is too wide comes earlier in the file.
    EXPECT_NE(messages[0].find("line 8193"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("256 fields"), std::string::npos) << messages[1];

    // A file of exactly 8192 lines fills the sheet without a message.
    messages.clear();
    text.clear();
    // The line end of the last line would start one more row, but an empty row past the end is not
    // worth a message.
    for (int r = 0; r < 8192; ++r) text += "1\n";
    writeText("in.txt", text);
    ASSERT_EQ(q.sslib_read_ascii("in.txt", ","), 0);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
