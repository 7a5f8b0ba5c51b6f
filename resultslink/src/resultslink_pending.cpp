// The results database is not built yet: it is never ready, so the report
// export writes its text files and publishes nothing.
#include "resultslink.h"

extern "C" {

int OpenResultsDb(const char *const *, int, int) { return 0; }
void UpdateY(const char *, const char *, const char *, const char *) {}
void UpdateY_CapitalSummary(const char *const *) {}
void UpdateV(const char *, const char *, const char *, const char *) {}
void UpdateW(const char *, const char *, const char *, const char *) {}
void UpdateW_Results(const char *, const char *, const char *, const char *const *, int) {}
void UpdateX(const char *const *) {}
void CloseResultsDb(void) {}

}  // extern "C"
