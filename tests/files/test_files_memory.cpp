// Loading, the values-only open and saving with every allocation failed in
// turn: each fails with its failure value, reports the routine, leaks
// nothing and leaves a working engine (see oom_sweep.h).
#include <gtest/gtest.h>

#include <string>

#include "oom_sweep.h"
#include "qsf_files.h"
#include "quire_test.h"
#include "scratch_dir.h"

namespace {

// The routines that a failed allocation may name, shared by the full load and the values-only
// open. An allocation under a new name on either path needs an entry here.
const std::set<std::string> kLoadNames = {"sslib_alloc_spreadsheet_header",
                                          "sslib_alloc_form_tab",
                                          "sslib_alloc_recalc_tab",
                                          "sslib_alloc_recalc_tab::Recalc",
                                          "sslib_alloc_recalc_tab::Recalc->CalcTable",
                                          "sslib_load_wks_file",
                                          "sslib_open_for_recalc",
                                          "sslib_alloc_one_block",
                                          "sslib_alloc_one_row",
                                          "sslib_alloc_one_cell",
                                          "ssPutLabel",
                                          "ssPutCellFormulaBin",
                                          "ssAddToFormTbl"};

// A sheet with every kind of cell, a text result and a name.
void fillSheet(CQuire &q) {
    // Three cells in each of 40 rows, with the two below, make 122 cells, enough to spread the
    // load over many allocations.
    for (short r = 0; r < 40; ++r) {
        q.ssPutValue(0, r, r * 1.5);
        q.ssPutLabel(1, r, "a label");
        char text[32];
        // Formula text counts rows from 1 while r counts from 0, so row 0 gets +A1*2 and refers to
        // its own row.
        std::snprintf(text, sizeof text, "+A%d*2", r + 1);
        q.ssStrToFormula(2, r, text);
    }
    q.ssPutBlank(3, 0);
    char text[] = "@UPPER(\"abc\")";
    q.ssStrToFormula(3, 1, text);
    wkslr_define(q.fileContext, "COSTS", 0, 0, 0, 39);
}

class FilesMemory : public ::testing::Test {
protected:
    // The file is saved by an engine of its own and closed before a sweep starts, so the loading
    // tests read a complete file.
    void SetUp() override {
        CQuire q;
        ASSERT_NE(q.sslib_new(), nullptr);
        fillSheet(q);
        ASSERT_EQ(q.sslib_write_to_wks_file(&path[0]), 0);
        q.sslib_close();
    }
    // Has to be declared before path, whose initializer calls it; members are initialized in order
    // of declaration.
    ScratchDir dir;
    std::string path = dir.path("memory.qsf");
    // Takes the messages that failing operations would send to the user; no test here reads them.
    UserMessages quiet;
};

TEST_F(FilesMemory, LoadingFailsCleanlyAtEveryAllocation) {
    OomOperation load;
    load.label = "sslib_open";
    // Nothing is prepared, so the load starts on an engine without a sheet and verify can expect a
    // null one afterwards.
    load.prepare = [](CQuire &) {};
    // The sweep compares long results, so the returned pointer is mapped to 0 for success and -1
    // for null.
    load.run = [&](CQuire &q) { return q.sslib_open(&path[0], nullptr) ? 0L : -1L; };
    load.failures = {-1};
    load.names = kLoadNames;
    load.verify = [](CQuire &q) {
        EXPECT_EQ(q.sheet, nullptr);  // no half-built sheet
        expectEngineWorks(q);
    };
    // A sweep that stopped after a few allocations would otherwise pass while testing almost
    // nothing.
    EXPECT_GT(oomSweep(load).allocations, 100);
}

TEST_F(FilesMemory, TheValuesOnlyOpenFailsCleanlyAtEveryAllocation) {
    OomOperation open;
    open.label = "sslib_open_for_recalc";
    open.prepare = [](CQuire &) {};
    // This call already returns a number, so it needs a cast where the full load needs a mapping.
    open.run = [&](CQuire &q) { return long(q.sslib_open_for_recalc(&path[0])); };
    open.failures = {-1};
    open.names = kLoadNames;
    open.verify = [](CQuire &q) {
        EXPECT_EQ(q.sheet, nullptr);
        expectEngineWorks(q);
    };
    oomSweep(open);
}

TEST_F(FilesMemory, SavingFailsCleanlyAtEveryAllocation) {
    std::string target = dir.path("saved.qsf");
    // The target exists beforehand, so a failed save can be seen to leave the earlier file whole
    // instead of truncated or half replaced.
    ScratchDir::write(target, "old");
    OomOperation save;
    save.label = "sslib_write_to_wks_file";
    save.prepare = [](CQuire &q) {
        ASSERT_NE(q.sslib_new(), nullptr);
        fillSheet(q);
    };
    save.run = [&](CQuire &q) { return long(q.sslib_write_to_wks_file(&target[0])); };
    save.failures = {-1};
    // Unlike loading, every failure while saving is reported under this one name.
    save.names = {"sslib_write_to_wks_file"};
    save.verify = [&](CQuire &q) {
        EXPECT_EQ(ScratchDir::read(target), "old");
        // The sheet comes from sslib_new and has no file name yet; a failed save must not give it
        // one.
        EXPECT_EQ(q.sheet->fileName, nullptr);
        expectEngineWorks(q);
    };
    // A save that succeeds replaces the target, so the old content is put back for any later check
    // that expects it.
    save.finish = [&](CQuire &) { ScratchDir::write(target, "old"); };
    oomSweep(save);
}

}  // namespace
