// The embedded database: one SQLite file.
#include "backend.h"

#ifdef RESULTSLINK_HAVE_SQLITE

#include <sqlite3.h>

#include <map>

namespace resultslink {

namespace {

// Another process may be reading or publishing; wait for it this long. A
// case study may have dozens of publishers queued behind each other.
constexpr int kBusyTimeoutMs = 60000;

// SQLite writes its placeholders ?1, ?2 ...; the shared statements use $1.
std::string numberedPlaceholders(const std::string &sql) {
    // Replaces every '$', even inside a quoted literal, so statements passed to run() may use it
    // only for placeholders: "($1, $2)" becomes "(?1, ?2)".
    std::string out = sql;
    for (char &c : out)
        if (c == '$') c = '?';
    return out;
}

class SqliteBackend : public Backend {
public:
    // Write-ahead logging lets readers go on while a publication is written.
    // Its commits are synced at checkpoints rather than one by one: a
    // publication is still whole or absent after any crash, and only a
    // power cut may lose the last ones. Where the file system cannot share
    // the log (a network drive), SQLite stays in its rollback journal, as
    // safe, only slower.
    explicit SqliteBackend(sqlite3 *db) : db_(db) {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    ~SqliteBackend() override {
        for (auto &entry : statements_) sqlite3_finalize(entry.second);
        sqlite3_close(db_);  // an open transaction is rolled back here
    }

    std::string schemaName() const override { return ""; }

    bool run(const std::string &sql, const std::vector<Param> &params) override {
        sqlite3_stmt *stmt = bound(sql, params);
        if (!stmt) return false;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
        bool done = rc == SQLITE_DONE || fail();
        sqlite3_reset(stmt);
        return done;
    }

    bool script(const std::string &sql) override {
        // Runs several statements from one string, but without parameters, placeholder conversion
        // or the statement cache.
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || fail();
    }

    bool queryInteger(const std::string &sql, const std::vector<Param> &params,
                      long long &value) override {
        sqlite3_stmt *stmt = bound(sql, params);
        if (!stmt) return false;
        int rc = sqlite3_step(stmt);
        value = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
        bool done = rc == SQLITE_ROW || rc == SQLITE_DONE || fail();
        sqlite3_reset(stmt);
        return done;
    }

    bool tableExists(const std::string &name, bool &exists) override {
        sqlite3_stmt *stmt =
            prepared("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
        if (!stmt) return false;
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(stmt);
        // False on an error too, so `exists` means something only when the call returns true.
        exists = rc == SQLITE_ROW;
        bool done = rc == SQLITE_ROW || rc == SQLITE_DONE || fail();
        // After a found row the statement is still active and would keep its read lock; the reset
        // ends it.
        sqlite3_reset(stmt);
        return done;
    }

    // IMMEDIATE takes the write lock now, so a publisher waits at its start
    // instead of failing halfway.
    bool begin() override { return script("BEGIN IMMEDIATE"); }

    std::string lastError() const override { return error_; }

private:
    // The prepared statement with `params` bound; null on failure.
    sqlite3_stmt *bound(const std::string &sql, const std::vector<Param> &params) {
        sqlite3_stmt *stmt = prepared(sql);
        if (!stmt) return nullptr;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (size_t i = 0; i < params.size(); ++i)
            if (!bind(stmt, static_cast<int>(i) + 1, params[i])) {
                fail();
                return nullptr;
            }
        return stmt;
    }

    sqlite3_stmt *prepared(const std::string &sql) {
        // The key is the text as the caller wrote it, before the placeholders are converted.
        auto found = statements_.find(sql);
        if (found != statements_.end()) return found->second;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db_, numberedPlaceholders(sql).c_str(), -1, &stmt, nullptr) !=
            SQLITE_OK) {
            fail();
            sqlite3_finalize(stmt);
            // A failed statement is not cached, so the next call with this text compiles it again.
            return nullptr;
        }
        statements_[sql] = stmt;
        return stmt;
    }

    static bool bind(sqlite3_stmt *stmt, int index, const Param &p) {
        switch (p.kind) {
        case Param::Integer: return sqlite3_bind_int64(stmt, index, p.integer) == SQLITE_OK;
        case Param::Text:
            // SQLITE_TRANSIENT makes SQLite copy the text, so it need not outlive this call. The
            // length -1 means up to the terminating NUL.
            return sqlite3_bind_text(stmt, index, p.text, -1, SQLITE_TRANSIENT) == SQLITE_OK;
        case Param::Null: break;
        }
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    }

    // Returns false so that callers can write `|| fail()`. Call it straight after the failing
    // step, since a later call on the connection can replace the message.
    bool fail() {
        error_ = sqlite3_errmsg(db_);
        return false;
    }

    sqlite3 *db_;
    std::map<std::string, sqlite3_stmt *> statements_;
    std::string error_;
};

}  // namespace

bool sqliteBuiltIn() { return true; }

std::unique_ptr<Backend> openSqlite(const std::string &path, std::string &error) {
    sqlite3 *db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed.
        // It is null only when memory for it ran out, and then the code alone supplies the text.
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // The backend takes over the handle and closes it in its destructor.
    return std::make_unique<SqliteBackend>(db);
}

}  // namespace resultslink

#else

namespace resultslink {
bool sqliteBuiltIn() { return false; }
std::unique_ptr<Backend> openSqlite(const std::string &, std::string &error) {
    error = "this build has no SQLite support";
    return nullptr;
}
}  // namespace resultslink

#endif
