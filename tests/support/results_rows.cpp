/*
 * Gives a test a results database through environment settings, reads the rows left there as texts
 * and runs raw SQL on it. ScopedResultsDb saves three settings, points RESULTSLINK_DB at its
 * target or removes it when there is none, and puts the old values back when destroyed. resultRows
 * checks the table name and passes the request to the SQLite or PostgreSQL reader, which share one
 * SELECT builder. Build macros decide which databases exist: asking for rows of an absent one adds
 * a test failure, while ScopedResultsDb only records a reason. Since the environment belongs to
 * the whole process, nested objects must end in reverse order.
 */
#include "results_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <process.h>
#define quire_getpid _getpid
#else
#include <unistd.h>
#define quire_getpid getpid
#endif

#ifdef QUIRE_TEST_HAVE_SQLITE
#include <sqlite3.h>
#endif
#ifdef QUIRE_TEST_HAVE_POSTGRES
#include <libpq-fe.h>
#endif

const char *const kNullText = "<NULL>";

namespace {

// Marks a setting that was absent, so that restoring can tell it from one that was set to an empty
// text.
const char *const kUnset = "\x01";
const char *const kSettings[] = {"RESULTSLINK_DB", "RESULTSLINK_PROJECT", "RESULTSLINK_CASE"};

// The names are the report tables' own; anything else is refused before it
// could reach the statement text.
bool knownTable(const std::string &bare) {
    // The match is exact and case-sensitive, and the name must already be without its "dbo."
    // prefix.
    for (const char *name : {"Y", "Y_CapitalSummary", "V", "W", "W_Results", "X", "Publication",
                             "StudyStats"})
        if (bare == name) return true;
    return false;
}

// A table name cannot be a bound parameter, so it is pasted into the text, while the values stay
// placeholders whose spelling the caller supplies. For W_Results on PostgreSQL this gives SELECT *
// FROM dbo.W_Results WHERE project = $1 AND case_no = $2 ORDER BY seq, item_index.
[[maybe_unused]] std::string selectSql(const std::string &qualified, const std::string &bare, const char *p1,
                      const char *p2) {
    if (bare == "Publication")
        return "SELECT * FROM " + qualified + " WHERE project = " + p1 + " AND case_no = " + p2 +
               " ORDER BY report";
    return "SELECT * FROM " + qualified + " WHERE project = " + p1 + " AND case_no = " + p2 +
           " ORDER BY seq" + (bare == "W_Results" ? ", item_index" : "");
}

// Columns 0-2 are project, case_no and seq; the publication record has no seq.
int firstItemColumn(const std::string &bare) { return bare == "Publication" ? 2 : 3; }

#ifdef QUIRE_TEST_HAVE_SQLITE
std::vector<ResultRow> sqliteRows(const std::string &path, const std::string &bare, int project,
                                  int caseNo) {
    std::vector<ResultRow> rows;
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    // Read-only opening makes a missing file an error instead of creating an empty database. The
    // statement is prepared only if the opening succeeded.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, selectSql(bare, bare, "?1", "?2").c_str(), -1, &stmt, nullptr) !=
            SQLITE_OK) {
        ADD_FAILURE() << "cannot read " << bare << " from " << path << ": " << sqlite3_errmsg(db);
    } else {
        sqlite3_bind_int(stmt, 1, project);
        sqlite3_bind_int(stmt, 2, caseNo);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ResultRow row;
            for (int c = firstItemColumn(bare); c < sqlite3_column_count(stmt); ++c) {
                // SQLite converts numbers to text here and gives a null pointer for NULL. The text
                // lasts only until the next step, so it is copied into the row.
                const unsigned char *text = sqlite3_column_text(stmt, c);
                row.push_back(text ? reinterpret_cast<const char *>(text) : kNullText);
            }
            rows.push_back(row);
        }
    }
    // The statement goes first, because sqlite3_close refuses while one is open. Both calls accept
    // null, so the failure path ends here as well.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}
#endif

#ifdef QUIRE_TEST_HAVE_POSTGRES
std::vector<ResultRow> postgresRows(const std::string &uri, const std::string &bare, int project,
                                    int caseNo) {
    std::vector<ResultRow> rows;
    PGconn *conn = PQconnectdb(uri.c_str());
    // These strings own the characters that values points to, so they must outlive the query.
    std::string p = std::to_string(project), c = std::to_string(caseNo);
    const char *values[] = {p.c_str(), c.c_str()};
    PGresult *r = PQstatus(conn) == CONNECTION_OK
                      ? PQexecParams(conn, selectSql("dbo." + bare, bare, "$1", "$2").c_str(), 2,
                                     nullptr, values, nullptr, nullptr, 0)
                      : nullptr;
    // libpq reports a null result as a fatal error, so a failed connection and a failed query both
    // end in this branch.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        ADD_FAILURE() << "cannot read dbo." << bare << ": " << PQerrorMessage(conn);
    } else {
        for (int i = 0; i < PQntuples(r); ++i) {
            ResultRow row;
            // PQgetvalue gives an empty string for NULL, so PQgetisnull has to be asked to keep
            // the two apart.
            for (int col = firstItemColumn(bare); col < PQnfields(r); ++col)
                row.push_back(PQgetisnull(r, i, col) ? kNullText : PQgetvalue(r, i, col));
            rows.push_back(row);
        }
    }
    PQclear(r);
    PQfinish(conn);
    return rows;
}
#endif

}  // namespace

std::string resultsDbName(ResultsDbKind kind) {
    return kind == ResultsDbKind::SQLite ? "SQLite" : "PostgreSQL";
}

void setTestSetting(const char *name, const char *value) {
#ifdef _WIN32
    // On Windows an empty value removes the variable, so empty and null have the same effect
    // there.
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// The result lies between 1000 and 1000999: process 1234567 gets 1000 + 234567 = 235567.
int testProject() { return 1000 + static_cast<int>(quire_getpid() % 1000000); }

ScopedResultsDb::ScopedResultsDb(ResultsDbKind kind) : kind_(kind) {
    for (const char *name : kSettings) {
        const char *value = std::getenv(name);
        // The value is copied, since the pointer from getenv may not survive the changes made
        // below.
        saved_.emplace_back(name, value ? value : kUnset);
    }
    if (kind == ResultsDbKind::SQLite) {
#ifdef QUIRE_TEST_HAVE_SQLITE
        // The process number keeps test processes in one directory apart; a file left by an
        // earlier process of the same number is deleted first.
        sqliteFile_ = "results_test_" + std::to_string(quire_getpid()) + ".db";
        std::remove(sqliteFile_.c_str());
        target_ = sqliteFile_;
#else
        why_ = "SQLite tests skipped: built without SQLite";
#endif
    } else {
        const char *server = std::getenv("QUIRE_TEST_POSTGRES");
#ifdef QUIRE_TEST_HAVE_POSTGRES
        // An empty variable counts as no server.
        if (server && *server)
            target_ = server;
        else
            why_ = "PostgreSQL tests skipped: no server configured (QUIRE_TEST_POSTGRES is not "
                   "set; CI starts one)";
#else
        (void)server;
        why_ = "PostgreSQL tests skipped: built without libpq";
#endif
    }
    // Without a target the setting is removed, so a value from the user's environment cannot
    // receive what the test publishes.
    setTestSetting("RESULTSLINK_DB", target_.empty() ? nullptr : target_.c_str());
    setTestSetting("RESULTSLINK_PROJECT", nullptr);
    setTestSetting("RESULTSLINK_CASE", nullptr);
}

ScopedResultsDb::~ScopedResultsDb() {
    for (const auto &setting : saved_)
        setTestSetting(setting.first.c_str(),
                       setting.second == kUnset ? nullptr : setting.second.c_str());
    // The name is empty for PostgreSQL, whose rows stay on the server. SQLite may leave companion
    // files beside the database; removing one that does not exist does no harm.
    if (!sqliteFile_.empty()) {
        std::remove(sqliteFile_.c_str());
        for (const char *side : {"-journal", "-wal", "-shm"})
            std::remove((sqliteFile_ + side).c_str());
    }
}

std::vector<ResultRow> resultRows(ResultsDbKind kind, const std::string &target,
                                  const std::string &table, int project, int caseNo) {
    // "dbo.Y" and "Y" both become "Y"; the PostgreSQL reader adds the schema again. A name shorter
    // than four characters simply compares unequal.
    std::string bare = table.compare(0, 4, "dbo.") == 0 ? table.substr(4) : table;
    if (!knownTable(bare) || target.empty()) {
        ADD_FAILURE() << "no report table " << table << " in " << resultsDbName(kind) << " "
                      << target;
        return {};
    }
#ifdef QUIRE_TEST_HAVE_SQLITE
    if (kind == ResultsDbKind::SQLite) return sqliteRows(target, bare, project, caseNo);
#endif
#ifdef QUIRE_TEST_HAVE_POSTGRES
    if (kind == ResultsDbKind::PostgreSQL) return postgresRows(target, bare, project, caseNo);
#endif
    ADD_FAILURE() << resultsDbName(kind) << " is not built in";
    return {};
}

void executeResultsSql(ResultsDbKind kind, const std::string &target, const std::string &sql) {
#ifdef QUIRE_TEST_HAVE_SQLITE
    if (kind == ResultsDbKind::SQLite) {
        sqlite3 *db = nullptr;
        // Unlike the reader, this opening creates the file if it is missing.
        if (sqlite3_open(target.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return;
    }
#endif
#ifdef QUIRE_TEST_HAVE_POSTGRES
    if (kind == ResultsDbKind::PostgreSQL) {
        PGconn *conn = PQconnectdb(target.c_str());
        PGresult *r = PQstatus(conn) == CONNECTION_OK ? PQexec(conn, sql.c_str()) : nullptr;
        ExecStatusType status = PQresultStatus(r);
        // Statements that return rows and those that return none report success differently, so
        // both are accepted.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            ADD_FAILURE() << sql << ": " << PQerrorMessage(conn);
        PQclear(r);
        PQfinish(conn);
        return;
    }
#endif
    ADD_FAILURE() << resultsDbName(kind) << " is not built in";
}
