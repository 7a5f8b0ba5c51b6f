// WK1 texts are in a DOS code page and the sheet's in UTF-8: labels, text
// results and texts inside formulas are converted both ways. ERR and NA held
// as values travel as @ERR and @NA formulas other programs recognise.
#include <string>
#include <vector>

#include "quire_test.h"
#include "sheetfile.h"
#include "wk1_file.h"

using namespace wk1_test;

namespace {

class Wk1TextsTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        ASSERT_NE(q.sslib_new(), nullptr);
    }
    void TearDown() override {
        q.sslib_close();
        back.sslib_close();
        ScratchDirTest::TearDown();
    }
    void formula(int col, int row, const std::string &text) {
        std::string t = text;
        ASSERT_EQ(q.ssStrToFormula(short(col), short(row), t.data()), 1) << text;
    }
    // Exports q and imports the file into `back`; the records written.
    std::vector<Record> roundTrip() {
        EXPECT_EQ(q.sslib_export_to_WK1("out.wk1"), 0);
        back.sslib_set_WK1_options(codePage_.c_str(), 0);
        EXPECT_EQ(back.sslib_import_from_WK1("out.wk1"), 0);
        return parse(readFile("out.wk1"));
    }
    void useCodePage(const std::string &name) {
        codePage_ = name;
        ASSERT_EQ(q.sslib_set_WK1_options(name.c_str(), 0), 1) << name;
    }
    std::string labelBack(int col, int row) {
        const MemCell *cell = back.ssGetCellAddr(short(col), short(row));
        return cell && cell->text ? cell->text : "(none)";
    }
    CQuire q, back;
    std::string codePage_;
};

std::string textOf(const Record &r) { return r.data.substr(5, r.data.find('\0', 5) - 5); }

// A label in each code page: the bytes the file holds, and the UTF-8 read
// back (a character the code page lacks as '?').
TEST_F(Wk1TextsTest, LabelsGoOutInTheCodePageAndComeBackAsUtf8) {
    struct Case {
        const char *codePage, *label, *bytes, *back;
    };
    const Case cases[] = {
        {"", "'Café Müller, Ñandú", "'Caf\x82 M\x81ller, \xA5" "and\xA3", nullptr},
        {"", "'┌─┐│╬╝", "'\xDA\xC4\xBF\xB3\xCE\xBC", nullptr},
        {"", "'price €5, Łódź", "'price ?5, ?\xA2" "d?", "'price ?5, ?ód?"},
        {"", "'plain ASCII ~", "'plain ASCII ~", nullptr},
        {"CP850", "'Øre, €", "'\x9Dre, ?", "'Øre, ?"},
        {"CP1252", "'€5, Łódź, Ñ", "'\x80" "5, ?\xF3" "d?, \xD1", "'€5, ?ód?, Ñ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.label);
        useCodePage(c.codePage);
        ASSERT_EQ(q.ssPutLabel(0, 0, c.label), 1);
        MessageLog log;
        const std::vector<Record> records = roundTrip();
        const Record *label = cellRecord(records, 15, 0, 0);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(textOf(*label), c.bytes);
        EXPECT_EQ(labelBack(0, 0), c.back ? c.back : c.label);
        EXPECT_EQ(log.all.find("lacks") != std::string::npos, c.back != nullptr) << log.all;
        back.sslib_close();
    }
}

// Texts inside a formula and its text result are converted too, and the
// warning names the first cell that lost a character and counts the others.
TEST_F(Wk1TextsTest, FormulaTextsAreConvertedAndALossIsReportedOnce) {
    formula(1, 1, "\"é\"&\"ü\"");
    formula(1, 2, "@IF(1,\"€\",\"Ł\")");
    ASSERT_EQ(q.ssPutLabel(0, 5, "'€ again"), 1);
    q.sslib_recalc(1);
    MessageLog log;
    const std::vector<Record> records = roundTrip();
    const Record *f = cellRecord(records, 16, 1, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->data.find(std::string("\x06\x82\x00\x06\x81\x00", 6)), std::string::npos);
    const Record *result = cellRecord(records, 51, 1, 1);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(textOf(*result), "\x82\x81");
    char text[2048];
    ASSERT_EQ(back.ssGetCellFormulaStr(1, 1, text), 1);
    EXPECT_STREQ(text, "\"é\"&\"ü\"");
    EXPECT_EQ(labelBack(1, 1), "'éü");
    ASSERT_EQ(back.ssGetCellFormulaStr(1, 2, text), 1);
    EXPECT_STREQ(text, "@IF(1,\"?\",\"?\")");
    EXPECT_EQ(log.all,
              "Writing 'out.wk1': code page CP437 lacks characters of cell B3 and 1 more; they "
              "are written as '?'.");
}

// What other programs wrote in the code page becomes UTF-8, in labels, text
// results and formulas alike; a formula that grows past the engine's limit
// on the way is refused, not cut.
TEST_F(Wk1TextsTest, ImportConvertsEveryText) {
    const std::string e = "\x82";  // é
    Wk1File file;
    file.bof()
        .label(0, 0, "'Caf" + e)
        .formula(1, 0, bytesOfBits(kTextBits), Bytecode().string(e).string("\xB3").op(0x18).code())
        .string(1, 0, e + "\xB3")
        .eof();
    writeFile("in.wk1", file.bytes);
    ASSERT_EQ(back.sslib_import_from_WK1("in.wk1"), 0);
    EXPECT_EQ(labelBack(0, 0), "'Café");
    EXPECT_EQ(labelBack(1, 0), "'é│");
    char text[2048];
    ASSERT_EQ(back.ssGetCellFormulaStr(1, 0, text), 1);
    EXPECT_STREQ(text, "\"é\"&\"│\"");

    Bytecode big;
    big.string("x");
    for (int i = 0; i < 4; ++i) big.string(std::string(200, '\xC4')).op(0x18);
    Wk1File grows;
    grows.bof().formula(0, 0, bytesOf(0), big.code()).eof();
    writeFile("grows.wk1", grows.bytes);
    MessageLog log;
    EXPECT_EQ(back.sslib_import_from_WK1("grows.wk1"), WK1_CONVERT_DAMAGED);
    EXPECT_NE(log.all.find("longer than 1022 bytes in UTF-8"), std::string::npos) << log.all;
}

TEST_F(Wk1TextsTest, CodePagesThePlatformCannotConvertAreRefused) {
    ASSERT_EQ(q.ssPutLabel(0, 0, "'x"), 1);
    q.sslib_save(const_cast<char *>("book.qsf"));
    for (const char *name : {"NO-SUCH-PAGE", "UTF-16", "a name far too long for the engine to hold"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(q.sslib_set_WK1_options(name, 1), 0);
    }
    EXPECT_EQ(wk1_code_page_known("cp850"), 1);
    EXPECT_EQ(wk1_code_page_known(nullptr), 1);
    MessageLog log;
    const wk1_options options{"NO-SUCH-PAGE", 0};
    EXPECT_EQ(qsf_to_wk1_with("book.qsf", "out.wk1", &options), WK1_CONVERT_UNKNOWN_CODE_PAGE);
    EXPECT_EQ(wk1_to_qsf_with("out.wk1", "back.qsf", &options), WK1_CONVERT_UNKNOWN_CODE_PAGE);
    EXPECT_NE(log.all.find("Unknown code page 'NO-SUCH-PAGE'"), std::string::npos) << log.all;
    EXPECT_EQ(strayFiles({"book.qsf"}), std::vector<std::string>{});
    // The engine kept its options: the export still works, in CP437.
    EXPECT_EQ(q.sslib_export_to_WK1("out.wk1"), 0);
}

// A number cell holding ERR or NA goes out as the formula @ERR or @NA with
// that value, and comes back as the number cell; a formula of another
// program's storing its own value for @NA stays a formula.
TEST_F(Wk1TextsTest, ErrAndNaValuesTravelAsFormulas) {
    ASSERT_EQ(q.ssPutCellDbl(0, 0, 255, q.ssErrValue(TYPE_ERR)), 1);
    ASSERT_EQ(q.ssPutCellDbl(0, 1, 0x02, q.ssErrValue(TYPE_NA)), 1);
    const std::vector<Record> records = roundTrip();
    struct Expect {
        int row;
        uint64_t bits;
        unsigned char opcode;
        unsigned flag;
        uint8_t format;
    };
    for (const Expect &x : {Expect{0, kErrBits, 0x20, CELL_ERR, 0xFF}, Expect{1, kNaBits, 0x1F, CELL_NA, 0x02}}) {
        SCOPED_TRACE(x.row);
        const Record *f = cellRecord(records, 16, 0, x.row);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(uint8_t(f->data[0]), x.format);
        EXPECT_EQ(bitsAt(f->data, 5), x.bits);
        EXPECT_EQ(f->data.substr(13), std::string("\x02\x00", 2) + char(x.opcode) + '\x03');
        EXPECT_EQ(back.ssGetCellFlag(0, short(x.row)) & (CELL_ERROR_MASK | CELL_FORMULA), x.flag);
        EXPECT_EQ(back.ssGetCellFormulaBin(0, short(x.row)), nullptr);
        EXPECT_EQ(back.ssGetCellAddr(0, short(x.row))->format, x.format);
    }

    const uint64_t otherNa = 0xFFF8000000000000ull;
    Wk1File file;
    file.bof().formula(0, 0, bytesOfBits(otherNa), Bytecode().fn(0x1F).code()).eof();
    writeFile("other.wk1", file.bytes);
    ASSERT_EQ(back.sslib_import_from_WK1("other.wk1"), 0);
    EXPECT_NE(back.ssGetCellFormulaBin(0, 0), nullptr);
    EXPECT_EQ(back.ssGetCellFlag(0, 0) & CELL_ERROR_MASK, unsigned(CELL_NA));
}

}  // namespace
