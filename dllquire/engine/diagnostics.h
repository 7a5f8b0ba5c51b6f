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

// How many times sslib_mem_err was called in this process, so that an
// operation can tell whether memory ran out inside a call it made.
long quireMemErrCount();

// The fixed out-of-memory message shown to the user.
extern const char kOutOfMemoryText[];

#endif
