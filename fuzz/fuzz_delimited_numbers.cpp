// Numbers through delimited text: a sheet of numbers written by the export
// and read back by the import gives, in every cell, the same double bit for
// bit (zero comes back as zero: the export drops the sign of -0), and no
// other cell with content. A number that is no finite double becomes ERR or
// NA wherever it is stored, and comes back as ERR or NA, or as the label
// naming it.
//
// Input: eight bytes per cell (a double's bits), laid out eight to a row;
// the byte after the last whole double picks the separator.
#include <cmath>
#include <cstring>
#include <string>

#include "CQuire.h"
#include "fuzz_files.h"
#include "fuzz_support.h"
#include "sheet_state.h"

namespace {

const char *const kSeparators[] = {",", "\t", ";", " | "};
constexpr int kPerRow = 8;

std::string exported(CQuire &q, const std::string &path, const char *separator) {
    if (q.sslib_write_ascii(path.c_str(), separator) != 0) fuzz::fail("export failed");
    return fuzz::readFile(path);
}

// What a cell reads as: its type code and number (and text).
unsigned char readCell(CQuire &q, short col, short row, double *value, std::string *text = nullptr) {
    char *found;
    const unsigned char type = q.ssGetCellValue(col, row, value, &found);
    if (text) *text = found ? found : "";
    return type;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = (fuzz::silenceEngine(), true);
    (void)ready;
    const size_t count = size / 8 > 512 ? 512 : size / 8;
    const char *separator = kSeparators[size > count * 8 ? data[count * 8] % 4 : 0];
    CQuire q;
    if (!q.sslib_new()) return 0;
    for (size_t i = 0; i < count; ++i) {
        double v;
        std::memcpy(&v, data + 8 * i, 8);
        const short col = short(i % kPerRow), row = short(i / kPerRow);
        q.ssPutValue(col, row, v);
        double stored;
        const unsigned char type = readCell(q, col, row, &stored);
        const unsigned char expected = std::isfinite(v) ? TYPE_NUMBER : v < 0 ? TYPE_NA : TYPE_ERR;
        if (type != expected) fuzz::fail("a put number reads as another kind", std::to_string(v));
    }
    const std::string path = fuzz::scratch("delimited_numbers", "out.txt");
    const std::string text = exported(q, path, separator);

    CQuire back;
    if (!back.sslib_new() || back.sslib_read_ascii(path.c_str(), separator) != 0)
        fuzz::fail("the export did not import", text);
    for (size_t i = 0; i < count; ++i) {
        const short col = short(i % kPerRow), row = short(i / kPerRow);
        double written, read;
        const unsigned char before = readCell(q, col, row, &written);
        std::string label;
        const unsigned char after = readCell(back, col, row, &read, &label);
        if (before != TYPE_NUMBER) {
            // ERR and NA are written by name and read back as those labels.
            const char *name = before == TYPE_ERR ? "ERR" : "NA";
            if (after != before && !(after == TYPE_TEXT && label == name))
                fuzz::fail("ERR or NA came back as another kind", text);
            continue;
        }
        if (written == 0) {
            if (after != TYPE_NUMBER || read != 0) fuzz::fail("a zero came back changed", text);
            continue;
        }
        if (after != TYPE_NUMBER || std::memcmp(&read, &written, 8) != 0)
            fuzz::fail("a number came back as another", std::to_string(written) + "\n" + text);
    }
    // The import adds empty cells (the field after each line's last separator,
    // the line after the last newline), but nothing with content.
    for (const auto &[at, cell] : fuzz::sheetState(back).cells) {
        const bool original = at.first < kPerRow && size_t(at.second * kPerRow + at.first) < count;
        if (!original && (cell.flag & (CELL_NUMBER | CELL_TEXT | CELL_FORMULA)))
            fuzz::fail("the import made a cell the export did not write", text);
    }
    q.sslib_close();
    back.sslib_close();
    std::remove(path.c_str());
    return 0;
}
