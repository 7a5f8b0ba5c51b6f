// Cells of other worksheets, named in an @@ address as <<file>>address.
//
// A worksheet open in another engine of the process answers with its current
// values and its own range names; any other worksheet is read from its file,
// which gives the values it was last saved with. The library keeps what it
// read of a file until the end of the recalculation (cleanup_file_list), so
// many references into one file read it once.
#include <cstdio>
#include <cstring>

#include "CQuire.h"
#include "display/address_text.h"
#include "sheetfile.h"
#include "wk1/opcodes.h"
#include "wk1/records.h"

namespace {

constexpr size_t kFileNameSize = 128;   // the name between "<<" and ">>"
constexpr size_t kFileTextSize = 512;   // a text found in a file that is not open
constexpr size_t kAddressSize = 256;    // an @@ text never holds more
constexpr int kCellHead = 16;           // attributes, format byte, column, row
constexpr size_t kResolvedSize = 1024;  // the name with the holder's folder

char gFileText[kFileTextSize];

// Address reading rewrites its text; the reference stays as it was.
void copyAddress(const char *address, char (&copy)[kAddressSize]) {
    std::strncpy(copy, address, sizeof copy - 1);
    copy[sizeof copy - 1] = '\0';
}

short readOpenCell(CQuire *other, const char *address, double *value, char **textOut) {
    char copy[kAddressSize];
    copyAddress(address, copy);
    RangeType range;
    if (!other->ssStrToRange(copy, &range, 1)) return TYPE_ERR;
    return other->ssGetCellValue(range.col1, range.row1, value, textOut);
}

// The address reads as in an open worksheet, but no range names are known.
short readSavedCell(const char *fileName, const char *address, double *value, char **textOut) {
    char copy[kAddressSize];
    copyAddress(address, copy);
    RangeType range;
    if (!readAddressWithoutNames(copy, &range)) return TYPE_ERR;
    Open_for_atat = 1;
    const short type = gReadForeignFileCell(fileName, range.col1, range.row1, value, gFileText);
    Open_for_atat = 0;
    *textOut = gFileText;
    return type;
}

// Takes what one record of the wanted cell says, as the file holds it.
void takeRecord(lfile *handle, short *type, double *value, char *text) {
    const short kind = wks_record_type(handle);
    const int length = wks_record_length(handle);
    const unsigned char *content = wks_record_data(handle) + kCellHead;
    const int size = length - kCellHead;
    if (kind == wk1::REC_INTEGER && size >= 2) {
        *value = int16_t(wk1::readU16(content));
        *type = TYPE_NUMBER;
    } else if (kind == wk1::REC_NUMBER && size >= 8) {
        *value = wk1::readDouble(content);
        *type = TYPE_NUMBER;
    } else if (kind == wk1::REC_FORMULA && size >= 8) {
        unsigned long long bits;
        std::memcpy(&bits, content, 8);
        if (bits != wk1::kTextResultBits) {
            *value = wk1::readDouble(content);
            *type = TYPE_NUMBER;
        }
    } else if ((kind == wk1::REC_LABEL || kind == wk1::REC_STRING) && size > 0) {
        const size_t n = strnlen(reinterpret_cast<const char *>(content), size_t(size));
        const size_t kept = n < kFileTextSize - 1 ? n : kFileTextSize - 1;
        std::memcpy(text, content, kept);
        text[kept] = '\0';
    }
}

bool isRecordOf(lfile *handle, short col, short row) {
    if (wks_record_length(handle) < kCellHead) return false;
    const unsigned char *data = wks_record_data(handle);
    return int16_t(wk1::readU16(data + 12)) == col && int16_t(wk1::readU16(data + 14)) == row;
}

// A relative file name is looked up beside the worksheet holding the
// formula first, then in the current folder, so that a sheet and the files
// it links to can be recalculated from any folder.
bool isRelative(const char *name) {
    if (name[0] == '/' || name[0] == '\\') return false;
    const bool drive = ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) &&
                       name[1] == ':';
    return !drive;
}

bool fileOpens(const char *path) {
    std::FILE *f = std::fopen(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

}  // namespace

void gLinkedFileName(const char *holder, const char *name, char *out, size_t size) {
    if (size == 0) return;
    std::snprintf(out, size, "%s", name);
    if (!holder || !isRelative(name)) return;
    const char *slash = std::strrchr(holder, '/');
    const char *back = std::strrchr(holder, '\\');
    if (back && (!slash || back > slash)) slash = back;
    if (!slash) return;
    const size_t folder = size_t(slash - holder) + 1;
    const size_t length = std::strlen(name);
    if (folder + length >= kResolvedSize || folder + length >= size) return;
    char beside[kResolvedSize];
    std::memcpy(beside, holder, folder);
    std::memcpy(beside + folder, name, length + 1);
    if (gGetOpenedCQuire(beside) || fileOpens(beside)) std::memcpy(out, beside, folder + length + 1);
}

int gAtAtForeignCell(char *text, short *type, double *value, char **textOut) {
    return gAtAtForeignCellFrom(nullptr, text, type, value, textOut);
}

int gAtAtForeignCellFrom(const char *holderFile, char *text, short *type, double *value,
                         char **textOut) {
    if (!text || std::strncmp(text, "<<", 2) != 0) return 0;
    static char empty[1] = {0};
    *value = 0;
    *textOut = empty;
    const char *name = text + 2;
    const size_t nameLength = std::strcspn(name, ">");
    // A longer name would be cut to another file's name: no such file.
    if (std::strncmp(name + nameLength, ">>", 2) != 0 || nameLength >= kFileNameSize) {
        *type = TYPE_ERR;
        return 1;
    }
    char given[kFileNameSize];
    std::memcpy(given, name, nameLength);
    given[nameLength] = '\0';
    char fileName[kResolvedSize];
    gLinkedFileName(holderFile, given, fileName, sizeof fileName);
    const char *address = name + nameLength + 2;

    short code;
    if (CQuire *other = gGetOpenedCQuire(fileName))
        code = readOpenCell(other, address, value, textOut);
    else
        code = readSavedCell(fileName, address, value, textOut);
    if (code == TYPE_ERR_RESULT) code = TYPE_ERR;
    if (code == TYPE_NA_RESULT) code = TYPE_NA;
    *type = code;
    return 1;
}

// `text` receives at most 511 characters and its NUL.
short gReadForeignFileCell(const char *fileName, short col, short row, double *value, char *text) {
    short type = TYPE_TEXT;
    *value = 0;
    text[0] = '\0';
    set_open_for_load(0);
    alignas(8) unsigned char storage[LFILE_STORAGE_SIZE];
    lfile *handle = wksopen(storage, fileName, "");
    // The library opens any file and finds out at once whether it has a
    // worksheet's header; one without it cannot be read, like a missing file.
    if (handle && wks_error(handle)) {
        wksclose(handle);
        handle = nullptr;
    }
    if (!handle) {
        set_open_for_load(1);
        return TYPE_ERR;
    }
    // Only the wanted cell's records, if the library can pick them out; the
    // test below keeps the result the same when it cannot.
    wks_select_cell(handle, col, row);
    while (wksnextr(handle) != -1)
        if (isRecordOf(handle, col, row)) takeRecord(handle, &type, value, text);
    wksclose(handle);
    set_open_for_load(1);
    return type;
}
