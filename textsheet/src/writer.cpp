// Writing a sheet as a text sheet: widths, names, cells, formats, in the
// order a reader meets them.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CQuire.h"
#include "escapes.h"
#include "sheetfile.h"
#include "textsheet.h"

namespace textsheet {
namespace {

// What would be typed into the cell to make it again.
std::string typedText(CQuire &engine, short col, short row, const MemCell &cell) {
    const short gc = short(col + 1), gr = short(row + 1);
    // Tested before the flags, so that a formula is written as its text and not as its result. The
    // sslib calls count columns and rows from one.
    if (engine.sslib_is_formula(gc, gr)) {
        char text[2048] = {};
        engine.sslib_get_formula_from_SS(gc, gr, text, short(sizeof text));
        return text;
    }
    if (cell.Flag & CELL_ERR) return "@ERR";
    if (cell.Flag & CELL_NA) return "@NA";
    if (cell.Flag & CELL_NUMBER) return shortestNumber(cell.value);
    if ((cell.Flag & CELL_TEXT) && cell.text) return cell.text;
    return "";
}

short coordAt(const char *record, int offset) {
    const auto *b = reinterpret_cast<const unsigned char *>(record + offset);
    // The low byte comes first: the bytes 0x05 0x20 give 0x2005. Unsigned bytes matter here, since
    // a negative char would spread its sign into the high byte.
    return short(uint16_t(b[0] | (b[1] << 8)));
}

std::string rangeText(short c1, short r1, short c2, short r2) {
    const std::string first = cellName(c1, r1);
    return c1 == c2 && r1 == r2 ? first : first + ".." + cellName(c2, r2);
}

void writeWidths(CQuire &engine, std::string &out) {
    // Neighbouring columns of equal width share one line: A, B and C at 12 become "@width A..C
    // 12". Width 0 stands for no width of its own and writes nothing.
    for (int c = 0; c < 256;) {
        const int width = columnWidth(engine, c);
        int last = c;
        while (width && last + 1 < 256 && columnWidth(engine, last + 1) == width) ++last;
        if (width) {
            const std::string cols = columnName(c) + (last > c ? ".." + columnName(last) : "");
            out += "@width " + cols + " " + std::to_string(width) + "\n";
        }
        c = last + 1;
    }
}

void writeNames(CQuire &engine, std::string &out) {
    const int n = wkslr_count(engine.fileContext);
    for (int i = 0; i < n; ++i) {
        const char *record = wkslr_at(engine.fileContext, i);
        if (!record) continue;
        const int o = WKS_NAME_COORDS_OFFSET;
        // strnlen stops at the coordinates, since a name that fills its field has no end mark. The
        // masks keep columns within 0 to 255 and rows within 0 to 8191, so 0x2005 becomes row 5.
        out += "@name " + std::string(record, strnlen(record, o)) + " " +
               rangeText(coordAt(record, o) & 0xFF, coordAt(record, o + 2) & 0x1FFF,
                         coordAt(record, o + 4) & 0xFF, coordAt(record, o + 6) & 0x1FFF) +
               "\n";
    }
}

void writeCells(CQuire &engine, const RangeType &u, std::string &out) {
    for (int r = u.row1; r <= u.row2; ++r)
        for (int c = u.col1; c <= u.col2; ++c) {
            MemCell *cell = engine.ssGetCellAddr(c, r);
            // The last corner of the used range is kept even when no cell is
            // there, so that the sheet read back spans as far.
            const bool corner = c == u.col2 && r == u.row2;
            if (!cell && !corner) continue;
            // A cell without text gives a line with the address alone, which putEntry reads back
            // as a blank cell.
            out += cellLine(c, r, cell ? typedText(engine, c, r, *cell) : "") + "\n";
        }
}

// A format that is not the default, in runs along each row.
void writeFormats(CQuire &engine, const RangeType &u, std::string &out) {
    auto formatAt = [&](short c, short r) -> int {
        MemCell *cell = engine.ssGetCellAddr(c, r);
        // The protection bit is masked out, so cells that differ only in it fall into one run.
        // 0x7F is the default and counts as no format, like a missing cell.
        if (!cell || (cell->format & 0x7F) == 0x7F) return -1;
        return cell->format & 0x7F;
    };
    for (int r = u.row1; r <= u.row2; ++r)
        for (int c = u.col1; c <= u.col2;) {
            const int f = formatAt(c, r);
            short last = c;
            while (f >= 0 && last < u.col2 && formatAt(short(last + 1), r) == f) ++last;
            if (f >= 0)
                out += "@format " + rangeText(c, r, last, r) + " " +
                       formatName(static_cast<unsigned char>(f)) + "\n";
            c = short(last + 1);
        }
}

}  // namespace

std::string shortestNumber(double v) {
    if (v == 0) return "0";
    char buf[40];
    // 15 digits keep 0.1 short, while 0.1+0.2 needs all 17 to read back as the same value. 17
    // digits are enough for any finite double, so the last pass leaves a usable text.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

bool isTextSheetPath(const std::string &path) {
    const size_t n = std::strlen(kExtension);
    // A path that is nothing but the extension is refused.
    if (path.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != kExtension[i])
            return false;
    return true;
}

std::string cellLine(int col, int row, const std::string &text) {
    const std::string address = cellName(col, row);
    if (text.empty()) return address;
    // The tab matters on both kinds of line: splitFirst takes what follows it unchanged, so
    // leading blanks of the text survive.
    if (needsEscapes(text)) return "@text " + address + "\t" + escapeText(text);
    return address + "\t" + text;
}

std::string writeText(CQuire &engine) {
    std::string out = "# text sheet\n";
    if (!engine.sheet) return out;
    writeWidths(engine, out);
    writeNames(engine, out);
    const RangeType u = engine.usedRange;
    // A used range whose first corner lies past its last has no cells, and only widths and names
    // are written.
    if (u.col1 <= u.col2 && u.row1 <= u.row2) {
        writeCells(engine, u, out);
        writeFormats(engine, u, out);
    }
    return out;
}

bool writeFile(CQuire &engine, const std::string &path, std::string *error) {
    const std::string text = writeText(engine);
    // The text goes to a second file beside the target, and the target is touched only once that
    // file is complete. A failed write thus leaves the old sheet in place.
    const std::string temp = path + ".part";
    std::FILE *f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int saved = errno;
    // fclose writes out what is still buffered, so a full disk may show only here; the replacement
    // must wait for its result.
    if (f && std::fclose(f) != 0) ok = false;
#ifdef _WIN32
    if (ok) std::remove(path.c_str());  // rename does not replace a file here
#endif
    if (ok && wks_replace_file(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        if (error) *error = std::strerror(errno ? errno : saved);
        std::remove(temp.c_str());
    }
    return ok;
}

// Must stay in lower case, because isTextSheetPath lowers only the letters of the path before
// comparing.
const char kExtension[] = ".qst";

}  // namespace textsheet
