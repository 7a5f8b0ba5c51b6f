// The row rules of the four reports, end to end: a small sheet is exported,
// and both the text file and the rows the results database holds afterwards
// are checked. One body per report runs on SQLite and on PostgreSQL (when
// QUIRE_TEST_POSTGRES names a server).
#include <optional>

#include "engine/alloc.h"
#include "report_fixture.h"
#include "results_rows.h"
#include "resultslink_testing.h"
#include "sheetfile.h"
#include "outside_check.h"

namespace {

using Rows = std::vector<ResultRow>;

// fields("a", 3) gives a0, a1, a2, so a stored value shows the item it came from.
std::vector<std::string> fields(const std::string &prefix, int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
    return v;
}

// Line `n` (from 0) of a text, without its end.
std::string lineOf(const std::string &text, int n) {
    // A missing line comes back as a text that names it, so the failed comparison explains itself.
    // With a used range that starts at row 0, line n is the sheet's 0-based row n.
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i <= n; ++i)
        if (!std::getline(in, line)) return "<no line " + std::to_string(n) + ">";
    return line;
}

// One W_Results row per item of the row item list.
Rows resultsRows(const std::string &section, const std::string &name, const std::string &unit,
                 const std::vector<std::string> &items) {
    // The item number is stored as a column of its own, counted from 0 and compared as text like
    // the others.
    Rows rows;
    for (size_t i = 0; i < items.size(); ++i)
        rows.push_back({section, name, unit, std::to_string(i), items[i]});
    return rows;
}

// Runs each test body once per database kind. A test fills the sheet, exports it through
// `exported`, and compares the text file and then the stored rows with what the report's rules ask
// for.
class ReportDb : public ReportTest, public ::testing::WithParamInterface<ResultsDbKind> {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        db.emplace(GetParam());
        if (!db->available()) QUIRE_SKIP_OUTSIDE_CI(db->why());
        // The engine publishes as project 0 and case 0, which select the
        // settings: each test process keeps to a project of its own.
        setTestSetting("RESULTSLINK_PROJECT", std::to_string(project).c_str());
        // Zero turns the forced insert failure off; a number n makes the n-th insert fail.
        ResultsLinkFailInsert(0);
        wkswin_set_sink(
            [](const char *m, void *self) {
                static_cast<std::vector<std::string> *>(self)->emplace_back(m);
            },
            &messages);
    }
    void TearDown() override {
        // The forced failure outlives the test that set it, so it is cleared here too, in case an
        // assertion ended the test early.
        ResultsLinkFailInsert(0);
        wkswin_set_sink(nullptr, nullptr);
        db.reset();
        ReportTest::TearDown();
    }
    // Reads the rows of this process's project and case 0 alone, so that other processes on the
    // same server do not disturb the result.
    Rows rows(const std::string &table) const { return db->rows("dbo." + table, project, 0); }
    // For exports that must succeed without a message. A test that provokes a failure has to call
    // the export itself, and to clear `messages` before it comes back here.
    std::string exported(const char *name) {
        EXPECT_EQ(q.sslib_write_ascii(name, ","), 0);
        EXPECT_TRUE(messages.empty()) << messages.front();
        return readText(name);
    }

    // Optional, so that SetUp can open it for the test's parameter and TearDown can release it
    // ahead of the base fixture's own cleanup.
    std::optional<ScopedResultsDb> db;
    const int project = testProject();
    std::vector<std::string> messages;
};

TEST_P(ReportDb, ProjectSummaryRowsAndSections) {
    // Row 2 comes before the rows this report publishes; row 5 already counts.
    putRow(2, {"early", "1", "2"});
    // A heading is not published itself but names the section of the rows below it. Under this one
    // each row adds its own item 0 to the heading, and the next row replaces that addition: " -
    // Supervision" does not pile up on " - Maintenance".
    putRow(5, {"OPERATING LABOR AND MAINTENANCE COSTS"});
    putRow(6, {"Maintenance", "3", "4"});
    putRow(7, {"Supervision", "5", "6"});
    putRow(8, {"Fuel  ", "7", "8"});
    putRow(9, {"PROJECT RESULTS SUMMARY"});  // no trailing blank: not a heading
    // Not published, since items 1 and 2 are both empty and the "x" in column 3 does not count.
    // NPV below is published, because one of the two is enough.
    putRow(10, {"Blank items", "", "", "x"});
    putRow(11, {"PROJECT RESULTS SUMMARY "});
    putRow(12, {"NPV", "9", ""});
    // Row 170 is still a summary row and gives its first three items to Y. Rows 171 and 189 have
    // eight items each and go whole to Y_CapitalSummary. Rows 191 and 200 reach neither table, and
    // with row 201 the summary rows go on.
    putRow(170, fields("a", 8));
    putRow(171, fields("b", 8));
    putRow(189, fields("c", 8));
    putRow(191, {"gap", "1", "2"});
    putRow(200, {"gap", "1", "2"});
    putRow(201, {"after", "1", "2"});
    // Row 268 falls under UTILITIES by its position, without a heading, and row 269 keeps that
    // section. The heading in row 270 then replaces it for Gas.
    putRow(268, {"Power", "10", "20"});
    putRow(269, {"Water", "11", "21"});
    putRow(270, {"UTILITIES COSTS"});
    putRow(271, {"Gas", "12", "22"});

    const std::string text = exported("PROJSUM.TXT");
    // The capital rows make the used range eight columns wide, so three items are followed by five
    // empty fields.
    EXPECT_EQ(lineOf(text, 6), "Maintenance,3,4,,,,,,");
    EXPECT_EQ(lineOf(text, 171), "b0,b1,b2,b3,b4,b5,b6,b7,");
    EXPECT_EQ(lineOf(text, 191), "gap,1,2,,,,,,") << "written, though not published";
    EXPECT_EQ(lineOf(text, 271), "Gas,12,22,,,,,,");

    const std::string labor = "OPERATING LABOR AND MAINTENANCE COSTS";
    const std::string results = "PROJECT RESULTS SUMMARY ";
    EXPECT_EQ(rows("Y"), (Rows{
                             {labor + " - Maintenance", "Maintenance", "3", "4"},
                             {labor + " - Supervision", "Supervision", "5", "6"},
                             {labor + " - Fuel  ", "Fuel  ", "7", "8"},
                             {results, "NPV", "9", ""},
                             {results, "a0", "a1", "a2"},
                             {results, "after", "1", "2"},
                             {"UTILITIES", "Power", "10", "20"},
                             {"UTILITIES", "Water", "11", "21"},
                             {"UTILITIES COSTS", "Gas", "12", "22"},
                         }));
    EXPECT_EQ(rows("Y_CapitalSummary"), (Rows{fields("b", 8), fields("c", 8)}));
}

// These names open a sub-heading by themselves. With no section before them the result starts with
// " - ", and each one replaces the last. The inner and trailing blanks are part of the names and
// are stored as they are.
TEST_P(ReportDb, SubHeadingAppendsToASectionWithoutOne) {
    putRow(5, {"Electricity", "1", "2"});
    putRow(6, {"Potable  Water", "3", "4"});
    putRow(7, {"Instrument  Air ", "5", "6"});
    exported("PROJSUM.TXT");
    EXPECT_EQ(rows("Y"), (Rows{{" - Electricity", "Electricity", "1", "2"},
                               {" - Potable  Water", "Potable  Water", "3", "4"},
                               {" - Instrument  Air ", "Instrument  Air ", "5", "6"}}));
}

TEST_P(ReportDb, ExecutiveSummaryRows) {
    putRow(2, {"early", "1", "2"});
    // Row 3 is the first one published; it gets the section GENERAL from its position, not from a
    // heading.
    putRow(3, {"Plant", "x", "y"});
    // Unlike in the project summary, a heading here is also published as a row, under itself and
    // with whatever items it has: none for SCHEDULE:, 100 and USD for INVESTMENT:.
    putRow(4, {"SCHEDULE:"});
    putRow(5, {"Start", "2025", "Q1"});
    // Written to the text file but not published: its only text is in the third column.
    putRow(6, {"", "", "lonely"});
    putRow(7, {"INVESTMENT:", "100", "USD"});
    putRow(8, {"PROJECT INFORMATION:"});
    putRow(9, {"Site", "Gulf", ""});
    const std::string text = exported("EXECSUM.TXT");
    EXPECT_EQ(lineOf(text, 6), ",,lonely,");
    EXPECT_EQ(rows("V"), (Rows{
                             {"GENERAL", "Plant", "x", "y"},
                             {"SCHEDULE:", "SCHEDULE:", "", ""},
                             {"SCHEDULE:", "Start", "2025", "Q1"},
                             {"INVESTMENT:", "INVESTMENT:", "100", "USD"},
                             {"PROJECT INFORMATION:", "PROJECT INFORMATION:", "", ""},
                             {"PROJECT INFORMATION:", "Site", "Gulf", ""},
                         }));
}

// Results rows carry item 0 and one item for each of the 52 data columns,
// empty or not; texts further right are items only when not empty.
TEST_P(ReportDb, CashFlowRowsAndTheItemList) {
    // W takes the rows with a name, a unit and two items, and W_Results takes the long rows
    // further down. Rows 4, 49, 123 and 193 lie outside both ranges and are only written to the
    // text file.
    putRow(4, {"early", "1", "2"});
    putRow(10, {"Fuel  (USD)", "5", "6"});
    putRow(11, {"Total", "7", "8"});
    putRow(12, {"a) b  (c)", "1", "2"});
    // The heading in row 40 names the section of the results rows below it, until "Expenses" in
    // row 164 takes over.
    putRow(40, {"Depreciation Calculations using the Straight-Line Method"});
    putRow(49, {"before", "1", "2"});
    // Rule texts such as "***" and "---" are written to the file but are no items, so the 3
    // becomes item 2 although it stands in column 3.
    putRow(50, {"Oil  (BBL)", "1", "***", "3", "+\"T\""});
    put(55, 50, "---");
    put(60, 50, "tail");
    // Not published: the first three data columns are empty, and the text in the fourth does not
    // make up for them.
    putRow(60, {"Nothing  (USD)", "", "", "", "late"});
    putRow(123, {"between", "1", "2"});
    putRow(164, {"Expenses"});
    putRow(192, {"Tax", "4", "5", "6"});
    putRow(193, {"after", "1", "2"});
    q.usedRange.col2 = 61;

    const std::string text = exported("CASHFLOW.TXT");
    EXPECT_EQ(lineOf(text, 50).substr(0, 20), "Oil  (BBL),1,***,3,T");
    EXPECT_EQ(rows("W"), (Rows{{"Fuel", "USD", "5", "6"},
                               {"", "Total", "7", "8"},
                               {"a) b", "c", "1", "2"}}));

    std::vector<std::string> oil = {"Oil  (BBL)", "1", "3", "T"};
    // Item 0 and columns 1, 3 and 4 give four items, and the empty columns 5 to 52 give 48 more.
    // The "tail" in column 60 is the 53rd; the empty columns around it add nothing.
    oil.resize(oil.size() + 48);
    oil.push_back("tail");
    std::vector<std::string> tax = {"Tax", "4", "5", "6"};
    // Item 0 and the 52 data columns. "Tax" has no unit marker, so the whole text goes to the unit
    // and the name stays empty.
    tax.resize(53);
    Rows expected = resultsRows("Depreciation Calculations using the Straight-Line Method",
                                "Oil", "BBL", oil);
    for (ResultRow &r : resultsRows("Expenses", "", "Tax", tax)) expected.push_back(r);
    EXPECT_EQ(rows("W_Results"), expected);
}

TEST_P(ReportDb, EquipmentRowsFromEitherExport) {
    // Row 7 is just before the first equipment row, so its seven items are not stored.
    putRow(7, fields("early", 7));
    putRow(8, {"  pump", "***", "", "3", "4", "5", "6", "7"});
    q.usedRange.col2 = 10;
    const std::string text = exported("EQUIP.TXT");
    EXPECT_EQ(lineOf(text, 8), "pump,***,,3,4,5,6,7,,,,");
    // Seven items are stored. This export drops the leading blanks and the "***", which moves the
    // later items up by one, so the 7 still fits.
    EXPECT_EQ(rows("X"), (Rows{{"pump", "", "3", "4", "5", "6", "7"}}));

    // The band keeps the rows' sheet positions and the texts whole; its
    // publication replaces the one before.
    ASSERT_EQ(q.sslib_write_ascii_equip("EQUIP.TXT", ",", 1, 9, 0), 0);
    EXPECT_EQ(lineOf(readText("EQUIP.TXT"), 8), "  pump,***,,3,4,5,6,7,,,");
    // Here "***" keeps its place as item 1, and the row's last value, 7, falls outside the seven
    // items.
    EXPECT_EQ(rows("X"), (Rows{{"  pump", "***", "", "3", "4", "5", "6"}}));
    // The band ends at the 0-based row 7 and publishes no row, yet it still replaces the earlier
    // publication: the table ends up empty.
    ASSERT_EQ(q.sslib_write_ascii_equip("EQUIP.TXT", ",", 1, 8, 0), 0);
    EXPECT_TRUE(rows("X").empty()) << "0-based row 7 is not published";
}

// Quotes, semicolons and backslashes mean something to SQL or to the text format, but they must
// arrive character for character. The export adds no quoting or escaping either. No heading comes
// before the row, so its section is empty.
TEST_P(ReportDb, ReportTextsAreStoredExactly) {
    const std::string hostile = "It's \"quoted\"; '); DROP TABLE Y; --";
    putRow(5, {hostile, "a;b", "\\'x"});
    const std::string text = exported("PROJSUM.TXT");
    EXPECT_EQ(lineOf(text, 5), hostile + ",a;b,\\'x,");
    EXPECT_EQ(rows("Y"), (Rows{{"", hostile, "a;b", "\\'x"}}));
}

// Each export is one publication: the next replaces it whole, and one that
// fails at any insert leaves it in place.
TEST_P(ReportDb, PublicationsAreWholeOrAbsent) {
    putRow(5, {"SCHEDULE", "", ""});
    putRow(6, {"Start", "1", "2"});
    putRow(7, {"End", "3", "4"});
    exported("PROJSUM.TXT");
    const Rows first = {{"SCHEDULE", "Start", "1", "2"}, {"SCHEDULE", "End", "3", "4"}};
    ASSERT_EQ(rows("Y"), first);

    // Without the heading the rows' section becomes empty, so every row of the new publication
    // differs from the stored one. A replacement that went only halfway would show.
    q.ssDelContents(0, 5);
    putRow(8, {"Added", "5", "6"});
    // The sheet now has three rows to publish, and the failure is placed at the first, second and
    // third insert in turn.
    for (int n = 1; n <= 3; ++n) {
        ResultsLinkFailInsert(n);
        // Cleared in each round, or the message of the round before would satisfy the check.
        messages.clear();
        EXPECT_EQ(q.sslib_write_ascii("PROJSUM.TXT", ","), 0) << "the text file is written";
        EXPECT_FALSE(messages.empty()) << "the failure is shown, insert " << n;
        EXPECT_EQ(rows("Y"), first) << "insert " << n;
    }
    ResultsLinkFailInsert(0);
    messages.clear();
    // `exported` accepts no message, so this also shows that publishing works again after the
    // failures.
    exported("PROJSUM.TXT");
    EXPECT_EQ(rows("Y"), (Rows{{"", "Start", "1", "2"}, {"", "End", "3", "4"},
                               {"", "Added", "5", "6"}}));
}

// A report built from bands holds the rows of every band in the database,
// as in the text file, in call order; a band that starts the report (call
// mode 0 or 1) replaces them. The publication record adds the bands up.
TEST_P(ReportDb, AppendedBandsAddUpAsInTheTextFile) {
    // The rows are named by their 1-based numbers, as the bands count them: 0-based row 8 holds
    // r9.0 to r9.7.
    for (int r = 8; r < 14; ++r) putRow(r, fields("r" + std::to_string(r + 1) + ".", 8));
    q.sheet->fileName = quireStrdup("plant.qsf");
    struct Band {
        short first, last;
        int mode;
    };
    // Exports the bands in turn, checks that the file and table X list the same rows in the same
    // order, and returns that list.
    auto exportBands = [&](std::initializer_list<Band> bands) {
        for (const Band &b : bands)
            EXPECT_EQ(q.sslib_write_ascii_equip("EQUIP.TXT", ",", b.first, b.last, b.mode), 0);
        EXPECT_TRUE(messages.empty()) << messages.front();
        std::vector<std::string> fromFile, fromDb;
        std::istringstream in(readText("EQUIP.TXT"));
        // Four characters are enough to tell the rows apart: "r9.0", "r10.", "r11." and so on.
        for (std::string line; std::getline(in, line);) fromFile.push_back(line.substr(0, 4));
        for (const ResultRow &row : rows("X")) fromDb.push_back(row.at(0).substr(0, 4));
        EXPECT_EQ(fromDb, fromFile);
        return fromDb;
    };
    // Rows 13 and 14 go before row 11, so a result in sheet order would not pass for one in call
    // order.
    EXPECT_EQ(exportBands({{9, 10, 1}, {13, 14, 2}, {11, 11, 3}}),
              (std::vector<std::string>{"r9.0", "r10.", "r13.", "r14.", "r11."}));
    // Three calls leave a single record, whose last column adds up their rows: 2 + 2 + 1 = 5.
    Rows record = db->rows("Publication", project, 0);
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0][0], "EQUIP.TXT");
    EXPECT_EQ(record[0][2], "plant.qsf");
    EXPECT_NE(record[0][3], kNullText) << "the engine's version";
    EXPECT_EQ(record[0].back(), "5") << "rows_x";

    // Mode 0 starts the report over, so the earlier five rows are gone and the count falls back to
    // 1.
    EXPECT_EQ(exportBands({{12, 12, 0}}), (std::vector<std::string>{"r12."}));
    EXPECT_EQ(db->rows("Publication", project, 0).at(0).back(), "1");
}

// The database's name becomes the suffix of the test name, so a failure shows which of the two it
// happened on.
INSTANTIATE_TEST_SUITE_P(Databases, ReportDb,
                         ::testing::Values(ResultsDbKind::SQLite, ResultsDbKind::PostgreSQL),
                         [](const auto &info) { return resultsDbName(info.param); });

}  // namespace
