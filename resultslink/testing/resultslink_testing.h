/* resultslink's hooks for tests; not part of the library's interface. */
#ifndef RESULTSLINK_TESTING_H
#define RESULTSLINK_TESTING_H

#include "resultslink.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the n-th row insert of every following publication fail as a
 * statement the database refused would (counted from 1 at each
 * OpenResultsDb); 0 turns it off. */
RESULTSLINK_API void ResultsLinkFailInsert(int n);

/* How many row inserts the latest publication attempted, the failed one
 * included. */
RESULTSLINK_API int ResultsLinkInsertCount(void);

/* The statements that create the report tables: for PostgreSQL (schema dbo)
 * when `postgres` is non-zero, else for SQLite. */
RESULTSLINK_API const char *ResultsLinkSchemaSql(int postgres);

#ifdef __cplusplus
}
#endif

#endif
