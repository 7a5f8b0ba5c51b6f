// Labels that are probably not what the author meant: a number the engine
// could not read as one, or a formula missing its leading "+".
#ifndef QUIRE_TEXTSHEET_LABEL_CHECKS_H
#define QUIRE_TEXTSHEET_LABEL_CHECKS_H

#include <string>

class CQuire;

namespace textsheet {

// Why the label typed as `text` into (col, row) looks like a mistake, or
// empty when it does not. A label with an alignment prefix is meant.
std::string labelDoubt(CQuire &engine, short col, short row, const std::string &text);

}  // namespace textsheet

#endif
