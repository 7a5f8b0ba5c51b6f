// The delimited import: a text file becomes a fresh sheet, one row per line
// and one cell per field.
#include <cstdio>
#include <cstring>

#include "CQuire.h"
#include "engine/alloc.h"
#include "labels.h"
#include "sheetfile.h"

namespace {

constexpr short kImportUnreadable = -2;   // the file could not be opened
constexpr short kImportOutOfMemory = -3;  // the sheet holds what was read before
constexpr short kImportRefused = -1;      // no separator (or, reading, no sheet)

constexpr size_t kLineSize = 2048;     // a line holds at most 2047 characters
constexpr size_t kCarriedVersion = 16;  // the version text carried over, cut to 15
constexpr int kColumns = 256;
constexpr int kRows = 8192;

enum class Line { Complete, Last, Overlong };

// Reads one line without its end into `text` (kLineSize bytes). The read
// that meets the end of the file still delivers what it read, possibly
// nothing. A CR before the LF is dropped, so files written with either line
// end read alike. Overlong: the first 2047 characters are in `text` and the
// line goes on.
Line readLine(FILE *file, char *text) {
    size_t len = 0;
    for (;;) {
        const int c = std::getc(file);
        if (c == EOF || c == '\n') {
            if (c == '\n' && len > 0 && text[len - 1] == '\r') --len;
            text[len] = '\0';
            return c == EOF ? Line::Last : Line::Complete;
        }
        if (len == kLineSize - 1) {
            text[len] = '\0';
            if (c == '\r' && std::getc(file) == '\n') return Line::Complete;
            return Line::Overlong;
        }
        text[len++] = char(c);
    }
}

// Opens `name` for the import; null when it cannot be read (missing, or a
// folder, which opens on some systems but gives nothing to read).
FILE *openReadable(const char *name) {
    FILE *file = name ? std::fopen(name, "r") : nullptr;
    if (!file) return nullptr;
    const int first = std::getc(file);
    if (first == EOF && std::ferror(file)) {
        std::fclose(file);
        return nullptr;
    }
    std::ungetc(first, file);
    return file;
}

}  // namespace

// Puts the fields of one line into `row`; false when memory ran out.
static bool putLine(CQuire &q, char *line, const char *separator, short row, bool *cut) {
    int col = 0;
    for (char *field = gStrStrTok_forSS(line, separator); field;
         field = gStrStrTok_forSS(nullptr, separator), ++col) {
        if (col >= kColumns) {
            *cut = true;
            continue;  // the tokenizer is still run out, so no split is left half done
        }
        if (!q.sslib_create_cell(short(col), row)) return false;
        // An empty field leaves the new cell without content. Putting the
        // empty text would delete the cell and create it again: the same
        // cell, through one more allocation whose failure the put keeps to
        // itself.
        if (field[0] == '\0') continue;
        GRIDCELL cell{};
        copyBounded(cell.text, field, sizeof cell.text);
        if (q.sslib_put_data_into_SS(short(col + 1), short(row + 1), &cell, 0) == -1)
            return false;
    }
    return true;
}

// Reads the open `file` into the sheet and closes it.
static short readInto(CQuire &q, FILE *file, const char *name, const char *separator) {
    char line[kLineSize];
    short result = 0;
    bool cutWide = false;
    for (int row = 0;; ++row) {
        const Line kind = readLine(file, line);
        if (row >= kRows) {
            if (kind == Line::Last && line[0] == '\0') break;  // the empty read at the end
            wkswin_printf("%s: line %d lies beyond the last row of the sheet; the rest of "
                          "the file was not read", name, row + 1);
            break;
        }
        if (!putLine(q, line, separator, short(row), &cutWide)) {
            result = kImportOutOfMemory;
            break;
        }
        if (kind == Line::Overlong)
            wkswin_printf("%s: line %d is longer than %d characters; it was cut there and "
                          "the rest of the file was not read", name, row + 1,
                          int(kLineSize - 1));
        if (kind != Line::Complete) break;
    }
    std::fclose(file);
    if (cutWide)
        wkswin_printf("%s: lines with more than %d fields were cut at column %d", name,
                      kColumns, kColumns);
    return result;
}

short CQuire::ssread_ascii(const char *name, const char *separator) {
    if (!sheet || !separator || !separator[0]) return kImportRefused;
    FILE *file = openReadable(name);
    if (!file) return kImportUnreadable;
    return readInto(*this, file, name, separator);
}

// The worksheet file name and the version text of the old sheet carry over.
// The file is opened before anything changes: one that cannot be read
// leaves the old sheet as it was.
short CQuire::sslib_read_ascii(const char *name, const char *separator) {
    if (!separator || !separator[0]) return kImportRefused;
    FILE *file = openReadable(name);
    if (!file) return kImportUnreadable;

    char *fileNameCopy = nullptr;
    if (sheet && sheet->fileName && !(fileNameCopy = quireStrdup(sheet->fileName))) {
        std::fclose(file);
        sslib_mem_err("sslib_read_ascii");
        return kImportOutOfMemory;
    }
    char headerVersion[QSF_HEADER_SIZE - QSF_HEADER_VERSION_OFFSET];
    sslib_get_global_QSF_version(headerVersion);
    char carried[kCarriedVersion];
    copyBounded(carried, headerVersion, sizeof carried);

    if (sheet) sslib_close();
    if (!sslib_new()) {
        std::fclose(file);
        quireFree(fileNameCopy);
        return kImportOutOfMemory;
    }
    static const char kEmptyHeader[QSF_HEADER_SIZE] = {};
    SetQsfHeader(kEmptyHeader);
    sslib_set_version(carried);

    const short result = readInto(*this, file, name, separator);
    quireFree(sheet->fileName);
    sheet->fileName = fileNameCopy;
    return result;
}
