// WK1 import and export when memory runs out: every allocation of the
// engine failed in turn gives a failure value, no leak, and a working engine.
#include <string>

#include "oom_sweep.h"
#include "quire_test.h"
#include "wk1_file.h"

using namespace wk1_test;

namespace {

class Wk1MemoryTest : public ScratchDirTest {};

const std::set<std::string> kLoadNames = {
    "sslib_import_from_WK1", "sslib_open", "sslib_alloc_spreadsheet_header", "sslib_alloc_one_block",
    "sslib_alloc_one_row", "sslib_alloc_one_cell", "ssPutLabel", "sslib_alloc_recalc_tab",
    "sslib_alloc_recalc_tab::Recalc", "sslib_alloc_recalc_tab::Recalc->CalcTable",
    "sslib_alloc_form_tab", "sslib_load_wks_file", "sslib_load_wks_file_Qv", "ssWksCellToSS"};

// Formulas are left out: the recalculation that ends an import has no
// failure value of its own (its evaluations report and go on).
TEST_F(Wk1MemoryTest, ImportFailsCleanly) {
    Wk1File f;
    f.bof().name("TOTAL COST", 0, 0, 0, 3).integer(0, 0, 7).number(0, 1, 2.5).label(1, 0, "'text");
    f.label(40, 300, "^far away").blank(2, 2).eof();
    writeFile("in.wk1", f.bytes);
    OomOperation op;
    op.label = "sslib_import_from_WK1";
    op.prepare = [](CQuire &q) {
        q.sslib_new();
        q.sslib_save(const_cast<char *>("before.qsf"));
    };
    op.run = [](CQuire &q) { return long(q.sslib_import_from_WK1("in.wk1")); };
    op.failures = {WK1_CONVERT_NO_MEMORY, -6};
    op.names = kLoadNames;
    const OomSweepResult r = oomSweep(op);
    EXPECT_GT(r.allocations, 5);
}

TEST_F(Wk1MemoryTest, ExportFailsCleanly) {
    OomOperation op;
    op.label = "sslib_export_to_WK1";
    op.prepare = [](CQuire &q) {
        q.sslib_new();
        q.ssPutValue(0, 0, 3);
        q.ssPutLabel(1, 0, "'abc");
        std::string text = "A1*2";
        q.ssStrToFormula(0, 1, text.data());
        std::string join = "\"x\"&\"y\"";
        q.ssStrToFormula(0, 2, join.data());
        wkslr_define(q.fileContext, "TOTAL", 0, 0, 0, 1);
        q.sslib_save(const_cast<char *>("book.qsf"));
    };
    op.run = [](CQuire &q) { return long(q.sslib_export_to_WK1("out.wk1")); };
    op.failures = {WK1_CONVERT_NO_MEMORY, WK1_CONVERT_CANNOT_READ, -6};
    op.names = {"sslib_export_to_WK1", "sslib_save", "sslib_write_to_wks_file",
                "sslib_write_to_wks_file_Qv", "sslib_get_temp_name"};
    op.verify = [](CQuire &q) {
        EXPECT_STREQ(q.sslib_get_filename(), "book.qsf");
        expectEngineWorks(q);
    };
    const OomSweepResult r = oomSweep(op);
    EXPECT_GT(r.allocations, 0);
}

}  // namespace
