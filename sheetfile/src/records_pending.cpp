// Record input and output and the WK1 conversion are not built yet: each
// call gives its failure value, so the engine's file operations fail
// cleanly.
#include <cstring>

#include "sheetfile.h"

extern "C" {

short Open_for_atat = 0;

lfile *wksopen(void *, const char *, const char *) { return nullptr; }
short wksnextr(lfile *) { return -1; }
short wkswrec(lfile *) { return -1; }
short wksclose(lfile *) { return 0; }

void wksni(char *formulaBuffer, unsigned short length) {
    if (!formulaBuffer) return;
    formulaBuffer[0] = char(length & 0xFF);
    formulaBuffer[1] = char(length >> 8);
}

void wks_cleanup(void) {}
void set_open_for_load(int32_t) {}
void cleanup_file_list(void) {}

}  // extern "C"
