// Values-only open: constants from every cell record, the range record, no
// formulas, attributes or settings; and the version text kept in the
// library's header and the engine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CQuire.h"
#include "engine/alloc.h"
#include "qsf_files.h"
#include "quire_test.h"
#include "scratch_dir.h"
#include "wk1/opcodes.h"

using namespace qsf;

namespace {

class ValuesOnly : public ::testing::Test {
protected:
    void TearDown() override {
        q.sslib_close();
        char zeros[QSF_HEADER_SIZE] = {};
        SetQsfHeader(zeros);
    }
    short open(const std::string &bytes) {
        ScratchDir::write(path, bytes);
        return q.sslib_open_for_recalc(&path[0]);
    }
    ScratchDir dir;
    std::string path = dir.path("values.qsf");
    CQuire q;
    ErrorRecorder errors;
    UserMessages shown;
};

TEST_F(ValuesOnly, FormulasBecomeTheirLastValuesAndNothingElseIsTaken) {
    std::string code = Bytecode().integer(1).code().substr(2);
    short result =
        open(file({byteRecord(2, 0), byteRecord(47, 9), range(0, 0, 4, 4),
                   formula(at(0, 0, 0x05), f64(42), code),
                   record(14, at(0, 1) + bits64(0x7FF0000000000000ull)),
                   formula(at(0, 2), bits64(0x7FF1000000000000ull), code),
                   textResult(at(0, 2), "abc"), blank(at(1, 1, 0x31)), byteRecord(36, 1)},
                  "9.9"));
    EXPECT_EQ(result, 1);  // the result of the last cell stored
    MemCell *a1 = q.ssGetCellAddr(0, 0);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->Flag & (CELL_FORMULA | CELL_NUMBER), CELL_NUMBER);
    EXPECT_EQ(a1->value, 42);
    EXPECT_EQ(a1->format, 0xFF);  // a formula's format stays the default
    EXPECT_EQ(q.Recalc->CTblEntrys, 1);
    EXPECT_EQ(q.ssGetCellFlag(0, 1) & CELL_ERROR_MASK, CELL_ERR);
    char text[256];
    ASSERT_TRUE(q.ssGetCellLabel(0, 2, text));
    EXPECT_STREQ(text, "'abc");
    EXPECT_EQ(q.ssGetCellAddr(1, 1)->format, 0x31);  // constants take their format byte
    // Settings and the version are not taken; the range record is kept as the file's.
    EXPECT_EQ(q.calcMode, 0xFF);
    EXPECT_EQ(q.CalcCount, 1);
    EXPECT_EQ(q.protect, 0);
    EXPECT_EQ(q.usedRange.col2, 1);  // widened by the cells only
    EXPECT_EQ(q.sheet->fileRange->col2, 4);
    EXPECT_EQ(q.sheet->sheetRange->row2, 2);
    EXPECT_STREQ(q.version, "");
    EXPECT_EQ(get_qsf_header(), nullptr);  // a side read leaves the current header alone
}

// A formula whose result is a text stores nothing until its text record
// comes, so the result stays that of the cell stored before it.
TEST_F(ValuesOnly, AFormulaAwaitingItsTextLeavesTheResultAsItWas) {
    std::string code = Bytecode().integer(1).code().substr(2);
    const uint64_t marker = 0x7FF1000000000000ull;
    EXPECT_EQ(open(file({integer(at(0, 0), 5), formula(at(0, 1), bits64(marker), code)})), 1);
    q.sslib_close();
    EXPECT_EQ(open(file({formula(at(0, 1), bits64(marker), code)})), 0);
}

TEST_F(ValuesOnly, AttributesAndReadOnlyMarksAreNotTaken) {
    Head h;
    h.col = 2;
    h.row = 3;
    h.wordA = 77;
    h.flags = 8;
    h.byteA = 9;
    ASSERT_EQ(open(file({integer(head(h), 5)})), 1);
    MemCell *cell = q.ssGetCellAddr(2, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->attr.hostWordA, 0);
    EXPECT_EQ(cell->attr.hostByteA, 0);
    EXPECT_FALSE(cell->Flag & CELL_READONLY);
}

TEST_F(ValuesOnly, AFileWithoutCellsGivesZeroAndAMissingOneMinusOne) {
    EXPECT_EQ(open(file({range(0, 0, 0, 0)})), 0);
    q.sslib_close();
    std::string missing = dir.path("none.qsf");
    EXPECT_EQ(q.sslib_open_for_recalc(&missing[0]), -1);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "Cannot open file '" + missing + "' for reading.");
}

TEST_F(ValuesOnly, ADamagedFileLeavesNoSheet) {
    long live = quireAllocLive();
    std::string full = file({integer(at(0, 0), 1), integer(at(0, 1), 2)});
    EXPECT_EQ(open(full.substr(0, full.size() - 4)), -1);
    EXPECT_EQ(q.sheet, nullptr);
    EXPECT_EQ(quireAllocLive(), live);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("without its end record"), std::string::npos);
    EXPECT_EQ(open(file({label(at(0, 8192), "'x")})), -1);  // a cell outside the sheet
    EXPECT_EQ(q.sheet, nullptr);
}

TEST(Version, TheTextLivesInTheHeaderAndTheEngine) {
    CQuire q;
    char out[64] = "junk";
    q.sslib_get_global_QSF_version(out);
    EXPECT_STREQ(out, "");  // no header yet
    q.sslib_set_version("5.0");
    EXPECT_STREQ(q.version, "5.0");  // even without a header
    EXPECT_EQ(get_qsf_header(), nullptr);

    char header[QSF_HEADER_SIZE] = {};
    header[0] = 1;
    SetQsfHeader(header);
    q.sslib_set_version("a version text of 27 chars!and more");
    q.sslib_get_global_QSF_version(out);
    EXPECT_STREQ(out, "a version text of 27 chars!");
    EXPECT_STREQ(q.version, "a version text of 2");  // the engine keeps 19 characters
    char zeros[QSF_HEADER_SIZE] = {};
    SetQsfHeader(zeros);
}

}  // namespace
