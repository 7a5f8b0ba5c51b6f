// Whether a file is text at all, and whether a text is a sheet of cell lines.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "textsheet.h"

namespace textsheet {
namespace {

std::string fileHead(const std::string &path, bool *opened) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    *opened = f != nullptr;
    if (!f) return "";
    std::string head(65536, '\0');
    // Cut to the bytes really read, so that a short file does not end in the zero bytes of the
    // buffer, which looksLikeText would refuse.
    head.resize(std::fread(&head[0], 1, head.size(), f));
    std::fclose(f);
    return head;
}

// "B12<TAB>..." or "B12 ...": one or two letters, then digits.
bool cellLineStart(const std::string &line) {
    size_t i = 0;
    while (i < line.size() && i < 2 && std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
    // For AB12 i is 2 and digits ends at 4. ABC1 fails because the third character is no digit.
    if (i == 0) return false;
    size_t digits = i;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    return digits > i && (digits == line.size() || line[digits] == '\t');
}

}  // namespace

bool looksLikeText(const std::string &data) {
    const size_t n = std::min<size_t>(data.size(), 65536);
    size_t control = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        // One zero byte is enough to refuse the file, while other control characters are only
        // counted.
        if (b == 0) return false;
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b == 0x7F) ++control;
    }
    // At most one byte in twenty may be a control character: 50 in 1000 pass, 51 do not. Empty
    // data passes, as 0 <= 0.
    return control * 20 <= n;
}

bool textFileAt(const std::string &path) {
    bool opened;
    const std::string head = fileHead(path, &opened);
    return opened && looksLikeText(head);
}

bool looksLikeCellLines(const std::string &path) {
    bool opened;
    const std::string head = fileHead(path, &opened);
    // Blank lines are left out of all three counts. Of 10 lines, 6 must start like a cell and one
    // must hold a formula; 5 are too few.
    long lines = 0, cells = 0, formulas = 0;
    size_t pos = 0;
    while (pos < head.size() && lines < 200) {
        size_t eol = head.find_first_of("\r\n", pos);
        if (eol == std::string::npos) eol = head.size();
        const std::string line = head.substr(pos, eol - pos);
        // CR LF leaves an empty line between the two characters, which the blank test then drops.
        pos = eol + 1;
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        ++lines;
        if (!cellLineStart(line)) continue;
        ++cells;
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && tab + 1 < line.size() &&
            std::string("+@(").find(line[tab + 1]) != std::string::npos)
            ++formulas;
    }
    // A table whose first column holds "Q1", "Q2" is data; formulas are not.
    return lines > 0 && cells * 2 > lines && formulas > 0;
}

}  // namespace textsheet
