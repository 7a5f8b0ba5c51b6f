// What quire export says about a publication: the rows each table got, the
// tables a sheet not laid out as the report expects left empty, the names
// that publish nothing, and bands that add up.
#include <filesystem>
#include <optional>

#include "cli_run.h"
#include "outside_check.h"
#include "results_rows.h"
#include "resultslink.h"

namespace {

using namespace cli_test;

// Rows of three items or more from sheet row 7 on: five W rows of a cash
// flow without a results row, and an equipment list from sheet row 9 on.
const char kSheet[] =
    "A7\tSales  (kUSD/yr)\nB7\t59533.768800000005\nC7\t1\n"
    "A8\tIRR  (%)\nB8\t17.697324434210987\nC8\t@NA\n"
    "A9\tPump\nB9\tP-101\nC9\tx\nD9\t1\nE9\t2\nF9\t3\nG9\t4\nH9\t-\n"
    "A10\tDrum\nB10\tD-101\nC10\tx\nD10\t1\nE10\t2\nF10\t3\nG10\t4\nH10\t-\n"
    "A11\tTower\nB11\tT-101\nC11\tx\nD11\t1\nE11\t2\nF11\t3\nG11\t4\nH11\t-\n";

class CliExport : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        db.emplace(ResultsDbKind::SQLite);
        if (!db->available()) QUIRE_SKIP_OUTSIDE_CI(db->why());
        dir = scratch("export");
        std::filesystem::create_directories(dir + "/reports");
        // The program runs in `dir`: the database is named in full.
        setTestSetting("RESULTSLINK_DB", (currentDir() + "/" + db->target()).c_str());
        setTestSetting("RESULTSLINK_PROJECT", std::to_string(project).c_str());
        Outcome made = quire("sheet --save " + dir + "/sheet.qsf -", kSheet);
        ASSERT_EQ(made.code, 0) << made.err;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    Outcome exportTo(const std::string &args) { return quire("export sheet.qsf " + args, "", dir); }

    std::optional<ScopedResultsDb> db;
    const int project = testProject();
    std::string dir;
};

TEST_F(CliExport, EachTableIsCountedAndAnEmptyOneNamesTheRowsItReads) {
    Outcome r = exportTo("reports/cashflow.txt");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "reports/cashflow.txt: 5 rows published to ")) << r.err;
    EXPECT_TRUE(contains(r.err, "(W 5, W_Results 0)")) << r.err;
    EXPECT_TRUE(contains(r.err, "warning: reports/cashflow.txt: no row reached W_Results: its "
                                "rows are sheet rows 51–123 and 165–193 holding at least 53 "
                                "items"))
        << r.err;
    EXPECT_FALSE(contains(r.err, "no row reached W:")) << r.err;
    const std::vector<ResultRow> w = db->rows("W", project, 0);
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0], (ResultRow{"Sales", "kUSD/yr", "59533.768800000005", "1"}));
    EXPECT_EQ(w[1], (ResultRow{"IRR", "%", "17.697324434210987", "NA"}));
}

TEST_F(CliExport, ANameThatIsNoReportSaysNothingIsPublished) {
    Outcome r = exportTo("reports/summary.txt");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "quire export: reports/summary.txt: nothing published: only the reports "
                     "PROJSUM.TXT, EXECSUM.TXT, CASHFLOW.TXT and EQUIP.TXT (in any folder and "
                     "letter case) are published\n");
}

TEST_F(CliExport, AppendedBandsKeepTheFileAndTheDatabaseInStep) {
    Outcome first = exportTo("EQUIP.TXT --rows 9:9");
    Outcome band = exportTo("EQUIP.TXT --rows 11:11 --append");
    Outcome more = exportTo("EQUIP.TXT --rows 10:10 --append");
    for (const Outcome *o : {&first, &band, &more}) {
        EXPECT_EQ(o->code, 0) << o->err;
        EXPECT_TRUE(contains(o->err, "EQUIP.TXT: 1 rows published to ")) << o->err;
    }
    std::vector<std::string> fromDb;
    for (const ResultRow &row : db->rows("X", project, 0)) fromDb.push_back(row.at(0));
    EXPECT_EQ(fromDb, (std::vector<std::string>{"Pump", "Tower", "Drum"}));
    const std::string text = slurp(dir + "/EQUIP.TXT");
    EXPECT_LT(text.find("Pump"), text.find("Tower"));
    EXPECT_LT(text.find("Tower"), text.find("Drum"));
}

// The Windows DLL has no database: a report is still written, the user is
// told once that nothing is published, and the export succeeds.
TEST(CliExportWithoutDatabase, AReportIsWrittenWithOneWarning) {
    if (ResultsDbAvailable()) GTEST_SKIP() << "this build has a results database";
    const std::string dir = scratch("nodb");
    std::filesystem::create_directories(dir);
    ASSERT_EQ(quire("sheet --save " + dir + "/sheet.qsf -", kSheet).code, 0);
    Outcome r = quire("export sheet.qsf EQUIP.TXT", "", dir);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir + "/EQUIP.TXT"));
    const std::string warning = "this build publishes nothing";
    EXPECT_TRUE(contains(r.err, warning)) << r.err;
    EXPECT_EQ(r.err.find(warning), r.err.rfind(warning)) << r.err;
    std::filesystem::remove_all(dir);
}

}  // namespace
