#include "publication.h"

#include <algorithm>
#include <atomic>
#include <ctime>

#include "sheetfile.h"

namespace resultslink {

namespace {

std::atomic<int> gFailInsertAt{0};  // 0: no injected failure; for every thread

// What the latest publication of this thread did. Thread-local state is
// kept trivially destructible: a thread_local with a destructor in a DLL
// hangs the process at its exit with the MinGW runtime.
constexpr size_t kMaxTables = 8;  // more than any report names
struct LastPublication {
    int inserts;  // attempted
    int rows;     // committed, -1: failed or none
    size_t tableCount;
    const Table *tables[kMaxTables];
    int counts[kMaxTables];
    char database[1024];  // as shown to the user, cut to fit
};
const LastPublication kNoPublication = {0, -1, 0, {}, {}, ""};
thread_local LastPublication gLast = kNoPublication;

void copyCut(char *to, size_t size, const std::string &text) {
    const size_t n = std::min(text.size(), size - 1);
    text.copy(to, n);
    to[n] = '\0';
}

// Rows that share one INSERT: a row item list has at most 256 items, so a
// W_Results call is one statement, well within both databases' limits on
// bound parameters.
constexpr size_t kRowsPerStatement = 256;

// Numbers the placeholders row by row. With 4 report columns the width is 7, so the first row
// takes $1 to $7 and the second $8 to $14. insertRows must bind its values in this same order.
std::string insertSql(const Table &table, const std::string &qualifiedName, size_t rows) {
    std::string sql = "INSERT INTO " + qualifiedName + " (project, case_no, seq, " +
                      columnList(table) + ") VALUES ";
    const size_t width = table.columns.size() + 3;
    for (size_t r = 0; r < rows; ++r) {
        sql += r ? ", (" : "(";
        for (size_t c = 0; c < width; ++c)
            sql += (c ? ", $" : "$") + std::to_string(r * width + c + 1);
        sql += ")";
    }
    return sql;
}

// One row per project, case and report: a publication that starts the
// report replaces its row; an appending one adds its counts to it.
std::string recordSql(const std::string &qualifiedName,
                      const std::vector<std::pair<const Table *, int>> &counted, bool append) {
    std::string columns = "project, case_no, report, published_at, source, engine_version";
    std::string values = "$1, $2, $3, $4, $5, $6";
    std::string updates = "published_at = excluded.published_at, source = excluded.source, "
                          "engine_version = excluded.engine_version";
    int n = 6;
    for (const Table &table : reportTables()) {
        const std::string column = rowsColumn(table);
        const bool mine = std::any_of(counted.begin(), counted.end(),
                                      [&](const auto &c) { return c.first == &table; });
        columns += ", " + column;
        values += mine ? ", $" + std::to_string(++n) : ", NULL";
        if (!append)
            updates += ", " + column + " = excluded." + column;
        else if (mine)
            updates += ", " + column + " = COALESCE(p." + column + ", 0) + excluded." + column;
    }
    return "INSERT INTO " + qualifiedName + " AS p (" + columns + ") VALUES (" + values +
           ") ON CONFLICT (project, case_no, report) DO UPDATE SET " + updates;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

Param textOrNull(const std::string &text) { return Param::of(text.empty() ? nullptr : text.c_str()); }

}  // namespace

// A server's message may run over several lines, the later ones indented
// with a tab: each becomes a line of its own, so that no program shows them
// as escapes.
void tell(const Target &target, const std::string &message) {
    std::string text = withoutSecrets("results database " + target.shown + ": " + message,
                                      target.secrets);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        if (start > 0) {
            line.erase(0, line.find_first_not_of(" \t"));
            if (!line.empty()) line = "  " + line;
        }
        if (!line.empty()) wkswin_printf("%s", line.c_str());
        start = end + 1;
    }
}

void failInsertAt(int n) { gFailInsertAt = n; }
int insertCount() { return gLast.inserts; }
void forgetLastPublication() { gLast = kNoPublication; }
int lastPublishedRows() { return gLast.rows; }
int lastPublishedRows(const Table &table) {
    if (gLast.rows < 0) return -1;
    for (size_t i = 0; i < gLast.tableCount; ++i)
        if (gLast.tables[i] == &table) return gLast.counts[i];
    return -1;
}
const char *lastPublishedDatabase() { return gLast.database; }

std::shared_ptr<Backend> Publication::connect(const Target &target) {
    if (!target.unsupported.empty()) {
        tell(target, "a " + target.unsupported +
                         ":// database is not supported by this build; RESULTSLINK_DB takes " +
                         supportedForms());
        return nullptr;
    }
    std::string error;
    std::unique_ptr<Backend> db =
        target.postgres ? openPostgres(target.location, error) : openSqlite(target.location, error);
    if (!db) tell(target, "cannot open: " + error);
    return db;
}

std::unique_ptr<Publication> Publication::open(const std::vector<const Table *> &tables,
                                               int project, int caseNo,
                                               const Description &description,
                                               PublicationGroup *group) {
    forgetLastPublication();
    if (group && group->failed) return nullptr;  // told when it failed
    const bool joining = group && group->db;
    const Target target = joining ? group->target : databaseTarget();
    copyCut(gLast.database, sizeof gLast.database, target.shown);
    std::shared_ptr<Backend> db = joining ? group->db : connect(target);
    if (!db) {
        if (group) group->failed = true;
        return nullptr;
    }
    std::unique_ptr<Publication> p(
        new Publication(target, std::move(db), project, caseNo, description, group));
    if (joining ? !p->lockCase() : !p->start()) return nullptr;
    if (group) {
        group->db = p->db_;
        group->target = target;
        group->project = project;
        group->caseNo = caseNo;
    }
    p->nameTables(tables);
    if (!(description.append ? p->continueAfterStoredRows() : p->removeRows())) return nullptr;
    return p;
}

// The tables, the transaction and the lock of the project and case.
bool Publication::start() {
    if (!createMissingTables()) {
        if (group_) group_->failed = true;
        return false;
    }
    if (!db_->begin()) {
        tell(target_, "cannot start a transaction: " + db_->lastError());
        if (group_) group_->failed = true;
        return false;
    }
    return lockCase();
}

bool Publication::lockCase() {
    if (db_->lockCase(project_, case_)) return true;
    tell(target_, "cannot wait for other publishers: " + db_->lastError());
    rollBack();
    return false;
}

// Ends the transaction without storing anything: the group's too, which
// then opens nothing more.
void Publication::rollBack() {
    db_->script("ROLLBACK");
    if (group_) group_->failed = true;
}

void Publication::discard() {
    if (group_) rollBack();  // alone, closing the connection rolls back
}

bool PublicationGroup::end(bool commit) {
    if (failed) return false;  // rolled back, and told, when it failed
    if (!db) return true;      // nothing was published
    if (commit && db->script("COMMIT")) return true;
    const std::string why = db->lastError();
    db->script("ROLLBACK");
    if (commit)
        tell(target, "nothing published for project " + std::to_string(project) + ", case " +
                         std::to_string(caseNo) + " (cannot commit: " + why +
                         "); the previous publication is kept");
    return false;
}

std::string Publication::qualified(const char *name) const {
    std::string schema = db_->schemaName();
    return schema.empty() ? name : schema + "." + name;
}

std::string Publication::reportName() const {
    if (!description_.report.empty()) return description_.report;
    std::string name;
    for (const auto &counted : tables_) name += (name.empty() ? "" : ",") + std::string(counted.first->name);
    return name;
}

// The tables are created in a transaction of their own, so that they exist
// even when the publication that found them missing fails.
bool Publication::createMissingTables() {
    bool allThere = true;
    std::vector<std::string> names;
    for (const Table &table : reportTables()) names.push_back(qualified(table.name));
    names.push_back(qualified(kPublicationTable));
    for (const Table &table : studyTables()) names.push_back(qualified(table.name));
    for (const std::string &name : names) {
        bool exists = false;
        if (!db_->tableExists(name, exists)) {
            tell(target_, "cannot read the schema: " + db_->lastError());
            return false;
        }
        allThere = allThere && exists;
    }
    if (allThere) return true;
    if (db_->begin() && db_->lockSchema() && db_->script(schemaSql(db_->schemaName())) &&
        db_->script("COMMIT"))
        return true;
    tell(target_, "cannot create the report tables: " + db_->lastError());
    db_->script("ROLLBACK");
    return false;
}

void Publication::nameTables(const std::vector<const Table *> &tables) {
    for (const Table *table : tables)
        if (std::none_of(tables_.begin(), tables_.end(),
                         [&](const auto &counted) { return counted.first == table; }))
            tables_.emplace_back(table, 0);
}

bool Publication::removeRows() {
    for (const auto &counted : tables_) {
        const Table &table = *counted.first;
        if (!db_->run("DELETE FROM " + qualified(table.name) +
                          " WHERE project = $1 AND case_no = $2",
                      {Param::of(project_), Param::of(case_)})) {
            tell(target_, std::string("cannot remove the earlier rows of ") + table.name + ": " +
                              db_->lastError());
            rollBack();
            return false;
        }
    }
    return true;
}

// An appending band numbers its calls on from the report's stored rows, so
// that ordering by seq gives every band in turn.
bool Publication::continueAfterStoredRows() {
    for (const auto &counted : tables_) {
        const Table &table = *counted.first;
        long long last = 0;
        if (!db_->queryInteger("SELECT MAX(seq) FROM " + qualified(table.name) +
                                   " WHERE project = $1 AND case_no = $2",
                               {Param::of(project_), Param::of(case_)}, last)) {
            tell(target_, std::string("cannot read the earlier rows of ") + table.name + ": " +
                              db_->lastError());
            rollBack();
            return false;
        }
        seq_ = std::max(seq_, last);
    }
    return true;
}

bool Publication::recordPublication() {
    const std::string report = reportName(), when = utcNow();
    std::vector<Param> params = {Param::of(project_),          Param::of(case_),
                                 Param::of(report.c_str()),    Param::of(when.c_str()),
                                 textOrNull(description_.source), textOrNull(description_.version)};
    for (const Table &table : reportTables())
        for (const auto &counted : tables_)
            if (counted.first == &table) params.push_back(Param::of(counted.second));
    if (db_->run(recordSql(qualified(kPublicationTable), tables_, description_.append), params))
        return true;
    failure_ = "cannot record the publication: " + db_->lastError();
    return false;
}

void Publication::fail(const std::string &why) {
    // Keeps the first reason, as later errors may only be consequences of it.
    if (failed_) return;
    failed_ = true;
    failure_ = why;
}

void Publication::insert(const Table &table, const std::vector<std::vector<Param>> &rows) {
    if (group_ && group_->failed) fail("its group failed");  // nothing runs outside the transaction
    if (failed_) return;
    if (std::none_of(tables_.begin(), tables_.end(),
                     [&](const auto &counted) { return counted.first == &table; })) {
        fail(std::string("a row for ") + table.name + ", a table not named when it was opened");
        return;
    }
    for (size_t first = 0; first < rows.size() && !failed_; first += kRowsPerStatement) {
        size_t count = std::min(kRowsPerStatement, rows.size() - first);
        insertRows(table, rows.data() + first, count);
    }
}

void Publication::insertRows(const Table &table, const std::vector<Param> *rows, size_t count) {
    const int before = gLast.inserts;
    gLast.inserts += static_cast<int>(count);
    const int failAt = gFailInsertAt;
    if (failAt > before && failAt <= gLast.inserts) {
        fail(std::string("a row of ") + table.name + " was not stored: injected failure");
        return;
    }
    std::vector<Param> params;
    for (size_t r = 0; r < count; ++r) {
        params.insert(params.end(), {Param::of(project_), Param::of(case_), Param::of(seq_)});
        params.insert(params.end(), rows[r].begin(), rows[r].end());
    }
    if (!db_->run(insertSql(table, qualified(table.name), count), params)) {
        fail(std::string("a row of ") + table.name + " was not stored: " + db_->lastError());
        return;
    }
    for (auto &counted : tables_)
        if (counted.first == &table) counted.second += static_cast<int>(count);
}

void Publication::keepLastCounts(int rows) {
    gLast.rows = rows;
    gLast.tableCount = std::min(tables_.size(), kMaxTables);
    for (size_t i = 0; i < gLast.tableCount; ++i) {
        gLast.tables[i] = tables_[i].first;
        gLast.counts[i] = tables_[i].second;
    }
}

// In a group the counts kept are those of rows the group's end commits.
void Publication::close() {
    if (group_ && group_->failed) return;  // rolled back with its group, and told
    if (!failed_ && recordPublication() && (group_ || db_->script("COMMIT"))) {
        keepLastCounts(gLast.inserts);
        if (group_) group_->rows += gLast.inserts;
        return;
    }
    if (!failed_ && failure_.empty()) failure_ = "cannot commit: " + db_->lastError();
    rollBack();
    tell(target_, "nothing published for project " + std::to_string(project_) + ", case " +
                      std::to_string(case_) + " (" + failure_ +
                      "); the previous publication is kept");
}

}  // namespace resultslink
