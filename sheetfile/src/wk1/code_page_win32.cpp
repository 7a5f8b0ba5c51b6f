// Code pages through the Win32 code-page calls, by way of UTF-16.
#if defined(_WIN32)
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <windows.h>

#include "wk1/code_page_platform.h"

namespace sheetfile::wk1conv {
namespace {

// "CP437", "IBM437", "WINDOWS-1252" or plain "1252" to the code page number;
// "UTF-8" to CP_UTF8. 0 when the name says none.
UINT codePageNumber(const char *name) {
    // On a full match this moves name past the prefix, so the tests below work on what is left; on
    // a mismatch name stays where it was. Prefixes must be given in capitals, since only the name
    // goes through toupper. A name shorter than the prefix fails at its own NUL, so nothing is
    // read beyond it.
    auto startsWith = [&](const char *prefix) {
        const size_t n = std::strlen(prefix);
        for (size_t i = 0; i < n; ++i)
            if (std::toupper(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
        name += n;
        return true;
    };
    if (startsWith("UTF-8") && !*name) return CP_UTF8;
    // The short-circuit strips at most one prefix, and having none is fine: "CP437" leaves "437",
    // "1252" stays whole.
    startsWith("CP") || startsWith("IBM") || startsWith("WINDOWS-");
    if (!*name) return 0;
    char *end = nullptr;
    const unsigned long number = std::strtoul(name, &end, 10);
    // The digits must reach the end of the name and fit 16 bits: "437x" and "70000" both give 0.
    return *end || number == 0 || number > 65535 ? 0 : UINT(number);
}

std::wstring toWide(UINT codePage, const char *text, size_t n) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (n == 0) return std::wstring();
    // The first call has no buffer and only measures; the second fills a string of that size. A
    // failed measurement gives an empty string.
    const int size = MultiByteToWideChar(codePage, 0, text, int(n), nullptr, 0);
    std::wstring wide(size_t(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(codePage, 0, text, int(n), &wide[0], size);
    return wide;
}

}  // namespace

struct CodePage::Converter {
    UINT codePage;
    Direction direction;
};

void CodePage::Close::operator()(Converter *converter) const { delete converter; }

CodePage::ConverterPtr openConverter(const char *name, Direction direction) {
    const UINT number = codePageNumber(name);
    if (number == 0 || !IsValidCodePage(number)) return nullptr;
    return CodePage::ConverterPtr(new CodePage::Converter{number, direction});
}

std::string convert(CodePage::Converter &converter, const char *text, size_t n, bool *lossy) {
    const bool fromUtf8 = converter.direction == Direction::fromUtf8;
    const UINT source = fromUtf8 ? CP_UTF8 : converter.codePage;
    const UINT target = fromUtf8 ? converter.codePage : CP_UTF8;
    // Bytes that do not decode become U+FFFD, which no code page has: '?'.
    const std::wstring wide = toWide(source, text, n);
    if (wide.empty()) return std::string();
    // UTF-8 takes neither a default character nor its flag.
    const bool utf8 = target == CP_UTF8;
    BOOL usedDefault = FALSE;
    // Without this flag Windows may put a lookalike in place of a missing character and leave
    // usedDefault unset, so the loss would go unreported.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int size = WideCharToMultiByte(target, flags, wide.data(), int(wide.size()), nullptr, 0,
                                         utf8 ? nullptr : "?", utf8 ? nullptr : &usedDefault);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(target, flags, wide.data(), int(wide.size()), &out[0], size,
                            utf8 ? nullptr : "?", utf8 ? nullptr : &usedDefault);
    // The flag is only raised here, not cleared, so the caller has to start it at false.
    if (usedDefault || wide.find(L'\xFFFD') != std::wstring::npos) *lossy = true;
    return out;
}

}  // namespace sheetfile::wk1conv
#endif
