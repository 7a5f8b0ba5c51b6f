// The C interface: one publication at a time on each thread, from
// OpenResultsDb to CloseResultsDb. No exception leaves these calls.
#include "resultslink.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "publication.h"
#include "resultslink_testing.h"
#include "sheetfile.h"

using namespace resultslink;

namespace {

// Each thread publishes on its own: a case study runs many at once. The
// thread-local state has no destructor (one in a DLL hangs the process at
// exit with the MinGW runtime): the publication is deleted by the calls that
// end it, and a thread that ends with one open leaves it to the database to
// roll back when the process ends.
thread_local Publication *gPublication = nullptr;

// The thread's group of publications (ResultsDbBeginGroup), or null; made
// and deleted by the calls, like the publication.
thread_local PublicationGroup *gGroup = nullptr;

void endPublication() {
    delete gPublication;
    gPublication = nullptr;
}

// A publication left open: nothing of it is stored, nor of its group.
void discardPublication() {
    if (gPublication) gPublication->discard();
    endPublication();
}

// The thread's own project and case (ResultsDbUseCase), used in place of the
// settings while set.
struct CaseOverride {
    bool set = false;
    int project = 0, caseNo = 0;
};
thread_local CaseOverride gCaseOverride;

// What ResultsDbDescribe said about the thread's next publication, in
// buffers of fixed size (see above); texts are cut to fit.
struct PendingDescription {
    char report[64];
    char source[4096];
    char version[64];
    bool append;
};
thread_local PendingDescription gNextDescription = {"", "", "", false};

void copyCut(char *to, size_t size, const char *text) {
    const size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
    if (n) std::memcpy(to, text, n);
    to[n] = '\0';
}

// The pending description, taken once.
Description takeDescription() {
    Description d;
    d.report = gNextDescription.report;
    d.source = gNextDescription.source;
    d.version = gNextDescription.version;
    d.append = gNextDescription.append;
    gNextDescription = PendingDescription{"", "", "", false};
    return d;
}

// A build without any database publishes nothing, and says so once.
bool noDatabaseBuilt() {
    if (sqliteBuiltIn() || postgresBuiltIn()) return false;
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        wkswin_printf("this build publishes nothing: it has no results database (SQLite or "
                      "PostgreSQL); the reports are still written");
    return true;
}

// Project and case: the arguments; where both are 0, the thread's override
// if it has one; else the settings where an argument is 0.
bool publicationKey(int project, int caseNo, int &outProject, int &outCase) {
    std::string error;
    outProject = project;
    outCase = caseNo;
    if (project == 0 && caseNo == 0 && gCaseOverride.set) {
        outProject = gCaseOverride.project;
        outCase = gCaseOverride.caseNo;
        return true;
    }
    if ((project == 0 && !integerSetting("RESULTSLINK_PROJECT", outProject, error)) ||
        (caseNo == 0 && !integerSetting("RESULTSLINK_CASE", outCase, error))) {
        tell(databaseTarget(), error);
        return false;
    }
    return true;
}

bool tablesNamed(const char *const *names, std::vector<const Table *> &tables) {
    // The array must end with a null pointer. A null array, or one that starts with the null,
    // selects no tables and still succeeds.
    for (const char *const *name = names; name && *name; ++name) {
        const Table *table = findTable(*name);
        if (!table) {
            // An unknown name stops OpenResultsDb before it connects to the database.
            tell(databaseTarget(), std::string("no report table is named ") + *name);
            return false;
        }
        tables.push_back(table);
    }
    return true;
}

template <typename Call>
void guarded(Call call) {
    try {
        call();
    } catch (const std::exception &e) {
        // An exception must not cross the C boundary, and the Update calls return nothing, so the
        // failure is stored in the publication, where close() finds it and rolls back.
        if (gPublication) gPublication->fail(e.what());
    }
}

// One Update call: its number, then its row.
void publishRow(const char *table, std::vector<Param> values) {
    guarded([&] {
        if (!gPublication) return;
        gPublication->nextCall();
        // The result of findTable is dereferenced unchecked, so `table` must be a name listed in
        // makeTables. The values must follow that table's column order.
        gPublication->insert(*findTable(table), {values});
    });
}

}  // namespace

extern "C" {

int OpenResultsDb(const char *const *tables, int project, int caseNo) {
    try {
        forgetLastPublication();
        const Description description = takeDescription();
        if (noDatabaseBuilt()) return 0;
        if (gPublication) {
            tell(databaseTarget(), "the previous publication was never closed and is discarded");
            discardPublication();
        }
        int keyProject, keyCase;
        std::vector<const Table *> named;
        if (!publicationKey(project, caseNo, keyProject, keyCase) || !tablesNamed(tables, named))
            return 0;
        gPublication = Publication::open(named, keyProject, keyCase, description, gGroup).release();
        return gPublication ? 1 : 0;
    } catch (const std::exception &) {
        endPublication();
        return 0;
    }
}

void UpdateY(const char *section, const char *item0, const char *item1, const char *item2) {
    publishRow("Y", {Param::of(section), Param::of(item0), Param::of(item1), Param::of(item2)});
}

void UpdateY_CapitalSummary(const char *const items[8]) {
    std::vector<Param> values;
    // A null array still gives eight values, one for each item column of the table.
    for (int i = 0; i < 8; ++i) values.push_back(Param::of(items ? items[i] : nullptr));
    publishRow("Y_CapitalSummary", values);
}

void UpdateV(const char *section, const char *item0, const char *item1, const char *item2) {
    publishRow("V", {Param::of(section), Param::of(item0), Param::of(item1), Param::of(item2)});
}

void UpdateW(const char *name, const char *unit, const char *item1, const char *item2) {
    publishRow("W", {Param::of(name), Param::of(unit), Param::of(item1), Param::of(item2)});
}

// One row per item of the row item list, all under the call's number.
void UpdateW_Results(const char *section, const char *name, const char *unit,
                     const char *const *items, int itemCount) {
    guarded([&] {
        if (!gPublication) return;
        gPublication->nextCall();
        // A count of 0 is valid even with a null array and inserts no rows. A negative count, or
        // items promised but not given, fails the whole publication rather than just this call.
        if (itemCount < 0 || (itemCount > 0 && !items)) {
            gPublication->fail("a W_Results row without its items");
            return;
        }
        std::vector<std::vector<Param>> rows;
        // The loop index becomes item_index, which keeps the primary key distinct under the shared
        // number: three items give rows 0, 1 and 2.
        for (int i = 0; i < itemCount; ++i)
            rows.push_back({Param::of(section), Param::of(name), Param::of(unit), Param::of(i),
                            Param::of(items[i])});
        gPublication->insert(*findTable("W_Results"), rows);
    });
}

void UpdateX(const char *const items[7]) {
    std::vector<Param> values;
    for (int i = 0; i < 7; ++i) values.push_back(Param::of(items ? items[i] : nullptr));
    publishRow("X", values);
}

void UpdateStudyStats(const char *study, const char *output, const char *input,
                      const char *statistic, const char *value) {
    publishRow("StudyStats", {Param::of(study), Param::of(output), Param::of(input),
                              Param::of(statistic), Param::of(value)});
}

void CloseResultsDb(void) {
    try {
        if (gPublication) gPublication->close();
    } catch (const std::exception &) {
    }
    endPublication();
}

void ResultsDbBeginGroup(void) {
    try {
        if (gGroup)
            ++gGroup->depth;
        else
            gGroup = new PublicationGroup;
    } catch (const std::exception &) {
    }
}

int ResultsDbEndGroup(int commit) {
    try {
        if (gGroup && gGroup->depth > 0) {  // an inner group: the outer one decides
            --gGroup->depth;
            if (!commit && gGroup->db && !gGroup->failed) {
                gGroup->db->script("ROLLBACK");
                gGroup->failed = true;
            }
            return gGroup->failed ? -1 : 0;
        }
        if (gPublication) {
            tell(databaseTarget(), "a publication was still open at the end of its group; "
                                   "nothing of the group is published");
            discardPublication();
        }
        if (!gGroup) return 0;
        std::unique_ptr<PublicationGroup> group(gGroup);
        gGroup = nullptr;
        if (group->end(commit != 0)) return group->rows;
    } catch (const std::exception &) {
    }
    forgetLastPublication();
    return -1;
}

void ResultsDbDescribe(const char *report, const char *source, const char *version,
                       int append) {
    copyCut(gNextDescription.report, sizeof gNextDescription.report, report);
    copyCut(gNextDescription.source, sizeof gNextDescription.source, source);
    copyCut(gNextDescription.version, sizeof gNextDescription.version, version);
    gNextDescription.append = append != 0;
}

int ResultsDbAvailable(void) { return sqliteBuiltIn() || postgresBuiltIn() ? 1 : 0; }

void ResultsDbUseCase(int project, int caseNo) {
    gCaseOverride.set = project != 0 || caseNo != 0;
    gCaseOverride.project = project;
    gCaseOverride.caseNo = caseNo;
}

int ResultsDbLastPublication(char *database, int size) {
    if (database && size > 0) {
        copyCut(database, static_cast<size_t>(size), lastPublishedDatabase());
    }
    return lastPublishedRows();
}

int ResultsDbLastPublishedRows(const char *table) {
    const Table *found = table ? findTable(table) : nullptr;
    return found ? lastPublishedRows(*found) : -1;
}

void ResultsLinkFailInsert(int n) { failInsertAt(n); }
int ResultsLinkInsertCount(void) { return insertCount(); }

const char *ResultsLinkSchemaSql(int postgres) {
    // Static so that the returned pointer outlives the call; the next call overwrites the text.
    static std::string sql;
    sql = schemaSql(postgres ? "dbo" : "");
    return sql.c_str();
}

}  // extern "C"
