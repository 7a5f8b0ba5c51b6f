// One publication: the rows of one report for one project and case, written
// in one transaction that only CloseResultsDb commits, with its record in
// the Publication table.
#ifndef RESULTSLINK_PUBLICATION_H
#define RESULTSLINK_PUBLICATION_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend.h"
#include "settings.h"
#include "tables.h"

namespace resultslink {

// What the caller says about a publication before opening it.
struct Description {
    std::string report;   // the report's name; "" names it after its tables
    std::string source;   // the worksheet file the rows come from; "" unknown
    std::string version;  // the version of the program that made them; "" unknown
    bool append = false;  // add to the rows stored before instead of replacing them
};

// Several publications of one thread made as one (ResultsDbBeginGroup):
// the first opens the connection and the transaction, the later ones work
// in them, and only the group's end commits, so that either all of them
// are stored or none.
struct PublicationGroup {
    std::shared_ptr<Backend> db;  // null until the first publication connects
    Target target;
    bool failed = false;  // the failure has been told; the end rolls back
    int project = 0, caseNo = 0;  // of the latest publication, for messages
    int rows = 0;                 // inserted by the publications closed so far
    int depth = 0;                // groups begun inside this one and not ended

    // Commits (`commit`, nothing failed) or rolls back; true when committed
    // or there was nothing to commit.
    bool end(bool commit);
};

class Publication {
public:
    // Connects, creates missing tables, starts the transaction, waits for
    // other publications of the same project and case, and removes the
    // project's and case's rows from `tables` (or, appending, goes on after
    // them); null after reporting why. Within `group` (may be null) the
    // group's connection and transaction are used; a group that failed
    // opens nothing more.
    static std::unique_ptr<Publication> open(const std::vector<const Table *> &tables,
                                             int project, int caseNo,
                                             const Description &description,
                                             PublicationGroup *group = nullptr);

    // Numbers the next Update call; its rows share the number.
    void nextCall() { ++seq_; }
    // Inserts rows of `table`, each: project, case, the call's number, then
    // the row's values. Each row counts as one insert.
    void insert(const Table &table, const std::vector<std::vector<Param>> &rows);
    // Remembers the first failure; later rows are not attempted.
    void fail(const std::string &why);
    // Records the publication and commits, or rolls back and reports after a
    // failure. In a group it records only; the group's end commits.
    void close();
    // Gives up a publication that was never closed: alone, nothing of it is
    // stored; in a group, nothing of the group is.
    void discard();

private:
    Publication(const Target &target, std::shared_ptr<Backend> db, int project, int caseNo,
                const Description &description, PublicationGroup *group)
        : target_(target), db_(std::move(db)), project_(project), case_(caseNo),
          description_(description), group_(group) {}
    static std::shared_ptr<Backend> connect(const Target &target);
    bool start();
    bool lockCase();
    void rollBack();
    void keepLastCounts(int rows);
    bool createMissingTables();
    void nameTables(const std::vector<const Table *> &tables);
    bool removeRows();
    bool continueAfterStoredRows();
    bool recordPublication();
    void insertRows(const Table &table, const std::vector<Param> *rows, size_t count);
    std::string qualified(const char *name) const;
    std::string reportName() const;

    Target target_;
    std::shared_ptr<Backend> db_;
    std::vector<std::pair<const Table *, int>> tables_;  // named tables, rows stored in each
    int project_, case_;
    Description description_;
    long long seq_ = 0;
    PublicationGroup *group_;
    bool failed_ = false;
    std::string failure_;
};

// Shows `message` to the user, naming the database, without its secrets;
// each line of a message of several lines (a server's) as a line of its own.
void tell(const Target &target, const std::string &message);

// What the latest publication of this thread committed: rows in all and per
// table, -1 when it failed or none was made; and the database it went to.
int lastPublishedRows();
int lastPublishedRows(const Table &table);
void forgetLastPublication();
const char *lastPublishedDatabase();

// Test hooks: fail the n-th insert of each publication; inserts attempted.
void failInsertAt(int n);
int insertCount();

}  // namespace resultslink

#endif
