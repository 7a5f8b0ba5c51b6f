/* resultslink: the bridge from the text reports to the results database.
 *
 * OpenResultsDb readies the named tables; each Update call stores one report
 * row; CloseResultsDb finishes. The database is chosen by the setting
 * RESULTSLINK_DB (an SQLite file path or a postgresql:// URI), results.db in
 * the current directory by default. All texts are valid only during a call.
 *
 * Not built yet: OpenResultsDb always answers 0 (not ready), so no row is
 * published. */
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

/* `tables` is a null-terminated list of table names; the two further
 * arguments are reserved and passed as 0. Non-zero when the database is
 * ready for the Update calls. */
RESULTSLINK_API int OpenResultsDb(const char *const *tables, int reserved1, int reserved2);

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

RESULTSLINK_API void CloseResultsDb(void);

#ifdef __cplusplus
}
#endif

#endif
