#include "publication.h"

#include <algorithm>
#include <atomic>

#include "sheetfile.h"

namespace resultslink {

namespace {

std::atomic<int> gFailInsertAt{0};  // 0: no injected failure; for every thread
// What the latest publication of this thread did.
thread_local int gInsertCount = 0;  // inserts attempted
thread_local int gPublishedRows = -1;
thread_local std::string gPublishedDatabase;

// Rows that share one INSERT: a row item list has at most 256 items, so a
// W_Results call is one statement, well within both databases' limits on
// bound parameters.
constexpr size_t kRowsPerStatement = 256;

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

}  // namespace

void tell(const Target &target, const std::string &message) {
    std::string text = withoutSecrets("results database " + target.shown + ": " + message,
                                      target.secrets);
    wkswin_printf("%s", text.c_str());
}

void failInsertAt(int n) { gFailInsertAt = n; }
int insertCount() { return gInsertCount; }
void forgetLastPublication() {
    gInsertCount = 0;
    gPublishedRows = -1;
    gPublishedDatabase.clear();
}
int lastPublishedRows() { return gPublishedRows; }
const std::string &lastPublishedDatabase() { return gPublishedDatabase; }

std::unique_ptr<Publication> Publication::open(const std::vector<const Table *> &tables,
                                               int project, int caseNo) {
    forgetLastPublication();
    Target target = databaseTarget();
    gPublishedDatabase = target.shown;
    std::string error;
    std::unique_ptr<Backend> db =
        target.postgres ? openPostgres(target.location, error) : openSqlite(target.location, error);
    if (!db) {
        tell(target, "cannot open: " + error);
        return nullptr;
    }
    std::unique_ptr<Publication> p(new Publication(target, std::move(db), project, caseNo));
    if (!p->createMissingTables()) return nullptr;
    if (!p->db_->begin()) {
        tell(target, "cannot start a transaction: " + p->db_->lastError());
        return nullptr;
    }
    if (!p->removeRows(tables)) return nullptr;
    return p;
}

std::string Publication::qualified(const Table &table) const {
    std::string schema = db_->schemaName();
    return schema.empty() ? table.name : schema + "." + table.name;
}

// The tables are created in a transaction of their own, so that they exist
// even when the publication that found them missing fails.
bool Publication::createMissingTables() {
    bool allThere = true;
    for (const Table &table : reportTables()) {
        bool exists = false;
        if (!db_->tableExists(qualified(table), exists)) {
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

bool Publication::removeRows(const std::vector<const Table *> &tables) {
    for (const Table *table : tables) {
        if (std::find(tables_.begin(), tables_.end(), table) != tables_.end()) continue;
        tables_.push_back(table);
        if (!db_->run("DELETE FROM " + qualified(*table) + " WHERE project = $1 AND case_no = $2",
                      {Param::of(project_), Param::of(case_)})) {
            tell(target_, std::string("cannot remove the earlier rows of ") + table->name + ": " +
                              db_->lastError());
            db_->script("ROLLBACK");
            return false;
        }
    }
    return true;
}

void Publication::fail(const std::string &why) {
    if (failed_) return;
    failed_ = true;
    failure_ = why;
}

void Publication::insert(const Table &table, const std::vector<std::vector<Param>> &rows) {
    if (failed_) return;
    if (std::find(tables_.begin(), tables_.end(), &table) == tables_.end()) {
        fail(std::string("a row for ") + table.name + ", a table not named when it was opened");
        return;
    }
    for (size_t first = 0; first < rows.size() && !failed_; first += kRowsPerStatement) {
        size_t count = std::min(kRowsPerStatement, rows.size() - first);
        insertRows(table, rows.data() + first, count);
    }
}

void Publication::insertRows(const Table &table, const std::vector<Param> *rows, size_t count) {
    const int before = gInsertCount;
    gInsertCount += static_cast<int>(count);
    if (gFailInsertAt > before && gFailInsertAt <= gInsertCount) {
        fail(std::string("a row of ") + table.name + " was not stored: injected failure");
        return;
    }
    std::vector<Param> params;
    for (size_t r = 0; r < count; ++r) {
        params.insert(params.end(), {Param::of(project_), Param::of(case_), Param::of(seq_)});
        params.insert(params.end(), rows[r].begin(), rows[r].end());
    }
    if (!db_->run(insertSql(table, qualified(table), count), params))
        fail(std::string("a row of ") + table.name + " was not stored: " + db_->lastError());
}

void Publication::close() {
    if (!failed_ && db_->script("COMMIT")) {
        gPublishedRows = gInsertCount;
        return;
    }
    if (!failed_) failure_ = "cannot commit: " + db_->lastError();
    db_->script("ROLLBACK");
    tell(target_, "nothing published for project " + std::to_string(project_) + ", case " +
                      std::to_string(case_) + " (" + failure_ +
                      "); the previous publication is kept");
}

}  // namespace resultslink
