// Running out of memory in the exports and the import: every allocation
// failed in turn, once and from then on. The operation names itself to
// sslib_mem_err, returns -3, leaks nothing, leaves the file and the database
// untouched (exports) or the sheet as far as it was filled (import), and the
// engine works afterwards.
#include <functional>

#include "engine/alloc.h"
#include "oom_sweep.h"
#include "report_fixture.h"

namespace {

class ReportMemory : public ReportTest {
protected:
    void fillSheet() {
        putRow(6, {"Power", "10", "20"});
        putRow(7, {"Water", "+B7*2", "label"});
        q.usedRange.col2 = 3;  // the equipment band leaves the last column out
    }
    // The engine still stores and exports after a failure.
    void expectUsable() {
        if (!q.sheet) {
            ASSERT_NE(q.sslib_new(), nullptr);
        }
        ASSERT_EQ(q.ssPutValue(0, 0, 2.5), 1);
        ASSERT_EQ(q.sslib_write_ascii("check.txt", ","), 0);
        EXPECT_EQ(readText("check.txt").substr(0, 4), "2.5,");
    }
};

TEST_F(ReportMemory, ExportsTouchNothingWhenMemoryRunsOut) {
    fillSheet();
    struct Export {
        const char *routine;
        std::function<short(CQuire &)> run;
    };
    const Export exports[] = {
        {"sslib_write_ascii", [](CQuire &e) { return e.sslib_write_ascii("PROJSUM.TXT", ","); }},
        {"sslib_write_ascii_equip",
         [](CQuire &e) { return e.sslib_write_ascii_equip("PROJSUM.TXT", ",", 1, 9, 0); }},
    };
    for (const Export &e : exports) {
        for (int persistent = 0; persistent < 2; ++persistent) {
            writeText("PROJSUM.TXT", "previous report\n");
            const long live = quireAllocLive();
            PublishRecorder db;
            MemErrRecorder memErr;
            quireAllocFailAt(1, persistent);
            EXPECT_EQ(e.run(q), -3) << e.routine;
            quireAllocFailAt(0, 0);
            EXPECT_TRUE(memErr.saw(e.routine)) << e.routine;
            EXPECT_TRUE(db.calls.empty()) << e.routine;
            EXPECT_EQ(readText("PROJSUM.TXT"), "previous report\n") << e.routine;
            EXPECT_EQ(quireAllocLive(), live) << e.routine;
            EXPECT_EQ(e.run(q), 0) << e.routine;
            EXPECT_FALSE(db.rows().empty()) << e.routine;
        }
    }
    expectUsable();
}

// The import through the shared sweep: each run starts from a sheet with a
// file name, which the new sheet keeps even when memory ran out.
TEST_F(ReportMemory, ImportStopsWhereMemoryRanOut) {
    writeText("in.txt", "1,abc,,2.5\nlabel,3\n\nx\n");
    OomOperation op;
    op.label = "sslib_read_ascii";
    op.prepare = [](CQuire &e) {
        ASSERT_NE(e.sslib_new(), nullptr);
        e.sheet->fileName = quireStrdup("OLD.QSF");
    };
    op.run = [](CQuire &e) { return long(e.sslib_read_ascii("in.txt", ",")); };
    op.failures = {-3};
    op.names = {"sslib_read_ascii",      "sslib_alloc_spreadsheet_header",
                "sslib_alloc_form_tab",  "sslib_alloc_recalc_tab::Recalc",
                "sslib_alloc_recalc_tab::Recalc->CalcTable",
                "sslib_alloc_one_block", "sslib_alloc_one_row",
                "sslib_alloc_one_cell",  "ssPutLabel"};
    op.verify = [](CQuire &e) {
        if (e.sheet) {
            EXPECT_STREQ(e.sheet->fileName, "OLD.QSF");
        }
        expectEngineWorks(e);
        ASSERT_EQ(e.sslib_read_ascii("in.txt", ","), 0);
        EXPECT_EQ(e.ssGetValue(3, 0), 2.5);
    };
    const OomSweepResult result = oomSweep(op);
    EXPECT_GT(result.allocations, 5);
    EXPECT_TRUE(result.namesSeen.count("ssPutLabel"));
}

}  // namespace
