// Test hooks of the worksheet-file library. Not part of its interface: only
// tests include this header.
#ifndef SHEETFILE_TESTING_H
#define SHEETFILE_TESTING_H

#include "sheetfile.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the n-th write step from now fail (n = 1 is the next), once; n <= 0
 * turns failures off. A write step is one wkswrec, one write of buffered
 * bytes to the file, the flush to disk, the close or the rename of a file
 * being written. */
SHEETFILE_API void sheetfile_fail_write_at(long n);

/* Write steps taken since the last sheetfile_fail_write_at. */
SHEETFILE_API long sheetfile_write_steps(void);

#ifdef __cplusplus
}
#endif

#endif
