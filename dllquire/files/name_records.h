// Range names in worksheet files: one record per name of the sheet's
// context, in the WK1 layout (16-byte name field, four 16-bit corners).
#ifndef QUIRE_NAME_RECORDS_H
#define QUIRE_NAME_RECORDS_H

#include "CQuire.h"

namespace quire_files {

// Defines the name a type-11 record holds in the engine's context. A name
// the context cannot take (unprintable, too long, a corner outside the
// sheet) is passed over with a message naming the file and the byte.
void defineNameFromRecord(CQuire &q, lfile *h, const char *fileName);

// Writes one record for every name of the engine's context, in the order
// of definition; false when a write failed.
bool writeNameRecords(CQuire &q, lfile *h);

}  // namespace quire_files

#endif
