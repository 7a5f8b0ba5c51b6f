// A PostgreSQL server, reached through libpq with the URI of the setting.
#include "backend.h"

#ifdef RESULTSLINK_HAVE_POSTGRES

#include <libpq-fe.h>

#include <cstdlib>
#include <map>

namespace resultslink {

namespace {

// Serialises the creation of the tables between publishers that find them
// missing at the same moment; any fixed number shared by all of them does.
constexpr const char *kSchemaLockSql = "SELECT pg_advisory_xact_lock(7310431)";

// Server notices ("already exists, skipping") are not for the user.
void ignoreNotice(void *, const char *) {}

// libpq ends its messages with a newline; ours add their own context. The
// lines within (a server's DETAIL and HINT, a connection's advice) stay.
std::string errorText(const PGconn *conn) {
    // The message belongs to the connection, so it is copied before trimming and stays valid after
    // PQfinish.
    std::string text = PQerrorMessage(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The integer of a bound parameter, as libpq takes it: text.
std::vector<const char *> paramValues(const std::vector<Param> &params,
                                      std::vector<std::string> &numbers) {
    numbers.assign(params.size(), std::string());
    std::vector<const char *> values(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const Param &p = params[i];
        if (p.kind == Param::Integer) {
            numbers[i] = std::to_string(p.integer);
            values[i] = numbers[i].c_str();
        } else {
            values[i] = p.kind == Param::Text ? p.text : nullptr;
        }
    }
    return values;
}

// Owns one PGresult and clears it once, which is why copying is deleted. A null result is
// harmless: libpq reports it as a fatal error, so ok() is false, and PQclear ignores it.
class Result {
public:
    explicit Result(PGresult *r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    bool ok() const {
        ExecStatusType s = PQresultStatus(r_);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    PGresult *get() const { return r_; }
private:
    PGresult *r_;
};

class PostgresBackend : public Backend {
public:
    explicit PostgresBackend(PGconn *conn) : conn_(conn) {
        PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    }
    ~PostgresBackend() override { PQfinish(conn_); }  // the server rolls back what is open

    std::string schemaName() const override { return "dbo"; }

    bool run(const std::string &sql, const std::vector<Param> &params) override {
        Result r(execute(sql, params));
        return r.ok() || fail();
    }

    bool queryInteger(const std::string &sql, const std::vector<Param> &params,
                      long long &value) override {
        Result r(execute(sql, params));
        if (!r.ok()) return fail();
        value = PQntuples(r.get()) > 0 && !PQgetisnull(r.get(), 0, 0)
                    ? std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10)
                    : 0;
        return true;
    }

    bool script(const std::string &sql) override {
        Result r(PQexec(conn_, sql.c_str()));
        return r.ok() || fail();
    }

    bool tableExists(const std::string &name, bool &exists) override {
        const char *value = name.c_str();
        // to_regclass gives NULL for an unknown name instead of an error, so a missing table is an
        // answer and not a failure.
        Result r(PQexecParams(conn_, "SELECT to_regclass($1) IS NOT NULL", 1, nullptr, &value,
                              nullptr, nullptr, 0));
        if (!r.ok() || PQntuples(r.get()) != 1) return fail();
        exists = PQgetvalue(r.get(), 0, 0)[0] == 't';
        return true;
    }

    bool begin() override { return script("BEGIN"); }
    bool lockSchema() override { return script(kSchemaLockSql); }
    // The two-key form of the advisory locks, apart from the schema lock's
    // one key: publishers of other cases go on at once.
    bool lockCase(int project, int caseNo) override {
        return run("SELECT pg_advisory_xact_lock($1, $2)", {Param::of(project), Param::of(caseNo)});
    }

    std::string lastError() const override { return error_; }

private:
    // Null when the statement could not be prepared (lastError says why).
    PGresult *execute(const std::string &sql, const std::vector<Param> &params) {
        const std::string *name = prepared(sql, static_cast<int>(params.size()));
        if (!name) return nullptr;
        std::vector<std::string> numbers;
        std::vector<const char *> values = paramValues(params, numbers);
        return PQexecPrepared(conn_, name->c_str(), static_cast<int>(values.size()),
                              values.data(), nullptr, nullptr, 0);
    }

    const std::string *prepared(const std::string &sql, int paramCount) {
        auto found = statements_.find(sql);
        if (found != statements_.end()) return &found->second;
        std::string name = "resultslink_" + std::to_string(statements_.size() + 1);
        // No parameter types are given, so the server infers them from the statement and converts
        // the integers sent as text.
        Result r(PQprepare(conn_, name.c_str(), sql.c_str(), paramCount, nullptr));
        if (!r.ok()) {
            fail();
            return nullptr;
        }
        // Map entries do not move on later insertions, so the returned pointer stays valid. A
        // failed prepare adds no entry, and the next attempt uses the same number.
        return &(statements_[sql] = name);
    }

    bool fail() {
        error_ = errorText(conn_);
        return false;
    }

    PGconn *conn_;
    std::map<std::string, std::string> statements_;  // SQL text -> prepared name
    std::string error_;
};

}  // namespace

bool postgresBuiltIn() { return true; }

std::unique_ptr<Backend> openPostgres(const std::string &uri, std::string &error) {
    PGconn *conn = PQconnectdb(uri.c_str());
    if (!conn) {
        error = "out of memory";
        return nullptr;
    }
    // A failed connection still yields an object: its message must be read before PQfinish frees
    // it.
    if (PQstatus(conn) != CONNECTION_OK) {
        error = errorText(conn);
        PQfinish(conn);
        return nullptr;
    }
    return std::make_unique<PostgresBackend>(conn);
}

}  // namespace resultslink

#else

namespace resultslink {
bool postgresBuiltIn() { return false; }
std::unique_ptr<Backend> openPostgres(const std::string &, std::string &error) {
    error = "this build has no PostgreSQL support";
    return nullptr;
}
}  // namespace resultslink

#endif
