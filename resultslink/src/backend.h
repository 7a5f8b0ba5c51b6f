// What the publication needs from a database: statements with bound
// parameters, scripts without any, and transactions. One source per backend.
#ifndef RESULTSLINK_BACKEND_H
#define RESULTSLINK_BACKEND_H

#include <memory>
#include <string>
#include <vector>

namespace resultslink {

// One bound value. Texts point into the caller's buffers, valid only while
// the statement runs.
struct Param {
    enum Kind { Null, Integer, Text } kind;
    long long integer;
    const char *text;
    static Param of(long long v) { return {Integer, v, nullptr}; }
    static Param of(const char *s) { return s ? Param{Text, 0, s} : Param{Null, 0, nullptr}; }
};

class Backend {
public:
    virtual ~Backend() = default;
    // The schema qualifier of the report tables, or "" where there is none.
    virtual std::string schemaName() const = 0;
    // Runs one statement with `params` bound to its placeholders ($1, $2 ...);
    // false on failure, with lastError() saying why.
    virtual bool run(const std::string &sql, const std::vector<Param> &params) = 0;
    // Runs a script of statements that take no parameters.
    virtual bool script(const std::string &sql) = 0;
    // Whether the table exists, by its qualified name.
    virtual bool tableExists(const std::string &qualifiedName, bool &exists) = 0;
    // Starts the transaction that holds one publication.
    virtual bool begin() = 0;
    // Makes concurrent schema creation by several publishers safe; called
    // inside the transaction that creates the tables.
    virtual bool lockSchema() { return true; }
    // Makes publications of one project and case wait for each other; called
    // inside the publication's transaction, held until it ends. A database
    // whose transactions already exclude each other needs nothing.
    virtual bool lockCase(int /*project*/, int /*caseNo*/) { return true; }
    // Runs a query whose first row's first column is a whole number (NULL
    // and no row read as 0).
    virtual bool queryInteger(const std::string &sql, const std::vector<Param> &params,
                              long long &value) = 0;
    virtual std::string lastError() const = 0;
};

// Whether this build has the backend.
bool sqliteBuiltIn();
bool postgresBuiltIn();

// Open a connection; null on failure, with `error` saying why.
std::unique_ptr<Backend> openSqlite(const std::string &path, std::string &error);
std::unique_ptr<Backend> openPostgres(const std::string &uri, std::string &error);

}  // namespace resultslink

#endif
