// Delimited text through the tokenizer and the import, and the imported
// sheet out through the export and in again. The fields of a line joined by
// the separator give the line back; the import never reports running out
// of memory and never fills a cell outside the grid.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CQuire.h"
#include "fuzz_input.h"
#include "fuzz_support.h"

namespace {

const char *const kSeparators[] = {",", ";;", "\t", "|", " ", "ab", "\r\n,"};

void checkSplit(const std::string &line, const char *separator) {
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    std::string joined;
    bool first = true;
    for (char *f = gStrStrTok_forSS(buffer.data(), separator); f;
         f = gStrStrTok_forSS(nullptr, separator)) {
        if (!first) joined += separator;
        joined += f;
        first = false;
    }
    if (joined != line) fuzz::fail("fields do not join to the line", line);
}

void writeFile(const std::string &name, const std::string &text) {
    FILE *f = std::fopen(name.c_str(), "wb");
    if (!f) fuzz::fail("cannot write the input file", name);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

void checkImport(CQuire &q, const std::string &name, const char *separator) {
    if (q.sslib_read_ascii(name.c_str(), separator) != 0)
        fuzz::fail("import failed", name);
    const RangeType &u = q.usedRange;
    if (u.col1 < 0 || u.row1 < 0 || u.col2 > 255 || u.row2 > 8191)
        fuzz::fail("used range outside the grid");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::silenceEngine();
    fuzz::TextAndSettings input(data, size);
    if (input.text.size() > 65536) return 0;
    const char *separator = kSeparators[input.next(sizeof kSeparators / sizeof *kSeparators)];

    size_t start = 0;
    while (start <= input.text.size()) {
        size_t end = input.text.find('\n', start);
        if (end == std::string::npos) end = input.text.size();
        checkSplit(input.text.substr(start, end - start), separator);
        start = end + 1;
    }

    static const std::string in = "fuzz_read_ascii." + std::to_string(getpid()) + ".txt";
    static const std::string out = "fuzz_read_ascii." + std::to_string(getpid()) + ".out";
    writeFile(in, input.text);
    CQuire q;
    checkImport(q, in, separator);
    if (q.sslib_write_ascii(out.c_str(), separator) != 0) fuzz::fail("export failed");
    checkImport(q, out, separator);
    q.sslib_close();
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
