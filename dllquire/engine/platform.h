// The few calls that differ between Windows and the other platforms.
#ifndef QUIRE_PLATFORM_H
#define QUIRE_PLATFORM_H

// The system's default beep.
void platformBeep();

// Case-insensitive comparison of two texts (ASCII letters), like strcasecmp.
int platformStrCaseCmp(const char *a, const char *b);

// True when a file of that name can be opened for reading.
bool platformFileExists(const char *path);

#endif
