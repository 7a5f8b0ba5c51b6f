// Other programs read our texts and errors as we mean them: wks2csv (libwps)
// and ssconvert (gnumeric) show the accented letters and box drawing of a
// CP437 export, and ssconvert computes its own NA and error for ours.
#include <string>
#include <vector>

#include "outside_readers.h"
#include "run_program.h"

using namespace wk1_test;

namespace {

// Accented letters, box drawing, and the euro sign and Polish letters CP437
// lacks (read back and shown as '?').
const char *const kLabels[][2] = {
    {"Café Müller, Ñandú", "Café Müller, Ñandú"},
    {"┌──┐ │╬│ └──┘", "┌──┐ │╬│ └──┘"},
    {"Bücher à 5 €", "Bücher à 5 ?"},
    {"Łódź", "?ód?"},
};

class OutsideTextsTest : public OutsideReaderTest {
protected:
    void SetUp() override {
        OutsideReaderTest::SetUp();
        ASSERT_NE(q.sslib_new(), nullptr);
        for (int i = 0; i < int(std::size(kLabels)); ++i)
            ASSERT_EQ(q.ssPutLabel(0, short(i), ("'" + std::string(kLabels[i][0])).c_str()), 1);
        ASSERT_EQ(q.ssPutCellDbl(1, 0, 255, q.ssErrValue(TYPE_NA)), 1);
        ASSERT_EQ(q.ssPutCellDbl(1, 1, 255, q.ssErrValue(TYPE_ERR)), 1);
        MessageLog quiet;
        ASSERT_EQ(q.sslib_export_to_WK1("ours.wk1"), 0);
    }
    void TearDown() override {
        q.sslib_close();
        OutsideReaderTest::TearDown();
    }
    CQuire q;
};

TEST_F(OutsideTextsTest, OurImportReadsTheSameTextsBack) {
    CQuire back;
    ASSERT_EQ(back.sslib_import_from_WK1("ours.wk1"), 0);
    for (int i = 0; i < int(std::size(kLabels)); ++i) {
        const MemCell *cell = back.ssGetCellAddr(0, short(i));
        ASSERT_TRUE(cell && cell->text) << i;
        EXPECT_EQ(std::string(cell->text), "'" + std::string(kLabels[i][1]));
    }
    back.sslib_close();
}

TEST_F(OutsideTextsTest, LibwpsShowsTheTexts) {
    need("wks2csv", "ci-libwps.txt");
    if (IsSkipped() || HasFailure()) return;
    const ProgramRun run = runProgram(program("wks2csv"), {"-e", "CP437", "ours.wk1"});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const auto &label : kLabels)
        EXPECT_NE(run.out.find(label[1]), std::string::npos) << label[1] << " in\n" << run.out;
}

TEST_F(OutsideTextsTest, GnumericShowsTheTextsAndItsOwnErrors) {
    need("ssconvert", "ci-gnumeric.txt");
    if (IsSkipped() || HasFailure()) return;
    // The errors are what the formulas compute: ssconvert shows the value
    // stored with a formula only when it does not recalculate.
    const ProgramRun run = runProgram(
        program("ssconvert"), {"--recalc", "-T", "Gnumeric_stf:stf_csv", "ours.wk1", "ours.csv"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto rows = parseCsv(readFile("ours.csv"));
    for (int i = 0; i < int(std::size(kLabels)); ++i)
        EXPECT_EQ(fieldAt(rows, 0, i), kLabels[i][1]);
    EXPECT_EQ(fieldAt(rows, 1, 0), "#N/A");
    EXPECT_EQ(fieldAt(rows, 1, 1).substr(0, 1), "#");
}

}  // namespace
