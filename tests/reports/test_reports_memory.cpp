// Running out of memory in the exports and the import: every allocation
// failed in turn, once and from then on. The operation names itself to
// sslib_mem_err, returns -3, leaks nothing, leaves the file and the database
// untouched (exports) or the sheet as far as it was filled (import), and the
// engine works afterwards.
#include <functional>

#include "engine/alloc.h"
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

TEST_F(ReportMemory, ImportStopsWhereMemoryRanOut) {
    writeText("in.txt", "1,abc,,2.5\nlabel,3\n\nx\n");
    q.sslib_close();
    const long idle = quireAllocLive();

    // How many allocations a whole import takes, file name copy included.
    auto prepare = [&] {
        ASSERT_NE(q.sslib_new(), nullptr);
        q.sheet->fileName = quireStrdup("OLD.QSF");
    };
    prepare();
    quireAllocFailAt(0, 0);
    ASSERT_EQ(q.sslib_read_ascii("in.txt", ","), 0);
    const long needed = quireAllocCount();
    ASSERT_GT(needed, 5);
    q.sslib_close();

    for (int persistent = 0; persistent < 2; ++persistent) {
        for (long n = 1; n <= needed; ++n) {
            prepare();
            MemErrRecorder memErr;
            quireAllocFailAt(n, persistent);
            const short result = q.sslib_read_ascii("in.txt", ",");
            quireAllocFailAt(0, 0);
            EXPECT_EQ(result, -3) << "allocation " << n << (persistent ? " on" : " once");
            EXPECT_FALSE(memErr.names.empty()) << "allocation " << n;
            if (q.sheet) {
                EXPECT_STREQ(q.sheet->fileName, "OLD.QSF") << "allocation " << n;
                q.sslib_close();
            }
            EXPECT_EQ(quireAllocLive(), idle) << "allocation " << n;
        }
    }
    expectUsable();
    ASSERT_EQ(q.sslib_read_ascii("in.txt", ","), 0);
    EXPECT_EQ(q.ssGetValue(3, 0), 2.5);
}

}  // namespace
