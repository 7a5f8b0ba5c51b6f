// gStrStrTok_forSS: splits a text at a separator of any length, keeping
// empty fields. The position is process-wide, so two splits must not
// interleave.
#include <cstring>

#include "CQuire.h"

namespace {

char *gRest = nullptr;  // the text after the last separator found, or none

}  // namespace

// An empty separator would be found at once and never advance: it finds
// nothing, so the rest of the text is the last field.
char *gStrStrTok_forSS(char *text, const char *separator) {
    if (text) gRest = text;
    if (!gRest) return nullptr;
    char *field = gRest;
    char *hit = separator && separator[0] ? std::strstr(gRest, separator) : nullptr;
    if (!hit) {
        gRest = nullptr;
        return field;
    }
    *hit = '\0';
    gRest = hit + std::strlen(separator);
    return field;
}
