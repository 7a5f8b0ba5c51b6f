// The results database: publications are whole or absent, texts are stored
// exactly, settings choose the database, project and case, and passwords
// stay out of messages. Every behaviour runs on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "results_rows.h"
#include "resultslink_testing.h"
#include "sheetfile.h"
#include "outside_check.h"

namespace {

// Collects the user messages while alive.
class Messages {
public:
    // The sink holds a pointer to this object, so the destructor must detach it. It clears the
    // sink rather than restoring an earlier one, so two of these should not be alive at once.
    Messages() { wkswin_set_sink(record, this); }
    ~Messages() { wkswin_set_sink(nullptr, nullptr); }
    std::vector<std::string> texts;
    std::string all() const {
        std::string joined;
        for (const std::string &t : texts) joined += t + "\n";
        return joined;
    }
private:
    // A static function because the sink is a plain function pointer. The text is copied into a
    // string, so the message need not outlive the call.
    static void record(const char *message, void *self) {
        static_cast<Messages *>(self)->texts.push_back(message);
    }
};

using Tables = std::map<std::string, std::vector<ResultRow>>;

// The list ends with a null pointer, which read() relies on to stop. Each name has the
// four-character prefix that read() cuts off.
const char *const kAllTables[] = {"dbo.Y", "dbo.Y_CapitalSummary", "dbo.V", "dbo.W",
                                  "dbo.W_Results", "dbo.X", nullptr};

// Tag, column and row are all in the text, as in "first a0", so a stale or swapped value can be
// recognised in a failed comparison.
std::string text(const std::string &tag, int row, const char *what) {
    return tag + " " + what + std::to_string(row);
}

// One publication to every table: `rows` calls of each Update, their texts
// marked with `tag`. Returns what OpenResultsDb answered and, in `expected`,
// the rows the tables should hold afterwards, in seq order.
int publish(const std::string &tag, int rows, int project, int caseNo, Tables *expected = nullptr) {
    // The result is kept and the calls below are made even if opening failed, so a caller sees the
    // same sequence in both cases. One round makes 8 inserts: one each for five tables and three
    // for the item list.
    int opened = OpenResultsDb(kAllTables, project, caseNo);
    Tables want;
    for (int r = 0; r < rows; ++r) {
        std::string s = text(tag, r, "section"), a = text(tag, r, "a"), b = text(tag, r, "b"),
                    c = text(tag, r, "c");
        UpdateY(s.c_str(), a.c_str(), b.c_str(), c.c_str());
        want["Y"].push_back({s, a, b, c});

        std::vector<std::string> eight;
        for (int i = 0; i < 8; ++i) eight.push_back(text(tag, r, "cap") + "." + std::to_string(i));
        // The pointers are taken in a second loop, once the vector has stopped growing: a
        // push_back could move the strings and leave earlier pointers dangling.
        const char *items8[8];
        for (int i = 0; i < 8; ++i) items8[i] = eight[i].c_str();
        UpdateY_CapitalSummary(items8);
        want["Y_CapitalSummary"].push_back(eight);

        // The items go in the reverse order of the Y call, so rows sent to the wrong table would
        // not compare equal.
        UpdateV(s.c_str(), c.c_str(), b.c_str(), a.c_str());
        want["V"].push_back({s, c, b, a});

        UpdateW(a.c_str(), "USD", b.c_str(), "");
        want["W"].push_back({a, "USD", b, ""});

        // The empty middle item must be stored as item 1, not skipped, so that c keeps number 2.
        std::vector<std::string> list = {a, "", c};
        const char *items[] = {list[0].c_str(), list[1].c_str(), list[2].c_str()};
        UpdateW_Results(s.c_str(), a.c_str(), "USD/YEAR", items, 3);
        for (int i = 0; i < 3; ++i)
            want["W_Results"].push_back({s, a, "USD/YEAR", std::to_string(i), list[i]});

        // Seven items, the last four being fixed texts that do not depend on the tag or the row.
        const char *items7[7] = {a.c_str(), b.c_str(), c.c_str(), "4", "5", "6", "7"};
        UpdateX(items7);
        want["X"].push_back({a, b, c, "4", "5", "6", "7"});
    }
    CloseResultsDb();
    if (expected) *expected = want;
    return opened;
}

class ResultsDbTest : public ::testing::TestWithParam<ResultsDbKind> {
protected:
    void SetUp() override {
        db.emplace(GetParam());
        if (!db->available()) QUIRE_SKIP_OUTSIDE_CI(db->why());
        ResultsLinkFailInsert(0);
    }
    void TearDown() override { ResultsLinkFailInsert(0); }

    // Every table gets an entry, even one without rows, under the same bare names publish() uses.
    // Comparing the two maps therefore also catches missing and surplus rows.
    Tables read(int project, int caseNo) const {
        Tables found;
        for (const char *const *t = kAllTables; *t; ++t) {
            std::string bare = std::string(*t).substr(4);
            found[bare] = db->rows(*t, project, caseNo);
        }
        return found;
    }
    static Tables withoutEmpty(Tables t) {
        for (auto it = t.begin(); it != t.end();) it = it->second.empty() ? t.erase(it) : ++it;
        return t;
    }

    std::optional<ScopedResultsDb> db;
    const int project = testProject();
};

// Two rounds are published, so the comparison covers the order of rows within a table as well as
// their texts.
TEST_P(ResultsDbTest, EveryUpdateCallStoresItsRowInReportOrder) {
    Messages messages;
    Tables expected;
    ASSERT_EQ(publish("first", 2, project, 1, &expected), 1) << messages.all();
    EXPECT_EQ(read(project, 1), expected);
    EXPECT_TRUE(messages.texts.empty()) << messages.all();

    char where[512];
    // Rows are counted over the whole publication, item rows included: 2 rounds of 8 give 16.
    EXPECT_EQ(ResultsDbLastPublication(where, sizeof where), 2 * 8);
    EXPECT_EQ(std::string(where), db->target());
    // A short buffer gets a cut but terminated text: four bytes hold the first three characters of
    // the target and the final null.
    char tiny[4];
    ResultsDbLastPublication(tiny, sizeof tiny);
    EXPECT_EQ(std::string(tiny), db->target().substr(0, 3));
}

// The first publication has three rounds and its replacement one, so rows left over from the first
// would show. The other case, written in between, must come through unchanged.
TEST_P(ResultsDbTest, SecondPublicationReplacesOnlyItsOwnProjectAndCase) {
    Tables first, other, second;
    ASSERT_EQ(publish("first", 3, project, 1, &first), 1);
    ASSERT_EQ(publish("other case", 1, project, 2, &other), 1);
    ASSERT_EQ(publish("second", 1, project, 1, &second), 1);
    EXPECT_EQ(read(project, 1), second);
    EXPECT_EQ(read(project, 2), other);
}

TEST_P(ResultsDbTest, FailureAtEachInsertKeepsThePreviousPublicationWhole) {
    Tables previous, next;
    ASSERT_EQ(publish("previous", 2, project, 7, &previous), 1);
    // This run only supplies the expected rows and the number of inserts. The previous publication
    // is then put back as the state each failure has to preserve.
    publish("next", 3, project, 7, &next);
    const int inserts = ResultsLinkInsertCount();
    ASSERT_EQ(inserts, 3 * 8);  // W_Results: one insert per item
    ASSERT_EQ(publish("previous", 2, project, 7), 1);

    // With 24 inserts, each position is failed once, from the first row of the first table to the
    // last row of the last one.
    for (int n = 1; n <= inserts; ++n) {
        SCOPED_TRACE("insert " + std::to_string(n) + " fails");
        Messages messages;
        ResultsLinkFailInsert(n);
        // Opening succeeds and answers 1, as the failure comes later. It is seen in the -1 from
        // ResultsDbLastPublication, in the unchanged rows and in the message.
        EXPECT_EQ(publish("next", 3, project, 7), 1);
        EXPECT_EQ(ResultsDbLastPublication(nullptr, 0), -1);
        EXPECT_EQ(read(project, 7), previous);
        // The calls after the failed insert still arrive, yet the user gets a single message for
        // the publication.
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find("nothing published for project " +
                                         std::to_string(project) + ", case 7"),
                  std::string::npos)
            << messages.texts[0];
    }
    // With the failure disarmed the same publication goes through, so the failed attempts left
    // nothing behind that blocks it.
    ResultsLinkFailInsert(0);
    ASSERT_EQ(publish("next", 3, project, 7), 1);
    EXPECT_EQ(read(project, 7), next);
}

// A group of publications (the reports of one case) is stored whole or not
// at all: nothing is visible before its end, a failure of any member or an
// end without commit keeps every earlier publication, and after a failure
// the group opens nothing more.
TEST_P(ResultsDbTest, AGroupStoresAllItsPublicationsOrNone) {
    const char *const y[] = {"dbo.Y", nullptr}, *const w[] = {"dbo.W", nullptr};
    auto publishOne = [](const char *const *tables, const std::string &tag) {
        const int opened = OpenResultsDb(tables, 0, 0);
        if (tables[0] == std::string("dbo.Y"))
            UpdateY(tag.c_str(), "a", "b", "c");
        else
            UpdateW(tag.c_str(), "USD", "1", "2");
        CloseResultsDb();
        return opened;
    };
    auto stored = [&] { return std::make_pair(db->rows("Y", project, 5), db->rows("W", project, 5)); };
    ResultsDbUseCase(project, 5);
    ASSERT_EQ(publishOne(y, "old"), 1);
    ASSERT_EQ(publishOne(w, "old"), 1);
    const auto old = stored();

    {
        SCOPED_TRACE("the second member fails");
        Messages messages;
        ResultsDbBeginGroup();
        EXPECT_EQ(publishOne(y, "new"), 1);
        EXPECT_EQ(ResultsDbLastPublication(nullptr, 0), 1) << "counted, to be committed";
        ResultsLinkFailInsert(1);  // the first insert of the next publication
        EXPECT_EQ(publishOne(w, "new"), 1);
        ResultsLinkFailInsert(0);
        EXPECT_EQ(publishOne(y, "later"), 0) << "a failed group opens nothing more";
        EXPECT_EQ(ResultsDbEndGroup(1), -1);
        EXPECT_EQ(ResultsDbLastPublication(nullptr, 0), -1);
        EXPECT_EQ(stored(), old);
        ASSERT_EQ(messages.texts.size(), 1u) << messages.all();
        EXPECT_NE(messages.all().find("nothing published for project " + std::to_string(project) +
                                      ", case 5"),
                  std::string::npos);
    }
    {
        SCOPED_TRACE("ended without commit");
        Messages messages;
        ResultsDbBeginGroup();
        EXPECT_EQ(publishOne(y, "new"), 1);
        EXPECT_EQ(ResultsDbEndGroup(0), -1);
        EXPECT_EQ(stored(), old);
        EXPECT_TRUE(messages.texts.empty()) << messages.all();
    }
    {
        SCOPED_TRACE("committed, with an inner group");
        ResultsDbBeginGroup();
        EXPECT_EQ(publishOne(y, "new"), 1);
        ResultsDbBeginGroup();
        EXPECT_EQ(publishOne(w, "new"), 1);
        EXPECT_EQ(ResultsDbEndGroup(1), 0) << "the inner end commits nothing";
        EXPECT_EQ(stored(), old) << "nothing is visible before the end";
        EXPECT_EQ(ResultsDbEndGroup(1), 2);
        EXPECT_EQ(stored().first, (std::vector<ResultRow>{{"new", "a", "b", "c"}}));
        EXPECT_EQ(stored().second, (std::vector<ResultRow>{{"new", "USD", "1", "2"}}));
    }
    EXPECT_EQ(ResultsDbEndGroup(1), 0) << "no group";
    ResultsDbUseCase(0, 0);
}

TEST_P(ResultsDbTest, ProcessDyingBeforeCloseCommitsNothing) {
    Tables previous;
    ASSERT_EQ(publish("previous", 1, project, 3, &previous), 1);
    // The block runs in a child process. std::_Exit skips destructors and exit handlers, so
    // nothing there can close or commit the publication in an orderly way.
    EXPECT_EXIT(
        {
            if (OpenResultsDb(kAllTables, project, 3)) UpdateY("dying", "a", "b", "c");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(read(project, 3), previous);
}

TEST_P(ResultsDbTest, HostileTextsAreStoredExactly) {
    // Quotes, statement separators, comment marks, placeholder spellings, an empty text, outer
    // blanks and bytes outside ASCII: each would change or break if texts were pasted into the SQL
    // or trimmed.
    const std::vector<std::string> texts = {
        "it's \"quoted\"", "a;b;c", "'); DROP TABLE Y; --", "x'); DELETE FROM V; --",
        "back\\slash $1 ?1 %s", "", "  blanks kept  ", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"};
    // V is opened as well but gets no row, so the last check can tell an empty table from one that
    // a text managed to drop.
    ASSERT_EQ(OpenResultsDb(kAllTables, project, 4), 1);
    for (const std::string &t : texts) UpdateY(t.c_str(), t.c_str(), t.c_str(), t.c_str());
    CloseResultsDb();

    std::vector<ResultRow> expected;
    for (const std::string &t : texts) expected.push_back({t, t, t, t});
    EXPECT_EQ(db->rows("Y", project, 4), expected);
    EXPECT_EQ(db->rows("V", project, 4).size(), 0u);  // still there, and empty
}

// Zero stands for "take the setting", separately for each argument: 0 and 0 lead to case 5, while
// 0 and 6 keep the project setting but use case 6.
TEST_P(ResultsDbTest, ProjectAndCaseComeFromTheSettingsWhenTheArgumentsAreZero) {
    const std::string p = std::to_string(project);
    setTestSetting("RESULTSLINK_PROJECT", p.c_str());
    setTestSetting("RESULTSLINK_CASE", "5");
    Tables fromSettings, explicitCase;
    ASSERT_EQ(publish("settings", 1, 0, 0, &fromSettings), 1);
    ASSERT_EQ(publish("explicit", 1, 0, 6, &explicitCase), 1);  // only the case given
    EXPECT_EQ(read(project, 5), fromSettings);
    EXPECT_EQ(read(project, 6), explicitCase);
}

// Each thread has its own publication and its own project and case: the
// threads' publications overlap, and each is stored whole under its case.
TEST_P(ResultsDbTest, ThreadsPublishTheirOwnCasesAtOnce) {
    constexpr int kThreads = 4, kCasesEach = 3;
    std::vector<Tables> expected(kThreads * kCasesEach);
    std::vector<int> opened(expected.size()), stored(expected.size());
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int c = 0; c < kCasesEach; ++c) {
                const int n = t * kCasesEach + c;
                ResultsDbUseCase(project, 100 + n);
                opened[n] = publish("thread " + std::to_string(n), 2, 0, 0, &expected[n]);
                stored[n] = ResultsDbLastPublication(nullptr, 0);
            }
            ResultsDbUseCase(0, 0);
        });
    for (std::thread &w : workers) w.join();
    for (size_t n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE("case " + std::to_string(100 + n));
        EXPECT_EQ(opened[n], 1);
        EXPECT_EQ(stored[n], 2 * 8);
        EXPECT_EQ(read(project, 100 + int(n)), expected[n]);
    }
}

// The override is the thread's own and (0, 0) returns it to the settings;
// the Update and Close calls of another thread do not reach a publication
// this thread has open.
TEST_P(ResultsDbTest, ACaseChosenOnOneThreadStaysOnIt) {
    const std::string p = std::to_string(project);
    setTestSetting("RESULTSLINK_PROJECT", p.c_str());
    setTestSetting("RESULTSLINK_CASE", "30");
    ResultsDbUseCase(project, 31);
    Tables other;
    std::thread([&] { publish("other thread", 1, 0, 0, &other); }).join();
    EXPECT_EQ(read(project, 30), other);

    const char *const projsum[] = {"dbo.Y", nullptr};
    ASSERT_EQ(OpenResultsDb(projsum, 0, 0), 1);
    UpdateY("main", "a", "b", "c");
    std::thread([] {
        UpdateY("stray", "x", "y", "z");
        CloseResultsDb();
    }).join();
    UpdateY("main", "d", "e", "f");
    CloseResultsDb();
    ResultsDbUseCase(0, 0);
    EXPECT_EQ(db->rows("Y", project, 31),
              (std::vector<ResultRow>{{"main", "a", "b", "c"}, {"main", "d", "e", "f"}}));
    EXPECT_EQ(read(project, 30), other);
    Tables settings;
    ASSERT_EQ(publish("settings again", 1, 0, 0, &settings), 1);
    EXPECT_EQ(read(project, 30), settings);
}

// Publishes `texts` as X rows, appending when asked.
void publishBand(const std::vector<std::string> &texts, int project, int caseNo, bool append,
                 const char *source = "plant.qsf") {
    const char *const equip[] = {"dbo.X", nullptr};
    ResultsDbDescribe("EQUIP.TXT", source, "9.8.7", append ? 1 : 0);
    ASSERT_EQ(OpenResultsDb(equip, project, caseNo), 1);
    for (const std::string &t : texts) {
        const char *items[7] = {t.c_str(), "1", "2", "3", "4", "5", "6"};
        UpdateX(items);
    }
    CloseResultsDb();
}

std::vector<std::string> firstItems(const std::vector<ResultRow> &rows) {
    std::vector<std::string> items;
    for (const ResultRow &r : rows) items.push_back(r.at(0));
    return items;
}

// Columns of a Publication row from `report` on.
enum { kReport, kPublishedAt, kSource, kVersion, kRowsY, kRowsCapital, kRowsV, kRowsW,
       kRowsWResults, kRowsX };

// Bands appended to a report follow its stored rows in order and add to its
// record; a band that starts the report again replaces them all.
TEST_P(ResultsDbTest, AppendedBandsFollowTheStoredRowsAndAddUp) {
    publishBand({"pump", "drum"}, project, 40, false);
    publishBand({"tower"}, project, 40, true, "second.qsf");
    publishBand({"exchanger", "vessel"}, project, 40, true);
    EXPECT_EQ(firstItems(db->rows("X", project, 40)),
              (std::vector<std::string>{"pump", "drum", "tower", "exchanger", "vessel"}));
    EXPECT_EQ(ResultsDbLastPublishedRows("dbo.X"), 2);
    EXPECT_EQ(ResultsDbLastPublishedRows("Y"), -1);  // not named by the band

    std::vector<ResultRow> record = db->rows("Publication", project, 40);
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0][kReport], "EQUIP.TXT");
    EXPECT_EQ(record[0][kRowsX], "5");
    EXPECT_EQ(record[0][kRowsY], kNullText);
    EXPECT_EQ(record[0][kSource], "plant.qsf");
    EXPECT_EQ(record[0][kVersion], "9.8.7");

    publishBand({"compressor"}, project, 40, false);
    EXPECT_EQ(firstItems(db->rows("X", project, 40)), (std::vector<std::string>{"compressor"}));
    EXPECT_EQ(db->rows("Publication", project, 40).at(0)[kRowsX], "1");
}

// The record is written with the rows and only with them: a failed
// publication leaves the previous record, a description serves one open.
TEST_P(ResultsDbTest, ThePublicationRecordDescribesTheCommittedRows) {
    ResultsDbDescribe("CASHFLOW.TXT", "plant.qsf", "1.2.3", 0);
    ASSERT_EQ(publish("first", 2, project, 41), 1);
    std::vector<ResultRow> record = db->rows("Publication", project, 41);
    ASSERT_EQ(record.size(), 1u);
    const ResultRow expected = {"CASHFLOW.TXT", record[0][kPublishedAt], "plant.qsf", "1.2.3",
                                "2", "2", "2", "2", "6", "2"};
    EXPECT_EQ(record[0], expected);
    // 2027-01-01T12:00:00Z: UTC, to the second.
    const std::string &at = record[0][kPublishedAt];
    ASSERT_EQ(at.size(), 20u) << at;
    EXPECT_EQ(at[4], '-');
    EXPECT_EQ(at[10], 'T');
    EXPECT_EQ(at.back(), 'Z');

    ResultsDbDescribe("CASHFLOW.TXT", "other.qsf", "1.2.4", 0);
    ResultsLinkFailInsert(3);
    publish("failed", 1, project, 41);
    ResultsLinkFailInsert(0);
    EXPECT_EQ(db->rows("Publication", project, 41), std::vector<ResultRow>{expected});

    // Undescribed, a publication is recorded under its tables' names.
    ASSERT_EQ(publish("plain", 1, project, 41), 1);
    record = db->rows("Publication", project, 41);
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[1][kReport], "Y,Y_CapitalSummary,V,W,W_Results,X");
    EXPECT_EQ(record[1][kSource], kNullText);
}

TEST_P(ResultsDbTest, ABadSettingOrTableNamePublishesNothing) {
    struct Case {
        const char *project, *caseNo;
        const char *const *tables;
        const char *message;
    };
    const char *const unknown[] = {"dbo.Y", "dbo.Z; DROP TABLE Y", nullptr};
    // One fault per entry: trailing letters, a number too large for a 32-bit int, and an unknown
    // table listed after a valid one. A null project means the fixture's own, a null case leaves
    // the setting unset.
    const Case cases[] = {
        {"12abc", nullptr, kAllTables, "RESULTSLINK_PROJECT is not a whole number: 12abc"},
        {nullptr, "99999999999", kAllTables, "RESULTSLINK_CASE is not a whole number"},
        {nullptr, nullptr, unknown, "no report table is named dbo.Z; DROP TABLE Y"},
    };
    Tables previous;
    // Published as case 0, where a zero case ends up with no setting, so the refused attempts are
    // compared with rows they could have replaced.
    ASSERT_EQ(publish("previous", 1, project, 0, &previous), 1);
    const std::string p = std::to_string(project);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Messages messages;
        setTestSetting("RESULTSLINK_PROJECT", c.project ? c.project : p.c_str());
        setTestSetting("RESULTSLINK_CASE", c.caseNo);
        EXPECT_EQ(OpenResultsDb(c.tables, 0, 0), 0);
        UpdateY("must not", "be", "stored", "");  // ignored: nothing is open
        CloseResultsDb();
        // Opening reports the problem once; the ignored row and the close add no message of their
        // own.
        ASSERT_EQ(messages.texts.size(), 1u) << messages.all();
        EXPECT_NE(messages.texts[0].find(c.message), std::string::npos) << messages.texts[0];
        setTestSetting("RESULTSLINK_PROJECT", p.c_str());
        setTestSetting("RESULTSLINK_CASE", nullptr);
        EXPECT_EQ(read(project, 0), previous);
    }
}

// More items than one statement takes: every item kept, in order.
TEST_P(ResultsDbTest, ALongRowItemListKeepsEveryItemInOrder) {
    std::vector<std::string> texts;
    for (int i = 0; i < 600; ++i) texts.push_back("item " + std::to_string(i));
    std::vector<const char *> items;
    // Collected only after all 600 strings are in place, since a growing vector could move them.
    for (const std::string &t : texts) items.push_back(t.c_str());
    const char *const cashflow[] = {"dbo.W_Results", nullptr};
    ASSERT_EQ(OpenResultsDb(cashflow, project, 13), 1);
    UpdateW_Results("Sales", "", "units", items.data(), static_cast<int>(items.size()));
    // The second call's item number starts again at 0, but its row must come after the 600 of the
    // first call, so the order cannot rest on the item number alone.
    UpdateW_Results("Sales", "second", "call", items.data(), 1);
    CloseResultsDb();

    std::vector<ResultRow> expected;
    for (int i = 0; i < 600; ++i)
        expected.push_back({"Sales", "", "units", std::to_string(i), texts[i]});
    expected.push_back({"Sales", "second", "call", "0", texts[0]});
    EXPECT_EQ(db->rows("W_Results", project, 13), expected);
}

// A host that never closed its publication loses it, not the next one.
TEST_P(ResultsDbTest, AnUnclosedPublicationIsDiscardedByTheNextOpen) {
    Messages messages;
    const char *const projsum[] = {"dbo.Y", nullptr};
    ASSERT_EQ(OpenResultsDb(projsum, project, 10), 1);
    UpdateY("unclosed", "a", "b", "c");
    Tables expected;
    // Opens over the unfinished publication. It must succeed with its own rows only and leave the
    // single message about the one that was dropped.
    ASSERT_EQ(publish("closed", 1, project, 10, &expected), 1);
    EXPECT_EQ(read(project, 10), expected);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("never closed"), std::string::npos) << messages.texts[0];
}

// A row for a table the publication did not name would mix with rows its
// open never removed: the publication fails instead.
TEST_P(ResultsDbTest, ARowForATableNotOpenedFailsThePublication) {
    Tables previous;
    ASSERT_EQ(publish("previous", 1, project, 8, &previous), 1);
    Messages messages;
    const char *const projsum[] = {"dbo.Y", "dbo.Y_CapitalSummary", nullptr};
    ASSERT_EQ(OpenResultsDb(projsum, project, 8), 1);
    UpdateY("s", "a", "b", "c");
    // V is not in the list given to OpenResultsDb. The Y row before it was valid, but it is given
    // up as well, and the earlier publication stays in every table.
    UpdateV("s", "a", "b", "c");
    CloseResultsDb();
    EXPECT_EQ(read(project, 8), previous);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("a table not named"), std::string::npos) << messages.texts[0];
}

INSTANTIATE_TEST_SUITE_P(Databases, ResultsDbTest,
                         ::testing::Values(ResultsDbKind::SQLite, ResultsDbKind::PostgreSQL),
                         [](const auto &info) { return resultsDbName(info.param); });

// Connecting fails at once here (no server at that socket), and the message
// names the database with every spelling of the password masked.
TEST(ResultsDbPassword, FailedConnectionMasksThePassword) {
    if (!ResultsDbAvailable()) GTEST_SKIP() << "this build has no results database";
    struct Case {
        const char *uri;
        const char *secret;
    };
    const Case cases[] = {
        {"postgresql://quire:Hunter2Secret@/db?host=/nonexistent-quire-dir", "Hunter2Secret"},
        {"postgres://quire:Hun%74er2@/db?host=/nonexistent-quire-dir", "Hunter2"},
        {"postgresql:///db?host=/nonexistent-quire-dir&password=Hunter2Secret&user=q",
         "Hunter2Secret"},
        {"postgresql://quire:first@/db?password=Hunter2Secret&host=/nonexistent-quire-dir",
         "Hunter2Secret"},
    };
    ScopedResultsDb scope(ResultsDbKind::SQLite);  // restores RESULTSLINK_DB afterwards
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uri);
        setTestSetting("RESULTSLINK_DB", c.uri);
        Messages messages;
        EXPECT_EQ(OpenResultsDb(kAllTables, 1, 1), 0);
        ASSERT_GE(messages.texts.size(), 1u);
        const std::string m = messages.all();
        EXPECT_NE(messages.texts[0].find("cannot open"), std::string::npos) << m;
        EXPECT_NE(m.find("***"), std::string::npos) << m;
        EXPECT_EQ(m.find(c.secret), std::string::npos) << m;
        EXPECT_EQ(m.find("Hun%74er2"), std::string::npos) << m;
        EXPECT_EQ(m.find("first"), std::string::npos) << m;
    }
}

TEST(ResultsDbPassword, FailedPublicationOnTheServerMasksThePassword) {
    ScopedResultsDb db(ResultsDbKind::PostgreSQL);
    if (!db.available()) QUIRE_SKIP_OUTSIDE_CI(db.why());
    // The test server trusts its local socket, so the password is accepted
    // and ignored; a failed publication then names the database.
    std::string uri = db.target();
    uri += (uri.find('?') == std::string::npos ? "?" : "&");
    uri += "password=Hunter2Secret";
    setTestSetting("RESULTSLINK_DB", uri.c_str());
    Messages messages;
    ResultsLinkFailInsert(2);
    EXPECT_EQ(publish("next", 1, testProject(), 9), 1);
    ResultsLinkFailInsert(0);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.all().find("Hunter2Secret"), std::string::npos) << messages.all();
    EXPECT_NE(messages.all().find("password=***"), std::string::npos) << messages.all();
}

TEST(ResultsDbServer, ALostConnectionRollsBackAndIsReported) {
    ScopedResultsDb db(ResultsDbKind::PostgreSQL);
    if (!db.available()) QUIRE_SKIP_OUTSIDE_CI(db.why());
    const int project = testProject();
    const char *const projsum[] = {"dbo.Y", nullptr};
    ASSERT_EQ(OpenResultsDb(projsum, project, 1), 1);
    UpdateY("previous", "a", "b", "c");
    CloseResultsDb();

    const std::string name = "quire_lost_" + std::to_string(project);
    std::string uri = db.target();
    uri += (uri.find('?') == std::string::npos ? "?" : "&");
    uri += "application_name=" + name;
    setTestSetting("RESULTSLINK_DB", uri.c_str());
    Messages messages;
    ASSERT_EQ(OpenResultsDb(projsum, project, 1), 1);
    UpdateY("next", "a", "b", "c");
    executeResultsSql(ResultsDbKind::PostgreSQL, db.target(),
                      "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                      "WHERE application_name = '" + name + "'");
    UpdateY("next", "d", "e", "f");
    CloseResultsDb();
    EXPECT_EQ(db.rows("Y", project, 1), (std::vector<ResultRow>{{"previous", "a", "b", "c"}}));
    ASSERT_GE(messages.texts.size(), 1u) << messages.all();
    EXPECT_NE(messages.texts[0].find("nothing published"), std::string::npos) << messages.texts[0];
}

// The server's messages run over several lines: each reaches the user as a
// line of its own, never with its line breaks and tabs inside.
TEST(ResultsDbServer, AMessageOfSeveralLinesIsShownLineByLine) {
    ScopedResultsDb scope(ResultsDbKind::SQLite);
    setTestSetting("RESULTSLINK_DB", "postgresql:///db?host=/nonexistent-quire-dir");
    Messages messages;
    EXPECT_EQ(OpenResultsDb(kAllTables, 1, 1), 0);
    if (messages.all().find("no PostgreSQL support") != std::string::npos ||
        !ResultsDbAvailable())
        GTEST_SKIP() << "built without libpq";
    ASSERT_GE(messages.texts.size(), 2u) << messages.all();
    for (const std::string &m : messages.texts) {
        EXPECT_EQ(m.find_first_of("\n\t"), std::string::npos) << m;
        EXPECT_FALSE(m.empty());
    }
    EXPECT_EQ(messages.texts[1].compare(0, 2, "  "), 0) << messages.texts[1];
}

// A URI of a database the library does not speak is refused as such, not
// taken for a file name; the message names the forms it takes.
TEST(ResultsDbSettings, AnUnsupportedSchemeIsNamedWithTheSupportedForms) {
    if (!ResultsDbAvailable()) GTEST_SKIP() << "this build has no results database";
    ScopedResultsDb scope(ResultsDbKind::SQLite);
    for (const char *uri : {"mysql://quire:Hunter2@dbhost/evaluations", "sqlserver://dbhost/x"}) {
        setTestSetting("RESULTSLINK_DB", uri);
        Messages messages;
        EXPECT_EQ(OpenResultsDb(kAllTables, 1, 1), 0);
        ASSERT_EQ(messages.texts.size(), 1u) << messages.all();
        const std::string &m = messages.texts[0];
        const std::string scheme = std::string(uri).substr(0, std::string(uri).find(':'));
        EXPECT_NE(m.find("a " + scheme + ":// database is not supported by this build"),
                  std::string::npos) << m;
        EXPECT_NE(m.find("RESULTSLINK_DB takes an SQLite file path"), std::string::npos) << m;
        EXPECT_EQ(m.find("Hunter2"), std::string::npos) << m;
        EXPECT_FALSE(std::filesystem::exists("mysql:")) << "taken for a path";
    }
}

// SQLite only: a table of another shape makes the database itself refuse an
// insert (a server's tables are shared by every test, so not there).
TEST(ResultsDbSqlite, ARefusedInsertRollsBackAndReportsTheDatabasesReason) {
    ScopedResultsDb db(ResultsDbKind::SQLite);
    if (!db.available()) QUIRE_SKIP_OUTSIDE_CI(db.why());
    executeResultsSql(ResultsDbKind::SQLite, db.target(),
                      "CREATE TABLE V (project INTEGER, case_no INTEGER, seq INTEGER, "
                      "section TEXT, item0 TEXT)");
    const char *const projsum[] = {"dbo.Y", nullptr};
    ASSERT_EQ(OpenResultsDb(projsum, 1, 1), 1);
    UpdateY("previous", "a", "b", "c");
    CloseResultsDb();

    Messages messages;
    EXPECT_EQ(publish("next", 2, 1, 1), 1);
    EXPECT_EQ(db.rows("Y", 1, 1), (std::vector<ResultRow>{{"previous", "a", "b", "c"}}));
    EXPECT_TRUE(db.rows("X", 1, 1).empty());
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("a row of V was not stored: table V has no column named"),
              std::string::npos)
        << messages.texts[0];
}

TEST(ResultsDbSqlite, TheDefaultDatabaseIsResultsDbInTheCurrentDirectory) {
    namespace fs = std::filesystem;
    ScopedResultsDb scope(ResultsDbKind::SQLite);
    if (!scope.available()) QUIRE_SKIP_OUTSIDE_CI(scope.why());
    setTestSetting("RESULTSLINK_DB", "");  // empty counts as unset
    const fs::path home = fs::current_path();
    const fs::path dir =
        fs::temp_directory_path() / ("quire_results_" + std::to_string(testProject()));
    fs::remove_all(dir);
    fs::create_directory(dir);
    fs::current_path(dir);
    Tables expected;
    EXPECT_EQ(publish("default", 1, 11, 12, &expected), 1);
    fs::current_path(home);
    for (const auto &table : expected)
        EXPECT_EQ(resultRows(ResultsDbKind::SQLite, (dir / "results.db").string(), table.first, 11,
                             12),
                  table.second);
    fs::remove_all(dir);
}

// resultslink/schema.sql is what users read: it must be what the library
// creates.
TEST(ResultsDbSchema, TheWrittenSchemaIsTheOneCreated) {
    // The path is cut at the last "tests/" in this source file's own name, which leaves the
    // project's root. Without that part the whole name is kept, and the ASSERT on the stream
    // reports the path that could not be opened.
    std::string source = __FILE__;
    std::string path = source.substr(0, source.rfind("tests/")) + "resultslink/schema.sql";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    // Comment lines and the blank lines before the first statement are dropped; later blank lines
    // count. Each kept line gets a newline, so it makes no difference whether the file itself ends
    // in one.
    std::string line, statements;
    while (std::getline(in, line))
        if (line.compare(0, 2, "--") != 0 && !(statements.empty() && line.empty()))
            statements += line + "\n";
    EXPECT_EQ(statements, ResultsLinkSchemaSql(1));
}

}  // namespace
