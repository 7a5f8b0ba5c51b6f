// The platform's half of the code-page conversion: code_page_posix.cpp
// (iconv) or code_page_win32.cpp (MultiByteToWideChar, WideCharToMultiByte).
#ifndef SHEETFILE_WK1_CODE_PAGE_PLATFORM_H
#define SHEETFILE_WK1_CODE_PAGE_PLATFORM_H

#include <memory>
#include <string>

#include "wk1/code_page.h"

namespace sheetfile::wk1conv {

enum class Direction { fromUtf8, toUtf8 };

// A converter between UTF-8 and the code page `name`, or null when the
// platform does not know it.
CodePage::ConverterPtr openConverter(const char *name, Direction direction);

// Converts `n` bytes of `text`; what cannot be converted (a character the
// target lacks, a byte the source does not define) becomes '?' and sets
// *lossy.
std::string convert(CodePage::Converter &converter, const char *text, size_t n, bool *lossy);

}  // namespace sheetfile::wk1conv

#endif
