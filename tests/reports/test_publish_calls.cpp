// The calls the exports make into the results database, recorded in place
// of the library: when the database is opened and closed, for which names,
// and how item 0 of a cash-flow row splits into name and unit. The row
// rules themselves are checked against real databases in test_publish_db.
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

TEST_F(Publishing, OnlyTheExactReportNamesPublish) {
    putRow(6, {"Power", "10", "20"});
    PublishRecorder db;
    for (std::string name : {"projsum.txt", "./PROJSUM.TXT", "PROJSUM.TXT ", "out.txt"}) {
        EXPECT_EQ(q.sslib_write_ascii(name.c_str(), ","), 0);
        EXPECT_EQ(q.sslib_write_ascii_equip(name.c_str(), ",", 1, 7, 0), 0);
    }
    EXPECT_EQ(q.sslib_write_ascii((scratch.path() + "/PROJSUM.TXT").c_str(), ","), 0);
    EXPECT_TRUE(db.calls.empty()) << db.calls.front();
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
