// The calls the exports make into the results database, recorded in place
// of the library: which rows of the four reports reach which table, with
// which section, items and name/unit split.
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

TEST_F(Publishing, ProjectSummaryRowsAndSections) {
    putRow(2, {"early", "1", "2"});
    putRow(5, {"OPERATING LABOR AND MAINTENANCE COSTS"});
    putRow(6, {"Maintenance", "3", "4"});
    putRow(7, {"Supervision", "5", "6"});
    putRow(8, {"Fuel  ", "7", "8"});
    putRow(9, {"PROJECT RESULTS SUMMARY"});  // no trailing blank: not a heading
    putRow(10, {"Blank items", "", "", "x"});
    putRow(11, {"PROJECT RESULTS SUMMARY "});
    putRow(12, {"NPV", "9", ""});
    putRow(170, fields("a", 8));
    putRow(171, fields("b", 8));
    putRow(189, fields("c", 8));
    putRow(191, {"gap", "1", "2"});
    putRow(200, {"gap", "1", "2"});
    putRow(201, {"after", "1", "2"});
    putRow(268, {"Power", "10", "20"});
    putRow(269, {"Water", "11", "21"});
    putRow(270, {"UTILITIES COSTS"});
    putRow(271, {"Gas", "12", "22"});

    PublishRecorder db;
    ASSERT_EQ(q.sslib_write_ascii("PROJSUM.TXT", ","), 0);
    const std::string labor = "OPERATING LABOR AND MAINTENANCE COSTS";
    const std::string results = "PROJECT RESULTS SUMMARY ";
    Calls expected = {
        call("OpenResultsDb", {"dbo.Y", "dbo.Y_CapitalSummary", "0", "0"}),
        call("UpdateY", {labor + " - Maintenance", "Maintenance", "3", "4"}),
        call("UpdateY", {labor + " - Supervision", "Supervision", "5", "6"}),
        call("UpdateY", {labor + " - Fuel  ", "Fuel  ", "7", "8"}),
        call("UpdateY", {results, "NPV", "9", ""}),
        call("UpdateY", {results, "a0", "a1", "a2"}),
        call("UpdateY_CapitalSummary", fields("b", 8)),
        call("UpdateY_CapitalSummary", fields("c", 8)),
        call("UpdateY", {results, "after", "1", "2"}),
        call("UpdateY", {"UTILITIES", "Power", "10", "20"}),
        call("UpdateY", {"UTILITIES", "Water", "11", "21"}),
        call("UpdateY", {"UTILITIES COSTS", "Gas", "12", "22"}),
        call("CloseResultsDb", {}),
    };
    EXPECT_EQ(db.calls, expected);
}

TEST_F(Publishing, SubHeadingAppendsToASectionWithoutOne) {
    putRow(5, {"Electricity", "1", "2"});
    putRow(6, {"Potable  Water", "3", "4"});
    PublishRecorder db;
    ASSERT_EQ(q.sslib_write_ascii("PROJSUM.TXT", ","), 0);
    Calls expected = {call("UpdateY", {" - Electricity", "Electricity", "1", "2"}),
                      call("UpdateY", {" - Potable  Water", "Potable  Water", "3", "4"})};
    EXPECT_EQ(db.rows(), expected);
}

TEST_F(Publishing, ExecutiveSummaryRows) {
    putRow(2, {"early", "1", "2"});
    putRow(3, {"Plant", "x", "y"});
    putRow(4, {"SCHEDULE:"});
    putRow(5, {"Start", "2025", "Q1"});
    putRow(6, {"", "", "lonely"});
    putRow(7, {"INVESTMENT:", "100", "USD"});
    PublishRecorder db;
    ASSERT_EQ(q.sslib_write_ascii("EXECSUM.TXT", ","), 0);
    Calls expected = {
        call("OpenResultsDb", {"dbo.V", "0", "0"}),
        call("UpdateV", {"GENERAL", "Plant", "x", "y"}),
        call("UpdateV", {"SCHEDULE:", "SCHEDULE:", "", ""}),
        call("UpdateV", {"SCHEDULE:", "Start", "2025", "Q1"}),
        call("UpdateV", {"INVESTMENT:", "INVESTMENT:", "100", "USD"}),
        call("CloseResultsDb", {}),
    };
    EXPECT_EQ(db.calls, expected);
}

// Cash-flow results rows carry item 0 and one item for each of the 52 data
// columns, empty or not; texts further right are items only when not empty.
TEST_F(Publishing, CashFlowRowsAndTheItemList) {
    putRow(4, {"early", "1", "2"});
    putRow(10, {"Fuel  (USD)", "5", "6"});
    putRow(11, {"Total", "7", "8"});
    putRow(40, {"Sales"});
    putRow(49, {"before", "1", "2"});
    putRow(50, {"Oil  (BBL)", "1", "***", "3", "+\"T\""});
    put(60, 50, "tail");
    put(61, 50, "");
    putRow(60, {"Nothing  (USD)", "", "", "", "late"});
    putRow(123, {"between", "1", "2"});
    putRow(164, {"Expenses"});
    putRow(192, {"Tax", "4", "5", "6"});
    putRow(193, {"after", "1", "2"});
    q.usedRange.col2 = 61;

    PublishRecorder db;
    ASSERT_EQ(q.sslib_write_ascii("CASHFLOW.TXT", ","), 0);

    std::vector<std::string> oil = {"Sales", "Oil", "BBL", "Oil  (BBL)", "1", "3", "T"};
    oil.resize(oil.size() + 48);
    oil.push_back("tail");
    std::vector<std::string> tax = {"Expenses", "", "Tax", "Tax", "4", "5", "6"};
    tax.resize(3 + 53);
    Calls expected = {
        call("OpenResultsDb", {"dbo.W", "dbo.W_Results", "0", "0"}),
        call("UpdateW", {"Fuel", "USD", "5", "6"}),
        call("UpdateW", {"", "Total", "7", "8"}),
        call("UpdateW_Results", oil),
        call("UpdateW_Results", tax),
        call("CloseResultsDb", {}),
    };
    EXPECT_EQ(db.calls, expected);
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

TEST_F(Publishing, EquipmentRowsFromEitherExport) {
    putRow(7, fields("early", 7));
    putRow(8, {"  pump", "***", "", "3", "4", "5", "6", "7"});
    q.usedRange.col2 = 10;
    {
        PublishRecorder db;
        ASSERT_EQ(q.sslib_write_ascii("EQUIP.TXT", ","), 0);
        Calls expected = {call("OpenResultsDb", {"dbo.X", "0", "0"}),
                          call("UpdateX", {"pump", "", "3", "4", "5", "6", "7"}),
                          call("CloseResultsDb", {})};
        EXPECT_EQ(db.calls, expected);
    }
    {
        // The band's rows keep their sheet positions; texts are kept whole.
        PublishRecorder db;
        ASSERT_EQ(q.sslib_write_ascii_equip("EQUIP.TXT", ",", 8, 9, 0), 0);
        Calls expected = {call("UpdateX", {"  pump", "***", "", "3", "4", "5", "6"})};
        EXPECT_EQ(db.rows(), expected);
        ASSERT_EQ(q.sslib_write_ascii_equip("EQUIP.TXT", ",", 1, 8, 2), 0);
        EXPECT_EQ(db.rows(), expected) << "0-based row 7 is not published";
    }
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

TEST_F(Publishing, EachExportStartsWithoutASection) {
    putRow(5, {"SCHEDULE", "", ""});
    putRow(6, {"Start", "1", "2"});
    PublishRecorder db;
    ASSERT_EQ(q.sslib_write_ascii("PROJSUM.TXT", ","), 0);
    q.ssDelContents(0, 5);
    ASSERT_EQ(q.sslib_write_ascii("PROJSUM.TXT", ","), 0);
    Calls expected = {call("UpdateY", {"SCHEDULE", "Start", "1", "2"}),
                      call("UpdateY", {"", "Start", "1", "2"})};
    EXPECT_EQ(db.rows(), expected);
}

}  // namespace
