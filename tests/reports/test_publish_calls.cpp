// The calls the exports make into the results database, recorded in place
// of the library: when the database is opened and closed, for which names,
// and how item 0 of a cash-flow row splits into name and unit. The row
// rules themselves are checked against real databases in test_publish_db.
#include <cmath>
#include <filesystem>

#include "engine/alloc.h"
#include "report_fixture.h"

namespace {

using Calls = std::vector<PublishCall>;

PublishCall call(const char *name, std::vector<std::string> args) { return {name, args}; }

std::vector<std::string> fields(const std::string &prefix, int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
    return v;
}

class Publishing : public ReportTest {};

TEST_F(Publishing, EachReportOpensItsTablesAndClosesAtTheEnd) {
    putRow(9, fields("x", 8));
    struct Case {
        const char *name;
        std::vector<std::string> open;
    };
    const Case cases[] = {
        {"PROJSUM.TXT", {"dbo.Y", "dbo.Y_CapitalSummary", "0", "0"}},
        {"EXECSUM.TXT", {"dbo.V", "0", "0"}},
        {"CASHFLOW.TXT", {"dbo.W", "dbo.W_Results", "0", "0"}},
        {"EQUIP.TXT", {"dbo.X", "0", "0"}},
    };
    for (const Case &c : cases) {
        for (int equip = 0; equip < 2; ++equip) {
            PublishRecorder db;
            ASSERT_EQ(equip ? q.sslib_write_ascii_equip(c.name, ",", 1, 10, 0)
                            : q.sslib_write_ascii(c.name, ","),
                      0);
            ASSERT_GE(db.calls.size(), 2u) << c.name;
            EXPECT_EQ(db.calls.front(), call("OpenResultsDb", c.open)) << c.name;
            EXPECT_EQ(db.calls.back(), call("CloseResultsDb", {})) << c.name;
            EXPECT_EQ(db.rows().size(), 1u) << c.name << (equip ? " band" : "");
        }
    }
}

TEST_F(Publishing, NameAndUnitSplit) {
    struct Case {
        const char *item0, *name, *unit;
    };
    const Case cases[] = {
        {"Fuel  (USD)", "Fuel", "USD"},
        {"Sales  (USD/YEAR)  (x)", "Sales", "USD/YEAR"},
        {"Name (USD)", "", "Name (USD)"},       // one blank is no marker
        {"Open  (no close", "", "Open  (no close"},
        {"a) b  (c)", "a) b", "c"},             // the unit closes after it opens
        {"  (USD)", "", "(USD)"},               // leading blanks were trimmed
        {"Empty  ()", "Empty", ""},
    };
    int row = 6;
    for (const Case &c : cases) putRow(row++, {c.item0, "1", "2"});
    PublishRecorder db;
    ASSERT_EQ(q.sslib_write_ascii("CASHFLOW.TXT", ","), 0);
    Calls expected;
    for (const Case &c : cases) expected.push_back(call("UpdateW", {c.name, c.unit, "1", "2"}));
    EXPECT_EQ(db.rows(), expected);
}

// The band tracks no section: every row is published with an empty one,
// the rows whose rule names a section (GENERAL, UTILITIES) excepted.
TEST_F(Publishing, TheEquipmentBandPublishesEachRowWithAnEmptySection) {
    putRow(3, {"Plant", "x", "y"});
    putRow(4, {"SCHEDULE:", "1", "2"});
    putRow(268, {"Power", "10", "20"});
    putRow(269, {"UTILITIES COSTS", "11", "21"});
    putRow(270, {"Water", "12", "22"});
    q.usedRange.col2 = 3;  // the band leaves the last column out
    struct Case {
        const char *name;
        int first, last;
        Calls rows;
    };
    const Case cases[] = {
        {"EXECSUM.TXT", 4, 5,
         {call("UpdateV", {"GENERAL", "Plant", "x", "y"}),
          call("UpdateV", {"", "SCHEDULE:", "1", "2"})}},
        {"PROJSUM.TXT", 269, 271,
         {call("UpdateY", {"UTILITIES", "Power", "10", "20"}),
          call("UpdateY", {"", "UTILITIES COSTS", "11", "21"}),
          call("UpdateY", {"", "Water", "12", "22"})}},
    };
    for (const Case &c : cases) {
        PublishRecorder db;
        ASSERT_EQ(q.sslib_write_ascii_equip(c.name, ",", short(c.first), short(c.last), 0), 0);
        EXPECT_EQ(db.rows(), c.rows) << c.name;
    }
}

// The capital-summary band takes rows of eight items or more; shorter rows
// there, and the rows just outside it, are ordinary summary rows.
TEST_F(Publishing, ProjectSummaryRowsOutsideTheCapitalRuleAreSummaryRows) {
    putRow(171, {"", "", "", "", "", "short", "1", "2"});  // three items
    putRow(185, fields("c", 8));
    putRow(190, fields("d", 8));
    PublishRecorder db;
    ASSERT_EQ(q.sslib_write_ascii("PROJSUM.TXT", ","), 0);
    EXPECT_EQ(db.rows(), (Calls{call("UpdateY", {"", "short", "1", "2"}),
                                call("UpdateY_CapitalSummary", fields("c", 8)),
                                call("UpdateY", {"", "d0", "d1", "d2"})}));
}

// Empty texts count as items by their sheet column, wherever the used range
// starts: from column 1, a row of three texts there has 52 items (no results
// row) and one more text past column 52 makes the 53 of a results row.
TEST_F(Publishing, EmptyItemsCountBySheetColumn) {
    putRow(50, {"", "Oil  (BBL)", "1", "2"});
    putRow(51, {"", "Gas  (M3)", "3", "4"});
    put(53, 51, "tail");
    q.usedRange.col1 = 1;
    q.usedRange.col2 = 60;
    PublishRecorder db;
    ASSERT_EQ(q.sslib_write_ascii("CASHFLOW.TXT", ","), 0);
    std::vector<std::string> gas = {"", "Gas", "M3", "Gas  (M3)", "3", "4"};
    gas.resize(gas.size() + 49);
    gas.push_back("tail");
    EXPECT_EQ(db.rows(), (Calls{call("UpdateW_Results", gas)}));
}

// A report is known by its file's base name in any folder and letter case,
// as on the host's systems; anything else publishes nothing.
TEST_F(Publishing, ReportNamesAreKnownByTheBaseNameInAnyCase) {
    putRow(8, fields("x", 8));
    std::filesystem::create_directory("reports");
    struct Case {
        std::string name;
        const char *report;  // null: none
    };
    const Case cases[] = {
        {"projsum.txt", "PROJSUM.TXT"},
        {"./PROJSUM.TXT", "PROJSUM.TXT"},
        {"reports/Cashflow.Txt", "CASHFLOW.TXT"},
        {scratch.path() + "/reports/equip.TXT", "EQUIP.TXT"},
        {"reports\\ExecSum.txt", "EXECSUM.TXT"},  // a Windows folder separator
        {"PROJSUM.TXT ", nullptr},
        {"PROJSUM.TXT.bak", nullptr},
        {"MYPROJSUM.TXT", nullptr},
        {"projsum.txt/", nullptr},
        {"out.txt", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(gReportName(c.name.c_str()), c.report);
        for (int equip = 0; equip < 2; ++equip) {
            PublishRecorder db;
            if (equip)
                q.sslib_write_ascii_equip(c.name.c_str(), ",", 1, 9, 0);
            else
                q.sslib_write_ascii(c.name.c_str(), ",");
            if (!c.report) {
                EXPECT_TRUE(db.calls.empty()) << db.calls.front();
                continue;
            }
            ASSERT_FALSE(db.calls.empty());
            EXPECT_EQ(db.calls.front().name, "OpenResultsDb");
            ASSERT_EQ(db.descriptions.size(), 1u);
            EXPECT_EQ(db.descriptions[0].args[0], c.report);
        }
    }
}

// Each publication is described before it opens: its report, the sheet's
// file, the engine's version, and whether it appends. Only a band of call
// mode 2 or more appends.
TEST_F(Publishing, EachPublicationIsDescribedAndOnlyAppendingBandsAppend) {
    putRow(8, fields("x", 8));
    q.sheet->fileName = quireStrdup("plant.qsf");
    struct Case {
        int mode;  // -1: the whole-sheet export
        const char *append;
    };
    for (const Case &c : {Case{-1, "0"}, Case{0, "0"}, Case{1, "0"}, Case{2, "1"}, Case{3, "1"}}) {
        PublishRecorder db;
        if (c.mode < 0)
            q.sslib_write_ascii("EQUIP.TXT", ",");
        else
            q.sslib_write_ascii_equip("EQUIP.TXT", ",", 9, 9, c.mode);
        ASSERT_EQ(db.descriptions.size(), 1u) << c.mode;
        const std::vector<std::string> &d = db.descriptions[0].args;
        EXPECT_EQ(d[0], "EQUIP.TXT");
        EXPECT_EQ(d[1], "plant.qsf");
        EXPECT_FALSE(d[2].empty() || d[2] == "<null>");
        EXPECT_EQ(d[3], c.append) << "call mode " << c.mode;
    }
}

// What is published is what is written: every digit, and errors by name.
TEST_F(Publishing, ItemsCarryEveryDigitAndNameErrors) {
    putRow(8, {"pump", "1367340.12", "+1/0", "@NA", "1e-300", "+0*-1", "0.1"});
    q.ssPutValue(7, 8, -HUGE_VAL);
    PublishRecorder db;
    ASSERT_EQ(q.sslib_write_ascii("EQUIP.TXT", ","), 0);
    const std::string text = readText("EQUIP.TXT"), line = "pump,1367340.12,ERR,NA,1e-300,0,0.1,NA,\n";
    ASSERT_GE(text.size(), line.size());
    EXPECT_EQ(text.substr(text.size() - line.size()), line) << "row 9 is the last";
    EXPECT_EQ(db.rows(), (Calls{call("UpdateX", {"pump", "1367340.12", "ERR", "NA", "1e-300",
                                                 "0", "0.1"})}));
}

TEST_F(Publishing, ADatabaseNotReadyGetsNothingMore) {
    putRow(6, {"Power", "10", "20"});
    PublishRecorder db(false);
    ASSERT_EQ(q.sslib_write_ascii("PROJSUM.TXT", ","), 0);
    ASSERT_EQ(db.calls.size(), 1u);
    EXPECT_EQ(db.calls[0].name, "OpenResultsDb");
    EXPECT_NE(readText("PROJSUM.TXT").find("Power,10,20,"), std::string::npos);
}

}  // namespace
