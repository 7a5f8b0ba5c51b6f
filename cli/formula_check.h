// Why a formula text does not compile, as far as can be told: an unknown
// function or range name, a wrong number of arguments, or the position
// where the text stops making sense.
#ifndef QUIRE_CLI_FORMULA_CHECK_H
#define QUIRE_CLI_FORMULA_CHECK_H

#include <string>

class CQuire;

// True when `text` compiles as a formula of the cell (0-based col, row).
bool formulaCompiles(CQuire &engine, short col, short row, const std::string &text);

// The reason `text` does not compile, for a message; never empty.
std::string formulaProblem(CQuire &engine, short col, short row, const std::string &text);

#endif
