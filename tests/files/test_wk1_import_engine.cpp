// WK1 import into an engine, as a host does it.
#include <cmath>
#include <string>
#include <vector>

#include "quire_test.h"
#include "sheet_snapshot.h"
#include "wk1_file.h"

using namespace wk1_test;

namespace {

// Import into an engine, as a host does.
class Wk1ImportEngineTest : public ScratchDirTest {
protected:
    // No SetUp creates a sheet here, because a successful import gives the engine one. It is
    // closed before the base fixture ends.
    void TearDown() override {
        q.sslib_close();
        ScratchDirTest::TearDown();
    }
    // Each call overwrites in.wk1, so a test can import several files in turn.
    short import(const Wk1File &f) {
        writeFile("in.wk1", f.bytes);
        return q.sslib_import_from_WK1("in.wk1");
    }
    CQuire q;
};

TEST_F(Wk1ImportEngineTest, CellsKeepTheirBodiesAndGetDefaultAttributes) {
    Wk1File f;
    f.bof().record(8, std::string("\x00\x00\x0c", 3));  // a column width: passed over
    f.integer(0, 0, -32768).number(0, 1, 0.1).cell(14, 0, 2, bytesOfBits(kErrBits));
    // Negative zero and the smallest denormal come through only if the eight bytes are kept as
    // they are.
    f.cell(14, 0, 3, bytesOfBits(kNaBits)).number(0, 4, -0.0).number(0, 5, 4.9e-324);
    f.label(1, 0, "'left").label(1, 1, "^centred").label(1, 2, "\"right").blank(1, 3);
    // Types the import has no use for, with a long, an empty and a short body. They must be
    // skipped by their length and add no cell.
    f.record(100, std::string(40, '\x07')).record(0x7FFF, "").record(150, "xyz");
    f.cell(14, 2, 0, bytesOf(3.25), 0x72);  // a date format byte
    f.eof();
    ASSERT_EQ(import(f), 0);
    const SheetSnapshot s = snapshot(q);
    // Compares bits because == takes -0.0 and 0.0 as equal. A missing cell makes at() throw, which
    // fails the test.
    auto bitsAtCell = [&](int c, int r) { return s.at({c, r}).valueBits; };
    EXPECT_EQ(bitsAtCell(0, 0), bitsAt(bytesOf(-32768.0), 0));
    EXPECT_EQ(bitsAtCell(0, 1), bitsAt(bytesOf(0.1), 0));
    EXPECT_EQ(s.at({0, 2}).flag & CELL_ERROR_MASK, unsigned(CELL_ERR));
    EXPECT_EQ(s.at({0, 3}).flag & CELL_ERROR_MASK, unsigned(CELL_NA));
    EXPECT_EQ(bitsAtCell(0, 4), 0x8000000000000000ull);
    EXPECT_EQ(bitsAtCell(0, 5), 1ull);
    EXPECT_EQ(s.at({1, 0}).text, "'left");
    EXPECT_EQ(s.at({1, 1}).text, "^centred");
    EXPECT_EQ(s.at({1, 2}).text, "\"right");
    // A blank cell exists in the sheet, though no flag is set on it.
    EXPECT_EQ(s.at({1, 3}).flag, 0u);
    EXPECT_EQ(s.at({2, 0}).format, 0x72u);
    for (const auto &[at, cell] : s) {
        EXPECT_EQ(cell.decimals, 2u) << at.first << "," << at.second;
        CELL_ATTR attr;
        unsigned flags = 0;
        // This call counts columns and rows from 1, while the snapshot's keys count from 0.
        q.sslib_get_cell_attr(short(at.first + 1), short(at.second + 1), &attr, &flags);
        EXPECT_EQ(attr.hostWordA | attr.hostWordB | attr.hostByteA | attr.hostByteB, 0);
        EXPECT_EQ(flags & CELL_READONLY, 0u);
    }
    // Six cells in column A, four in B and one in C.
    EXPECT_EQ(s.size(), 11u);
}

// Both encodings of a relative reference are kept as written and read alike;
// the value stored by the writing program is replaced by the recalculation.
TEST_F(Wk1ImportEngineTest, FormulaCodeIsKeptAsWrittenAndRecalculated) {
    struct Case {
        const char *label;
        uint16_t colWord, rowWord;  // from the formula in C5 to A3
    };
    // A3 is two columns and two rows back from C5: -2 is 0x3FFE in 14 bits, 0xFE in the short
    // column and 0x1FFE in the short row.
    const Case cases[] = {
        {"14-bit form", 0xBFFE, 0xBFFE},
        {"short form", 0x80FE, 0x9FFE},
        {"absolute", 0x0000, 0x0002},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string code = Bytecode().rawCell(c.colWord, c.rowWord).integer(3).op(0x0B).code();
        Wk1File f;
        // A3 holds 7 and the code multiplies it by 3, so 21 shows a recalculation where the stored
        // 99 would show none.
        f.bof().number(0, 2, 7).formula(2, 4, bytesOf(99), code).eof();
        ASSERT_EQ(import(f), 0);
        const char *kept = q.ssGetCellFormulaBin(2, 4);
        ASSERT_NE(kept, nullptr);
        // The code contains zero bytes, so it is compared by its length and not as a C string.
        EXPECT_EQ(std::string(kept, code.size()), code);
        EXPECT_EQ(q.ssGetValue(2, 4), 21.0);
        q.sslib_close();
    }
}

// The unknown opcode must not stop the import: the code stays byte for byte, 12.5 stands in for
// the result, and the cell after it still arrives.
TEST_F(Wk1ImportEngineTest, FormulaTheEngineCannotEvaluateKeepsItsStoredValue) {
    const std::string code = Bytecode().integer(1).byte(0x7A).code();  // 0x7A: no such opcode
    Wk1File f;
    f.bof().formula(0, 0, bytesOf(12.5), code).number(1, 0, 2).eof();
    ASSERT_EQ(import(f), 0);
    const char *kept = q.ssGetCellFormulaBin(0, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept, code.size()), code);
    EXPECT_EQ(q.ssGetValue(0, 0), 12.5);
    EXPECT_EQ(q.ssGetValue(1, 0), 2.0);
}

TEST_F(Wk1ImportEngineTest, RangeNamesKeepTheFilesSpellingAndAnyCaseFindsThem) {
    Wk1File f;
    f.bof().name("TOTAL COST", 1, 0, 1, 4).name("net-income", 2, 2, 2, 2).name("Rate", 3, 0, 3, 0);
    f.number(3, 0, 0.05).eof();
    ASSERT_EQ(import(f), 0);
    for (const char *spelling : {"total cost", "TOTAL COST", "NET-INCOME", "net-income", "rate"}) {
        SCOPED_TRACE(spelling);
        EXPECT_NE(wkslr(q.fileContext, spelling), nullptr);
    }
    const std::map<std::string, std::string> names = namesOf(q);
    EXPECT_EQ(names.size(), 3u);
    // The name is stored as "Rate" and written here as RATE. D1 holds 0.05, so the sum doubled is
    // 0.1.
    char formula[] = "@SUM(RATE)*2";
    ASSERT_EQ(q.ssStrToFormula(5, 5, formula), 1);
    EXPECT_DOUBLE_EQ(q.ssGetValue(5, 5), 0.1);
}

// Other programs store all sorts of values with a text-valued formula; the
// text record right after it is what counts.
TEST_F(Wk1ImportEngineTest, TextRecordAfterAFormulaIsItsResult) {
    // The engine cannot evaluate 0x7B, so "abc" can only come from the text record; the code
    // itself mentions "ab".
    const std::string opaque = Bytecode().string("ab").byte(0x7B).code();
    Wk1File f;
    f.bof().formula(0, 0, bytesOf(0), opaque).string(0, 0, "abc");
    // This text record names D4 and not the formula's cell A2, so it must neither change A2 nor
    // create a cell.
    f.formula(0, 1, bytesOf(5), Bytecode().integer(5).code()).string(3, 3, "stray");
    f.eof();
    writeFile("in.wk1", f.bytes);
    ASSERT_EQ(wk1_to_qsf("in.wk1", "out.qsf"), 0);
    ASSERT_NE(q.sslib_open(const_cast<char *>("out.qsf"), nullptr), nullptr);
    EXPECT_EQ(q.ssGetCellFlag(0, 0) & (CELL_FORMULA | CELL_TEXT), CELL_FORMULA | CELL_TEXT);
    double value;
    char *found = nullptr;
    EXPECT_EQ(q.ssGetCellValue(0, 0, &value, &found), TYPE_TEXT);
    EXPECT_STREQ(found, "abc");
    EXPECT_EQ(q.ssGetValue(0, 1), 5.0);
    EXPECT_EQ(q.ssGetCellAddr(3, 3), nullptr);
}

// A file may hold several records of one cell; the last one counts and
// nothing of the earlier ones stays behind (the sanitizers watch for leaks).
TEST_F(Wk1ImportEngineTest, LaterRecordOfACellReplacesTheEarlier) {
    const std::string join = Bytecode().string("a").string("b").op(0x18).code();
    Wk1File f;
    // A1 gets no text record, so its "ab" has to come from the recalculation; B1 below has one as
    // well.
    f.bof().label(0, 0, "^old").formula(0, 0, bytesOfBits(kTextBits), join);
    f.label(1, 0, "'old").formula(1, 0, bytesOfBits(kTextBits), join).string(1, 0, "ab");
    f.label(2, 0, "'old").integer(2, 0, 4).eof();
    ASSERT_EQ(import(f), 0);
    for (short col = 0; col < 2; ++col) {
        double value;
        char *found = nullptr;
        EXPECT_EQ(q.ssGetCellValue(col, 0, &value, &found), TYPE_TEXT);
        EXPECT_STREQ(found, "ab");
    }
    EXPECT_EQ(q.ssGetValue(2, 0), 4.0);
}

TEST_F(Wk1ImportEngineTest, FailedConversionLeavesTheSheetAlone) {
    ASSERT_NE(q.sslib_new(), nullptr);
    q.ssPutValue(0, 0, 42);
    // The file holds another value for the same cell, so a sheet replaced too early would show 1
    // in place of 42.
    writeFile("in.wk1", Wk1File().bof().number(0, 0, 1).bytes);  // no EOF
    MessageLog log;
    EXPECT_EQ(q.sslib_import_from_WK1("in.wk1"), WK1_CONVERT_DAMAGED);
    ASSERT_NE(q.sheet, nullptr);
    EXPECT_EQ(q.ssGetValue(0, 0), 42.0);
    EXPECT_EQ(strayFiles({"in.wk1"}), std::vector<std::string>{});
}

}  // namespace
