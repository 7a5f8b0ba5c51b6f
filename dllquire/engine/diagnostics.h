// Observers of the engine's diagnostics, for tests and for hosts that want
// to log what the engine otherwise keeps to itself. Both are process-wide
// and off (null) by default.
#ifndef QUIRE_DIAGNOSTICS_H
#define QUIRE_DIAGNOSTICS_H

#include "CQuire.h"

typedef void (*QuireTextObserver)(const char *text, void *user);

// Receives every message given to ssEPrintf, formatted.
QUIRE_API void quireSetErrorObserver(QuireTextObserver observer, void *user);

// Receives the routine name of every sslib_mem_err call.
QUIRE_API void quireSetMemErrObserver(QuireTextObserver observer, void *user);

// The number of sslib_mem_err calls so far, process-wide: a routine that
// goes on after a failed allocation deep inside it can tell that one
// happened.
long quireMemErrCount();

// The fixed out-of-memory message shown to the user.
extern const char kOutOfMemoryText[];

#endif
