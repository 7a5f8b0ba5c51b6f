// Test access to the results database: a database for the test to publish
// into (SQLite or PostgreSQL, the same test body for both) and a reader of
// the rows a publication left there.
#ifndef RESULTS_ROWS_H
#define RESULTS_ROWS_H

#include <ostream>
#include <string>
#include <vector>

enum class ResultsDbKind { SQLite, PostgreSQL };

// "SQLite" or "PostgreSQL": for parameterised test names.
std::string resultsDbName(ResultsDbKind kind);
inline std::ostream &operator<<(std::ostream &out, ResultsDbKind kind) {
    return out << resultsDbName(kind);
}

// One row: its columns after project, case_no and seq, as texts; a NULL
// reads as kNullText.
using ResultRow = std::vector<std::string>;
extern const char *const kNullText;

// The rows of `table` ("Y" or "dbo.Y") for the project and case in the
// database `target` (a RESULTSLINK_DB value of that kind), in the order they
// were published (seq, then item_index). "Publication" gives the records of
// the project's and case's reports by report name, from the column report on. A table that cannot be read adds a
// test failure and gives no rows.
std::vector<ResultRow> resultRows(ResultsDbKind kind, const std::string &target,
                                  const std::string &table, int project, int caseNo);

// Points RESULTSLINK_DB at a database while alive and clears
// RESULTSLINK_PROJECT and RESULTSLINK_CASE; restores all three at the end.
// SQLite: a fresh file of this process, removed again. PostgreSQL: the server
// named by QUIRE_TEST_POSTGRES (CI starts one); without it available() is
// false and why() says so, for GTEST_SKIP.
class ScopedResultsDb {
public:
    explicit ScopedResultsDb(ResultsDbKind kind);
    ~ScopedResultsDb();
    ScopedResultsDb(const ScopedResultsDb &) = delete;
    ScopedResultsDb &operator=(const ScopedResultsDb &) = delete;

    bool available() const { return !target_.empty(); }
    const std::string &why() const { return why_; }
    const std::string &target() const { return target_; }

    // resultRows of this database.
    std::vector<ResultRow> rows(const std::string &table, int project, int caseNo) const {
        return resultRows(kind_, target_, table, project, caseNo);
    }

private:
    ResultsDbKind kind_;
    std::string target_, why_, sqliteFile_;
    std::vector<std::pair<std::string, std::string>> saved_;  // setting, value ("\x01": unset)
};

// Runs statements on the database `target` directly, to set up a state the
// library would not make; a failure adds a test failure.
void executeResultsSql(ResultsDbKind kind, const std::string &target, const std::string &sql);

// A project number used by no other test process running at the same time:
// tests on a shared server keep apart by project.
int testProject();

// Sets (or, for null, removes) an environment setting.
void setTestSetting(const char *name, const char *value);

#endif
