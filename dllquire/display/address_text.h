// Reading an address where no worksheet's range names apply.
#ifndef DLLQUIRE_DISPLAY_ADDRESS_TEXT_H
#define DLLQUIRE_DISPLAY_ADDRESS_TEXT_H

#include "CQuire.h"

// Reads `text` as ssStrToRange does, with strip set, but knows no range
// names: a text that is no cell or range address gives null. Like
// ssStrToRange it may rewrite the text in place.
char *readAddressWithoutNames(char *text, RangeType *range);

#endif
