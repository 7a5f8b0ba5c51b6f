// The .xlsx export as a host calls it: what it says it wrote, the names a
// workbook cannot hold, and a failed write that leaves nothing behind.
#include <filesystem>
#include <cstdio>
#include <string>

#include "../files/wk1_file.h"
#include "quire_test.h"
#include "sheetfile.h"

using namespace wk1_test;

namespace {

class XlsxExport : public ScratchDirTest {
protected:
    void TearDown() override {
        q.sslib_close();
        ScratchDirTest::TearDown();
    }
    void formula(short col, short row, const char *text) {
        char t[2048];  // the entry may rewrite the text in place, within a grid cell's size
        std::snprintf(t, sizeof t, "%s", text);
        ASSERT_EQ(q.ssStrToFormula(col, row, t), 1) << text;
    }
    CQuire q;
};

TEST_F(XlsxExport, CountsLiveFormulasAndThoseWrittenAsValues) {
    ASSERT_NE(q.sslib_new(), nullptr);
    q.ssPutValue(0, 0, 2);
    q.ssPutLabel(0, 1, "'Reactor");
    formula(1, 0, "+A1*3");
    formula(1, 1, "@SUM(A1..A3)");
    formula(1, 2, "@CELL(\"type\",A2)");  // no workbook form
    formula(1, 3, "@UPPER(A2)");
    q.sslib_recalc(1);
    XlsxExportSummary sum{};
    ASSERT_EQ(q.sslib_export_to_XLSX("out.xlsx", &sum), XLSX_EXPORT_OK);
    EXPECT_EQ(sum.cells, 6);
    EXPECT_EQ(sum.liveFormulas, 3);
    EXPECT_EQ(sum.valueFormulas, 1);
    EXPECT_STREQ(sum.firstValueCell, "B3");
    EXPECT_GT(std::filesystem::file_size("out.xlsx"), 1000u);
    EXPECT_EQ(strayFiles({"out.xlsx"}), std::vector<std::string>{});
}

TEST_F(XlsxExport, NamesTheWorkbookCannotHoldAreCounted) {
    ASSERT_NE(q.sslib_new(), nullptr);
    q.ssPutValue(1, 40, 1.5);
    ASSERT_EQ(wkslr_define(q.fileContext, "PRICE", 1, 40, 1, 40), 0);
    ASSERT_EQ(wkslr_define(q.fileContext, "FLOWS", 1, 73, 22, 73), 0);
    // As some files spell them: a blank, and a name the workbook's larger
    // grid reads as the address of column TAX, row 2026.
    ASSERT_EQ(wkslr_define_stored(q.fileContext, "MY NAME", 0, 0, 0, 0), 0);
    ASSERT_EQ(wkslr_define_stored(q.fileContext, "TAX2026", 0, 0, 0, 0), 0);
    XlsxExportSummary sum{};
    ASSERT_EQ(q.sslib_export_to_XLSX("names.xlsx", &sum), XLSX_EXPORT_OK);
    EXPECT_EQ(sum.namesSkipped, 2);
}

TEST_F(XlsxExport, FailuresWriteNothing) {
    XlsxExportSummary sum{};
    EXPECT_EQ(q.sslib_export_to_XLSX("none.xlsx", &sum), XLSX_EXPORT_NO_SHEET);
    ASSERT_NE(q.sslib_new(), nullptr);
    q.ssPutValue(0, 0, 1);
    EXPECT_EQ(q.sslib_export_to_XLSX("no-such-folder/out.xlsx", &sum), XLSX_EXPORT_WRITE_FAILED);
    EXPECT_EQ(strayFiles({}), std::vector<std::string>{});
    // A failed export leaves the file it would have replaced as it was.
    writeFile("kept.xlsx", "old bytes");
    std::filesystem::create_directory("kept.xlsx.part");  // the writer's own file cannot be made
    EXPECT_EQ(q.sslib_export_to_XLSX("kept.xlsx", &sum), XLSX_EXPORT_WRITE_FAILED);
    EXPECT_EQ(readFile("kept.xlsx"), "old bytes");
}

// Texts a workbook cannot hold as they are: bytes that are no UTF-8 and
// control characters still give a workbook, and the export succeeds.
TEST_F(XlsxExport, TextsOfAnyBytesGiveAWorkbook) {
    ASSERT_NE(q.sslib_new(), nullptr);
    q.ssPutLabel(0, 0, "'R\xE9" "acteur");          // Latin-1
    q.ssPutLabel(0, 1, "'tab\there\x01" "bell");   // control characters
    q.ssPutLabel(0, 2, "'R\xC3\xA9" "acteur");      // UTF-8
    XlsxExportSummary sum{};
    EXPECT_EQ(q.sslib_export_to_XLSX("texts.xlsx", &sum), XLSX_EXPORT_OK);
    EXPECT_EQ(sum.cells, 3);
}

}  // namespace
