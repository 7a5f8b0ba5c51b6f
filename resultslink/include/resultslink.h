/* resultslink: the bridge from the text reports to the results database.
 *
 * OpenResultsDb readies the named tables; each Update call stores one report
 * row; CloseResultsDb finishes. The database is chosen by the setting
 * RESULTSLINK_DB (an SQLite file path or a postgresql:// URI), results.db in
 * the current directory by default. All texts are valid only during a call.
 *
 * A publication is all or nothing: OpenResultsDb starts a transaction and
 * removes the earlier rows of its project and case from the named tables
 * (unless it appends, see ResultsDbDescribe), and only CloseResultsDb
 * commits, with one row in the table Publication that records it. Several
 * processes may publish at once: on SQLite they wait for each other (up to
 * a minute), on PostgreSQL the publications of one project and case do. After any failure CloseResultsDb rolls
 * back, the database keeps the previous publication, and the user is told
 * through sheetfile's message sink (wkswin_printf). The tables are described
 * in resultslink/schema.sql. */
#ifndef RESULTSLINK_H
#define RESULTSLINK_H

#if defined(_WIN32)
#  if defined(RESULTSLINK_BUILD)
#    define RESULTSLINK_API __declspec(dllexport)
#  else
#    define RESULTSLINK_API __declspec(dllimport)
#  endif
#else
#  define RESULTSLINK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* `tables` is a null-terminated list of report table names ("dbo.Y" or
 * "Y"); then the project and the case. When both are 0 and this thread has
 * chosen its own with ResultsDbUseCase, those are used; otherwise a 0 takes
 * the setting RESULTSLINK_PROJECT or RESULTSLINK_CASE (0 when unset).
 * Non-zero when the database is ready for the Update calls; the reason for a
 * 0 has been shown to the user.
 *
 * Publications are per thread: each thread has at most one open, and the
 * Update and Close calls of a thread go to its own. Several threads (and
 * processes) may publish at once, each through its own connection. */
RESULTSLINK_API int OpenResultsDb(const char *const *tables, int project, int caseNo);

RESULTSLINK_API void UpdateY(const char *section, const char *item0, const char *item1,
                             const char *item2);
RESULTSLINK_API void UpdateY_CapitalSummary(const char *const items[8]);
RESULTSLINK_API void UpdateV(const char *section, const char *item0, const char *item1,
                             const char *item2);
RESULTSLINK_API void UpdateW(const char *name, const char *unit, const char *item1,
                             const char *item2);
RESULTSLINK_API void UpdateW_Results(const char *section, const char *name, const char *unit,
                                     const char *const *items, int itemCount);
RESULTSLINK_API void UpdateX(const char *const items[7]);

/* One statistic of a study's summary, to the table StudyStats: the kind of
 * study ("montecarlo", "sensitivity"), the output, the input (null or empty
 * for a statistic of the output alone), the statistic's name and its value
 * as text. */
RESULTSLINK_API void UpdateStudyStats(const char *study, const char *output, const char *input,
                                      const char *statistic, const char *value);

RESULTSLINK_API void CloseResultsDb(void);

/* Describes the next publication the calling thread opens, for its record
 * in the table Publication: the report's name ("CASHFLOW.TXT"), the
 * worksheet file its rows come from and the version of the program that
 * made them (null when unknown). With `append` non-zero it adds its rows
 * after those stored before for the same project and case (a report built
 * from several bands of rows) instead of replacing them. Applies to the
 * next OpenResultsDb of this thread only; without it a publication replaces
 * and is recorded under the names of its tables. */
RESULTSLINK_API void ResultsDbDescribe(const char *report, const char *source,
                                       const char *version, int append);

/* Makes the calling thread's following publications, up to
 * ResultsDbEndGroup, one: they share one connection and one transaction,
 * each OpenResultsDb ... CloseResultsDb records its report without
 * committing, and ResultsDbEndGroup(1) commits them all. A failure of any
 * of them, or ResultsDbEndGroup(0), rolls back all of them: the database
 * keeps the previous publications whole, and once one has failed the
 * group's later OpenResultsDb calls answer 0. A case of a study publishes
 * its reports so: all of them or none. A group begun inside a group is
 * part of it: its end commits nothing, and rolls back the whole outer
 * group when `commit` is 0. */
RESULTSLINK_API void ResultsDbBeginGroup(void);

/* Ends the group: with `commit` non-zero and no failure, commits it and
 * returns the rows its publications stored (0 for a group with none);
 * otherwise rolls it back and returns -1 (a failed commit is told). A
 * publication still open is discarded, and the group with it. 0 when no
 * group was begun; for an inner group, 0, or -1 once the group failed. */
RESULTSLINK_API int ResultsDbEndGroup(int commit);

/* Files the following publications of the calling thread that are opened
 * with project and case 0 (as the engine's report exports open theirs) under
 * `project` and `caseNo` instead of the settings. ResultsDbUseCase(0, 0)
 * returns the thread to the settings. Other threads are not affected; a
 * case study gives each worker thread the case it computes. */
RESULTSLINK_API void ResultsDbUseCase(int project, int caseNo);

/* What the latest publication of the calling thread stored, for a program that tells its user:
 * the number of rows committed, or -1 when it failed or none was made. The
 * database it went to (a password masked) is copied into `database`, at most
 * `size` bytes with the terminating NUL, when `database` is not null. */
RESULTSLINK_API int ResultsDbLastPublication(char *database, int size);

/* The rows the latest publication of the calling thread committed to
 * `table` ("dbo.X" or "X"): 0 when the table was opened and got none, -1
 * when that publication failed, none was made, or it did not name the
 * table. */
RESULTSLINK_API int ResultsDbLastPublishedRows(const char *table);

/* Non-zero when this build can reach a results database at all. A build
 * without one (the Windows DLL) answers every OpenResultsDb with 0, having
 * said once that it publishes nothing. */
RESULTSLINK_API int ResultsDbAvailable(void);

#ifdef __cplusplus
}
#endif

#endif
