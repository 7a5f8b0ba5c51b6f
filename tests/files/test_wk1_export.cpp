// WK1 export: the records a WK1 reader expects, in its order, with the
// engine's numbers bit for bit and references in the form other programs read.
#include <algorithm>
#include <string>
#include <vector>

#include "quire_test.h"
#include "sheetfile.h"
#include "sheetfile_testing.h"
#include "wk1_file.h"

using namespace wk1_test;

namespace {

// Exports small sheets to WK1 and checks the file's records byte by byte, without relying on the
// engine's own import. The fixture gives q a new sheet before each test and closes it before the
// base class tears down. The tests of content read the records in file order through exported();
// the later ones look at return codes and at which files are left behind. Write failures are
// injected through a setting outside the fixture, so the test that uses it has to switch it off.
class Wk1ExportTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        ASSERT_NE(q.sslib_new(), nullptr);
    }
    void TearDown() override {
        q.sslib_close();
        ScratchDirTest::TearDown();
    }
    std::vector<Record> exported() {
        EXPECT_EQ(q.sslib_export_to_WK1("out.wk1"), 0);
        return parse(readFile("out.wk1"));
    }
    void formula(int col, int row, const char *text) {
        std::string t = text;
        ASSERT_EQ(q.ssStrToFormula(short(col), short(row), t.data()), 1) << text;
    }
    CQuire q;
};


TEST_F(Wk1ExportTest, RecordsComeInTheOrderAWk1ReaderExpects) {
    q.ssPutValue(0, 0, 5);
    q.ssPutValue(0, 1, 0.1);
    q.ssPutLabel(1, 0, "'abc");
    formula(1, 1, "A1*2");
    formula(2, 0, "\"x\"&\"y\"");
    ASSERT_EQ(wkslr_define(q.fileContext, "TOTAL", 0, 0, 0, 1), 0);
    q.CalcCount = 3;
    q.calcOrder = 1;
    q.protect = 1;
    const std::vector<Record> records = exported();
    ASSERT_GE(records.size(), 8u);

    // Types 12 to 16 are cells and 51 is a formula's text result. The rest keep their file order,
    // so the comparison checks order as well as presence.
    std::vector<uint16_t> settings;
    for (const Record &r : records)
        if (!(r.type >= 12 && r.type <= 16) && r.type != 51) settings.push_back(r.type);
    EXPECT_EQ(settings, (std::vector<uint16_t>{0, 6, 47, 2, 3, 11, 36, 1}));
    EXPECT_EQ(records.front().data, std::string("\x06\x04", 2));
    EXPECT_EQ(records.back().data, "");
    auto setting = [&](uint16_t type) {
        for (const Record &r : records)
            if (r.type == type) return r.data;
        return std::string();
    };
    std::string range;
    // First column and row, then last: C1 makes the last column 2 and the cells of the second row
    // make the last row 1, so the range is A1..C2 although C2 is empty.
    for (int v : {0, 0, 2, 1}) put16(range, uint16_t(v));
    EXPECT_EQ(setting(6), range);
    EXPECT_EQ(setting(47), "\x03");
    EXPECT_EQ(setting(3), "\x01");
    EXPECT_EQ(setting(36), "\x01");
    std::string name = "TOTAL";
    // The name takes 16 bytes, padded with NULs, ahead of its four corner words.
    name.resize(16, '\0');
    for (int v : {0, 0, 0, 1}) put16(name, uint16_t(v));
    EXPECT_EQ(setting(11), name);

    const Record *integer = cellRecord(records, 13, 0, 0);
    ASSERT_NE(integer, nullptr);
    EXPECT_EQ(get16(integer->data, 5), 5);
    const Record *number = cellRecord(records, 14, 0, 1);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(bitsAt(number->data, 5), bitsAt(bytesOf(0.1), 0));
    const Record *label = cellRecord(records, 15, 1, 0);
    ASSERT_NE(label, nullptr);
    // The length is given because a string built from the literal alone would stop at the NUL.
    EXPECT_EQ(label->data.substr(5), std::string("'abc\0", 5));

    const Record *product = cellRecord(records, 16, 1, 1);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(doubleAt(product->data, 5), 10.0);
    // +A1*2 in B2: one column back in the short form, one row back in 14 bits.
    EXPECT_EQ(product->data.substr(13), std::string("\x0A\x00\x01\xFF\x80\xFF\xBF\x05\x02\x00\x0B\x03", 12));

    // The text result follows its formula directly.
    auto text = std::find_if(records.begin(), records.end(), [](const Record &r) {
        return r.type == 16 && colOf(r) == 2 && rowOf(r) == 0;
    });
    ASSERT_NE(text, records.end());
    EXPECT_EQ(bitsAt(text->data, 5), kTextBits);
    ASSERT_NE(text + 1, records.end());
    EXPECT_EQ((text + 1)->type, 51);
    // After the format byte come column 2, row 0 and the text with its NUL: 2 + 2 + 3 = 7 bytes.
    EXPECT_EQ((text + 1)->data.substr(1), std::string("\x02\x00\x00\x00xy\0", 7));
}

// Whichever form the sheet holds, a relative column goes out as
// 0x8000 | (offset & 0xFF) and a relative row as its 14-bit offset, which
// every reader decodes; with absolute references, as the cell meant.
TEST_F(Wk1ExportTest, ReferencesAreWrittenInTheFormsOtherReadersDecode) {
    struct Case {
        const char *label;
        int col, row;               // the formula's cell
        uint16_t colWord, rowWord;  // as stored
        uint16_t colOut, rowOut;    // as exported
        uint16_t colAbs, rowAbs;    // as exported with absolute references
    };
    // In the first case the row word 0x9FFE holds a 13-bit offset: 0x1FFE is 8190, and 8190 - 8192
    // = -2, so row 4 becomes row 2. In 14 bits -2 is 0x3FFE, which with 0x8000 gives 0xBFFE. From
    // A1, 0x9FFF means row 8191, so it goes out as +8191 and not as -1.
    const Case cases[] = {
        {"short form back", 2, 4, 0x80FE, 0x9FFE, 0x80FE, 0xBFFE, 0, 2},
        {"14-bit form", 2, 4, 0xBFFE, 0x8003, 0x80FE, 0x8003, 0, 7},
        {"forward", 2, 4, 0x8005, 0x8100, 0x8005, 0x8100, 7, 260},
        {"wrapping short form", 0, 0, 0x80FF, 0x9FFF, 0x80FF, 0x9FFF, 255, 8191},
        {"absolute kept", 5, 5, 0x0003, 0x0010, 0x0003, 0x0010, 3, 16},
    };
    for (int absolute = 0; absolute < 2; ++absolute) {
        ASSERT_EQ(q.sslib_set_WK1_options(nullptr, absolute), 1);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.label << (absolute ? ", absolute" : ""));
            // The words are stored as they stand; a formula compiled from text would have
            // whichever form the compiler picks.
            const std::string code = Bytecode().rawCell(c.colWord, c.rowWord).code();
            ASSERT_EQ(q.ssPutCellFormulaBin(short(c.col), short(c.row), code.c_str()), 1);
            const std::vector<Record> records = exported();
            const Record *f = cellRecord(records, 16, c.col, c.row);
            ASSERT_NE(f, nullptr);
            // The program starts at 13 with a two-byte length and one opcode byte, which puts the
            // column word at 16 and the row word at 18.
            EXPECT_EQ(get16(f->data, 16), absolute ? c.colAbs : c.colOut);
            EXPECT_EQ(get16(f->data, 18), absolute ? c.rowAbs : c.rowOut);
            q.ssDeleteCell(short(c.col), short(c.row));
        }
    }
    // Both corners of a range, in @SUM(A3..B5) at C5.
    ASSERT_EQ(q.sslib_set_WK1_options(nullptr, 0), 1);
    // From C5, column offsets -2 and -1 give A and B, and row offsets -2 and 0 give rows 3 and 5.
    const std::string sum = Bytecode().range(0x80FE, 0x9FFE, 0x80FF, 0x8000).fn(0x50, 1).code();
    ASSERT_EQ(q.ssPutCellFormulaBin(2, 4, sum.c_str()), 1);
    const std::vector<Record> records = exported();
    const Record *f = cellRecord(records, 16, 2, 4);
    ASSERT_NE(f, nullptr);
    const uint16_t expected[] = {0x80FE, 0xBFFE, 0x80FF, 0x8000};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(get16(f->data, 16 + 2 * i), expected[i]) << i;
}

TEST_F(Wk1ExportTest, TemporaryNameIsTheFirstFreeOneAndGoesAway) {
    q.ssPutValue(0, 0, 1);
    q.sslib_save(const_cast<char *>("book.qsf"));
    writeFile("$000000$.QSF", "keep 0");
    writeFile("$000001$.QSF", "keep 1");
    EXPECT_EQ(q.sslib_export_to_WK1("out.wk1"), 0);
    // The export goes through a temporary file, whose name must not stay on the sheet.
    EXPECT_STREQ(q.sslib_get_filename(), "book.qsf");
    EXPECT_EQ(readFile("$000000$.QSF"), "keep 0");
    EXPECT_EQ(readFile("$000001$.QSF"), "keep 1");
    EXPECT_EQ(strayFiles({"book.qsf", "$000000$.QSF", "$000001$.QSF", "out.wk1"}),
              std::vector<std::string>{});
}

TEST_F(Wk1ExportTest, FailuresAreReported) {
    // No sslib_new was called, so there is no sheet to export.
    CQuire empty;
    EXPECT_EQ(empty.sslib_export_to_WK1("out.wk1"), -3);
    q.ssPutValue(0, 0, 1);
    MemErrRecorder quiet;  // keeps the message off standard error
    EXPECT_EQ(q.sslib_export_to_WK1("no-such-dir/out.wk1"), WK1_CONVERT_CANNOT_WRITE);
    EXPECT_EQ(q.sslib_get_filename(), nullptr);
    EXPECT_EQ(strayFiles({}), std::vector<std::string>{});
}

// Whichever write step fails, the WK1 file already there stays as it was
// and the conversion says it could not write.
TEST_F(Wk1ExportTest, FailedWriteLeavesTheOldFile) {
    q.ssPutValue(0, 0, 1);
    q.sslib_save(const_cast<char *>("book.qsf"));
    writeFile("out.wk1", "the old file");
    MemErrRecorder quiet;
    // 0 makes no step fail, so the next conversion succeeds and its step count sets how far the
    // loop runs.
    sheetfile_fail_write_at(0);
    ASSERT_EQ(qsf_to_wk1("book.qsf", "other.wk1"), 0);
    const long steps = sheetfile_write_steps();
    ASSERT_GT(steps, 2);
    for (long n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        sheetfile_fail_write_at(n);
        EXPECT_EQ(qsf_to_wk1("book.qsf", "out.wk1"), WK1_CONVERT_CANNOT_WRITE);
        EXPECT_EQ(readFile("out.wk1"), "the old file");
        EXPECT_EQ(strayFiles({"book.qsf", "out.wk1", "other.wk1"}), std::vector<std::string>{});
    }
    // Switched off for the tests that follow. The loop uses EXPECT, so a mismatch there does not
    // skip this line.
    sheetfile_fail_write_at(0);
}

}  // namespace
