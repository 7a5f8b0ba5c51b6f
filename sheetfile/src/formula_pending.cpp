// The formula compiler, writer and range names are not built yet: nothing
// compiles, nothing is written back, no name is known.
#include "sheetfile.h"

extern "C" {

short wksfe(int32_t, short, short, const char *, char *, short) { return 1; }

short wksfr(int32_t, short, short, const char *, char *out, short size) {
    if (out && size > 0) out[0] = '\0';
    return 1;
}

const char *wkslr(int32_t, const char *) { return nullptr; }
int wkslr_define(int32_t, const char *, short, short, short, short) { return 1; }
int wkslr_delete(int32_t, const char *) { return 1; }
int wkslr_count(int32_t) { return 0; }
const char *wkslr_at(int32_t, int) { return nullptr; }
void wkslr_clear(int32_t) {}

}  // extern "C"
