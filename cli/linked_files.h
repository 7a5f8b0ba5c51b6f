// Linked references (@@("<<costs.qsf>>B7")) whose file cannot be read give
// ERR; the command line says which file and why.
#ifndef QUIRE_CLI_LINKED_FILES_H
#define QUIRE_CLI_LINKED_FILES_H

#include <string>

class CQuire;
class Reporter;

// Warns (with `strict`, errs) once per linked file of the sheet's formulas
// that is missing or no worksheet; false when `strict` and there was one.
bool warnUnreadableLinks(CQuire &engine, const std::string &name, Reporter &report, bool strict);

#endif
