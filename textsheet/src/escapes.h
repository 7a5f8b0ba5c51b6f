// The escapes of an "@text" line: \\ \t \r \n and \xNN, so that any byte of
// a cell's text fits on one line.
#ifndef QUIRE_TEXTSHEET_ESCAPES_H
#define QUIRE_TEXTSHEET_ESCAPES_H

#include <string>

namespace textsheet {

// Whether a text must be written escaped to come back as itself from a
// plain "ADDRESS<TAB>TEXT" line.
bool needsEscapes(const std::string &text);
std::string escapeText(const std::string &text);
// False when an escape is malformed ("\q", "\x4").
bool unescapeText(const std::string &text, std::string *out);

}  // namespace textsheet

#endif
