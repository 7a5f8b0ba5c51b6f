// Texts in WK1 files are in a DOS code page; the native file keeps UTF-8.
// The conversion is the platform's own (iconv, or the Win32 code-page calls),
// one converter each way, opened once per file converted.
#ifndef SHEETFILE_WK1_CODE_PAGE_H
#define SHEETFILE_WK1_CODE_PAGE_H

#include <cstddef>
#include <memory>
#include <string>

namespace sheetfile::wk1conv {

// The code page of WK1 texts unless one is chosen.
constexpr const char *kDefaultCodePage = "CP437";

class CodePage {
public:
    CodePage();
    ~CodePage();
    CodePage(const CodePage &) = delete;
    CodePage &operator=(const CodePage &) = delete;

    // Opens both directions for `name` (null or "" for CP437). False when the
    // platform does not know the code page, or it does not keep printable
    // ASCII as it is (UTF-16, EBCDIC): a WK1 file's names, prefixes and
    // formula syntax are ASCII.
    bool open(const char *name);

    // True for a text every code page keeps as it is: printable ASCII.
    static bool keepsAsIs(const char *text, size_t n);

    // `text` (UTF-8, `n` bytes) in the code page. A character the code page
    // lacks, or a byte that is not UTF-8, becomes '?' and sets *lossy.
    std::string fromUtf8(const char *text, size_t n, bool *lossy);

    // `text` (`n` bytes in the code page) as UTF-8; a byte the code page does
    // not define becomes '?'.
    std::string toUtf8(const char *text, size_t n);

    // Converters of the platform, one per direction; each platform's source
    // defines them and how they are closed.
    struct Converter;
    struct Close {
        void operator()(Converter *converter) const;
    };
    using ConverterPtr = std::unique_ptr<Converter, Close>;

private:
    ConverterPtr fromUtf8_, toUtf8_;
};

// Length of the well-formed UTF-8 sequence at text[0] (1 to 4 bytes, at most
// `n`), or 0 when none starts there.
size_t utf8SequenceLength(const unsigned char *text, size_t n);

}  // namespace sheetfile::wk1conv

#endif
