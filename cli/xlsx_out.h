// Writing a sheet as an .xlsx workbook from the command line.
#ifndef QUIRE_CLI_XLSX_OUT_H
#define QUIRE_CLI_XLSX_OUT_H

#include <cstdio>
#include <string>

class CQuire;
class Reporter;

// Whether `path` names a workbook (.xlsx, any letter case).
bool isXlsxPath(const std::string &path);

// Writes the sheet to `path` and says on standard error how many formulas
// went out live and how many as their values; returns an exit code.
int writeXlsx(CQuire &engine, const std::string &path, Reporter &report, std::FILE *err);

#endif
