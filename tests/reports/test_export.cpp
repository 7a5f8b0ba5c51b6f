// The delimited export: field kinds, number formatting, line layout, the
// equipment variant's band of rows and columns, and the results of both.
#include <cmath>
#include <filesystem>

#include "report_fixture.h"

namespace {

// One row of input and the exact bytes it must export to. The used range's last column is given
// apart from the cells, because a "" at the end creates no cell yet must still yield a field.
struct LineCase {
    const char *label;
    std::vector<std::string> cells;  // row 0 from column 0; "" leaves it empty
    int lastCol;                     // the used range's last column
    std::string line;                // what the export writes
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the struct's
// raw bytes.
void PrintTo(const LineCase &c, std::ostream *os) { *os << c.label; }

class ExportLine : public ReportTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ExportLine, WritesEachFieldAndItsSeparator) {
    const LineCase &c = GetParam();
    putRow(0, c.cells);
    // Set after the cells are in, so that the range ends where the case says. In the first case
    // column 2 holds nothing, but lastCol 2 still asks for its field: "a,1.5,,".
    q.usedRange.col2 = short(c.lastCol);
    ASSERT_EQ(q.sslib_write_ascii("out.txt", ","), 0);
    EXPECT_EQ(readText("out.txt"), c.line);
}

// A separator follows the last field too, hence the ",\n" at each line's end. Zero has two forms:
// a typed "0" is written 0.00, while a formula that results in zero is written 0.
const LineCase kLines[] = {
    {"label, number, empty position", {"a", "1.5", ""}, 2, "a,1.5,,\n"},
    {"empty position first", {"", "a", "1.5"}, 2, ",a,1.5,\n"},
    {"zero number shows its decimals", {"0"}, 0, "0.00,\n"},
    {"formula with result 0 is a number", {"+1-1"}, 0, "0,\n"},
    {"shortest text that reads back", {"1234567", "0.1", "1234.5", "-0.00001"}, 3,
     "1234567,0.1,1234.5,-1e-05,\n"},
    {"every digit", {"1367340.12", "17.697324434210987", "1e-300", "+0.1+0.2"}, 3,
     "1367340.12,17.697324434210987,1e-300,0.30000000000000004,\n"},
    {"seventeen digits at most", {"+1/3", "-2.2250738585072014e-308", "1.7976931348623157e308"},
     2, "0.3333333333333333,-2.2250738585072014e-308,1.7976931348623157e+308,\n"},
    {"negative zero result is 0", {"+0*-1"}, 0, "0,\n"},
    {"exponents of two digits or more", {"1e100", "2.5e-300", "1e7"}, 2,
     "1e+100,2.5e-300,1e+07,\n"},
    {"leading blanks dropped", {"   text"}, 0, "text,\n"},
    {"only blanks stay", {"   "}, 0, "   ,\n"},
    {"rule line written in full", {"***stars"}, 0, "***stars,\n"},
    {"alignment prefix dropped", {"^mid", "\"right"}, 1, "mid,right,\n"},
    // The import would take the first character for the prefix.
    {"alignment character of a label kept", {"''abc", "'^up", "'\"q"}, 2,
     "''abc,'^up,'\"q,\n"},
    {"text result of a formula", {"@REPEAT(\" x\",2)"}, 0, "x x,\n"},
    {"formula error shows ERR", {"@ERR"}, 0, "ERR,\n"},
};

// GoogleTest accepts only letters, digits and underscores here and wants unique names, so two
// labels that differ in punctuation alone would clash.
INSTANTIATE_TEST_SUITE_P(Fields, ExportLine, ::testing::ValuesIn(kLines),
                         [](const auto &info) {
                             std::string name;
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             for (const char *p = info.param.label; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// put takes the column first: "x" is in column 2 of row 0 and "5" in column 0 of row 2. Together
// they span three rows of three fields, so the untouched row 1 still writes three separators. This
// test runs without a parameter and must not call GetParam.
TEST_F(ExportLine, EveryRowOfTheUsedRangeHasAllItsFields) {
    put(2, 0, "x");
    put(0, 2, "5");
    ASSERT_EQ(q.sslib_write_ascii("out.txt", " | "), 0);
    EXPECT_EQ(readText("out.txt"), " |  | x | \n |  |  | \n5 |  |  | \n");
}

// ERR and NA are kept in a number as +infinity and -infinity; they are
// written by name, whether a number cell or a formula's result holds them,
// and so is a NaN.
TEST_F(ExportLine, ErrorsAreNamed) {
    q.ssPutValue(0, 0, std::nan(""));
    q.ssPutValue(1, 0, HUGE_VAL);
    q.ssPutValue(2, 0, -HUGE_VAL);
    // The sign of a NaN must not turn it into NA, as the sign of an infinity does.
    q.ssPutValue(3, 0, -std::nan(""));
    // B2 is the @NA cell in this same row: minus infinity times 2 stays minus infinity, so the
    // third field reads NA.
    putRow(1, {"+1/0", "@NA", "+B2*2", "@ERR"});
    ASSERT_EQ(q.sslib_write_ascii("out.txt", ","), 0);
    EXPECT_EQ(readText("out.txt"), "ERR,ERR,NA,ERR,\nERR,NA,NA,ERR,\n");
}

TEST_F(ExportLine, FailuresAreReported) {
    // The result tells the causes apart: -2 for a file that cannot be created, -1 further down for
    // a missing sheet.
    EXPECT_EQ(q.sslib_write_ascii("no-such-dir/out.txt", ","), -2);
    // A directory of that name blocks the creation of the file while the name still matches a
    // report.
    ASSERT_TRUE(std::filesystem::create_directory("PROJSUM.TXT"));
    {
        PublishRecorder db;
        put(0, 6, "Power");
        put(1, 6, "10");
        put(2, 6, "20");
        // The file cannot be created, yet the rows are still published.
        EXPECT_EQ(q.sslib_write_ascii("PROJSUM.TXT", ","), -2);
        EXPECT_EQ(db.rows().size(), 1u);
    }
    q.sslib_close();
    EXPECT_EQ(q.sslib_write_ascii("out.txt", ","), -1);
    EXPECT_EQ(q.sslib_write_ascii_equip("out.txt", ",", 1, 1, 0), -1);
    EXPECT_FALSE(std::filesystem::exists("out.txt")) << "nothing is written without a sheet";
    ASSERT_NE(q.sslib_new(), nullptr);
}

// ---- the equipment report ---------------------------------------------------

class EquipExport : public ReportTest {
protected:
    // The cell at 0-based row r and column c holds r*10+c+1, so a value in the output tells where
    // it came from: 21 is row 2, column 0.
    void SetUp() override {
        ReportTest::SetUp();
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) put(c, r, std::to_string(r * 10 + c + 1));
    }
};

// The band's rows are 1-based and inclusive: 3 to 5 are the 0-based rows 2 to 4. Column 5, which
// holds 26, 36 and 46 there, is the last one used and is left out.
TEST_F(EquipExport, WritesTheBandWithoutTheLastColumn) {
    ASSERT_EQ(q.sslib_write_ascii_equip("band.txt", ",", 3, 5, 0), 0);
    EXPECT_EQ(readText("band.txt"), "21,22,23,24,25,\n31,32,33,34,35,\n41,42,43,44,45,\n");
}

// Mode 1 replaces the old contents and modes 2 and 3 add to them in call order, even when the rows
// go backwards in the sheet. Mode 0 then starts the file over.
TEST_F(EquipExport, CallModesTwoAndAboveAppend) {
    writeText("band.txt", "old contents\n");
    ASSERT_EQ(q.sslib_write_ascii_equip("band.txt", ";", 1, 1, 1), 0);
    ASSERT_EQ(q.sslib_write_ascii_equip("band.txt", ";", 6, 6, 2), 0);
    ASSERT_EQ(q.sslib_write_ascii_equip("band.txt", ";", 2, 2, 3), 0);
    EXPECT_EQ(readText("band.txt"), "1;2;3;4;5;\n51;52;53;54;55;\n11;12;13;14;15;\n");
    ASSERT_EQ(q.sslib_write_ascii_equip("band.txt", ";", 1, 1, 0), 0);
    EXPECT_EQ(readText("band.txt"), "1;2;3;4;5;\n");
    EXPECT_EQ(q.sslib_write_ascii_equip("fresh.txt", ";", 1, 1, 2), 0) << "append creates";
    EXPECT_EQ(readText("fresh.txt"), "1;2;3;4;5;\n");
}

// Unlike the whole-sheet export, the band keeps leading blanks, in a label and in a formula's text
// result alike. A typed zero is still written 0.00.
TEST_F(EquipExport, KeepsTextsAsTheyAre) {
    put(0, 0, "  abc");
    put(1, 0, "+\"  'quoted\"");
    put(2, 0, "0");
    ASSERT_EQ(q.sslib_write_ascii_equip("band.txt", ",", 1, 1, 0), 0);
    EXPECT_EQ(readText("band.txt"), "  abc,  'quoted,0.00,4,5,\n");
}

TEST_F(EquipExport, RowsOutsideTheSheetAreEmpty) {
    // Row 0 lies before the sheet's first row, yet it gets a line with the band's five empty
    // fields.
    EXPECT_EQ(q.sslib_write_ascii_equip("band.txt", ",", 0, 1, 0), 0);
    EXPECT_EQ(readText("band.txt"), ",,,,,\n1,2,3,4,5,\n");
    // A band whose first row is past its last is no error: it creates an empty file.
    EXPECT_EQ(q.sslib_write_ascii_equip("none.txt", ",", 5, 4, 0), 0);
    EXPECT_EQ(readText("none.txt"), "");
}

}  // namespace
