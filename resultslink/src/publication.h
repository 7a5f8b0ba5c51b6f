// One publication: the rows of one report for one project and case, written
// in one transaction that only CloseResultsDb commits.
#ifndef RESULTSLINK_PUBLICATION_H
#define RESULTSLINK_PUBLICATION_H

#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "settings.h"
#include "tables.h"

namespace resultslink {

class Publication {
public:
    // Connects, creates missing tables, starts the transaction and removes
    // the project's and case's rows from `tables`; null after reporting why.
    static std::unique_ptr<Publication> open(const std::vector<const Table *> &tables,
                                             int project, int caseNo);

    // Numbers the next Update call; its rows share the number.
    void nextCall() { ++seq_; }
    // Inserts rows of `table`, each: project, case, the call's number, then
    // the row's values. Each row counts as one insert.
    void insert(const Table &table, const std::vector<std::vector<Param>> &rows);
    // Remembers the first failure; later rows are not attempted.
    void fail(const std::string &why);
    // Commits, or rolls back and reports after a failure.
    void close();

private:
    Publication(const Target &target, std::unique_ptr<Backend> db, int project, int caseNo)
        : target_(target), db_(std::move(db)), project_(project), case_(caseNo) {}
    bool createMissingTables();
    bool removeRows(const std::vector<const Table *> &tables);
    void insertRows(const Table &table, const std::vector<Param> *rows, size_t count);
    std::string qualified(const Table &table) const;

    Target target_;
    std::unique_ptr<Backend> db_;
    std::vector<const Table *> tables_;
    int project_, case_;
    int seq_ = 0;
    bool failed_ = false;
    std::string failure_;
};

// Shows `message` to the user, naming the database, without its secrets.
void tell(const Target &target, const std::string &message);

// The rows the latest publication committed (-1: failed or none) and where.
int lastPublishedRows();
void forgetLastPublication();
const std::string &lastPublishedDatabase();

// Test hooks: fail the n-th insert of each publication; inserts attempted.
void failInsertAt(int n);
int insertCount();

}  // namespace resultslink

#endif
