// WK1 conversion is not built yet: both directions give their failure value.
#include "sheetfile.h"

extern "C" {

int qsf_to_wk1(const char *, const char *) { return -1; }
int wk1_to_qsf(const char *, const char *) { return -1; }

}  // extern "C"
