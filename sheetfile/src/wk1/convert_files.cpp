// The two conversions between native worksheet files and WK1 files. The
// native side goes record by record through the library's record calls; the
// WK1 side is read or written in one piece, and nothing is written unless
// the whole conversion succeeded.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "formula/address_text.h"
#include "sheetfile.h"
#include "wk1/code_page.h"
#include "wk1/opcodes.h"
#include "wk1/wk1_export.h"
#include "wk1/wk1_import.h"
#include "wk1/whole_file.h"

using namespace sheetfile::wk1conv;

namespace {

// Null options, a null code_page and an empty one all select the default, so the messages below
// can print the result without a check.
const char *codePageName(const wk1_options *options) {
    return options && options->code_page && *options->code_page ? options->code_page
                                                                 : kDefaultCodePage;
}

bool openCodePage(CodePage &codePage, const wk1_options *options) {
    if (codePage.open(codePageName(options))) return true;
    wkswin_printf("Unknown code page '%s'.", codePageName(options));
    return false;
}

// Said once per file: the first cell is where to look.
void warnLossy(const Wk1Export &exporter, const char *wk1Path, const wk1_options *options) {
    // Must run after the last record was taken, when the exporter's count is final.
    if (exporter.lossyCells() == 0) return;
    char cell[16];
    const int letters = sheetfile::formula::writeColumnLetters(cell, exporter.firstLossyCol());
    // Rows count from 0 inside and from 1 in the message: row 4 prints as 5, straight after the
    // column letters.
    std::snprintf(cell + letters, sizeof cell - size_t(letters), "%d", exporter.firstLossyRow() + 1);
    // The named cell is not counted again: three lossy cells give " and 2 more", a single one adds
    // nothing.
    const int more = exporter.lossyCells() - 1;
    const std::string others = more ? " and " + std::to_string(more) + " more" : "";
    wkswin_printf("Writing '%s': code page %s lacks characters of cell %s%s; they are written "
                  "as '?'.",
                  wk1Path, codePageName(options), cell, others.c_str());
}

// Feeds each record of the open native file to a Wk1Export and puts the finished WK1 image in
// `out`. The handle stays open on every return, and on an exception too; closing it is the
// caller's job. `out` is filled only when the result is 0.
int exportRecords(lfile *handle, const char *qsfPath, const char *wk1Path,
                  const wk1_options *options, std::vector<unsigned char> &out) {
    CodePage codePage;
    if (!openCodePage(codePage, options)) return WK1_CONVERT_UNKNOWN_CODE_PAGE;
    Wk1Export exporter(codePage, options && options->absolute_references
                                     ? ReferenceForm::absolute
                                     : ReferenceForm::relative);
    ConvertFault fault;
    // The loop ends on -1 both at the end of the file and on a read error; wks_error below tells
    // the two apart.
    while (wksnextr(handle) != -1) {
        const uint16_t type = uint16_t(wks_record_type(handle));
        // Going through uint16_t keeps a length above 32767 from being widened as a negative
        // number.
        const size_t length = uint16_t(wks_record_length(handle));
        if (!exporter.take(type, wks_record_data(handle), length, fault)) {
            // The exporter sees records without their place in the file and sets the fault's
            // offset to 0, so the position comes from the handle.
            wkswin_printf("Cannot convert '%s': record at byte %ld: %s.", qsfPath,
                          wks_offset(handle), fault.what.c_str());
            return WK1_CONVERT_DAMAGED;
        }
    }
    if (const char *error = wks_error(handle)) {
        wkswin_printf("Cannot convert '%s': %s", qsfPath, error);
        return WK1_CONVERT_DAMAGED;
    }
    exporter.finish(out);
    warnLossy(exporter, wk1Path, options);
    return 0;
}

// Writes an image made by importWk1, which is a run of records with a 4-byte head each: type,
// length, data. The loop trusts those lengths without checking them against the vector's end, so
// the image must consist of whole records.
int writeNative(const std::vector<unsigned char> &native, const char *qsfPath) {
    alignas(8) unsigned char storage[LFILE_STORAGE_SIZE];
    lfile *handle = wksopen(storage, "", qsfPath);
    if (!handle) {
        wks_cleanup();
        wkswin_printf("Cannot open file '%s' for writing.", qsfPath);
        return WK1_CONVERT_CANNOT_WRITE;
    }
    bool ok = true;
    for (size_t at = 0; ok && at < native.size();) {
        const uint16_t length = wk1::readU16(native.data() + at + 2);
        wks_set_record(handle, short(wk1::readU16(native.data() + at)), short(length));
        // The record's type and length are set first, then its data goes straight into the
        // handle's own buffer, and wkswrec sends it out.
        std::memcpy(wks_record_data(handle), native.data() + at + 4, length);
        ok = wkswrec(handle) == 0;
        // A record with 8 data bytes at 0 puts the next one at 12.
        at += 4 + size_t(length);
    }
    // After a failed write the handle is abandoned rather than closed. A failing wksclose counts
    // as a failed write as well, so success is reported only once the close has gone through.
    if (!ok) wksabandon(handle);
    if (ok && wksclose(handle) == 0) return 0;
    wkswin_printf("Cannot write file '%s'.", qsfPath);
    return WK1_CONVERT_CANNOT_WRITE;
}

}  // namespace

extern "C" {

int qsf_to_wk1(const char *qsfPath, const char *wk1Path) {
    return qsf_to_wk1_with(qsfPath, wk1Path, nullptr);
}

int wk1_to_qsf(const char *wk1Path, const char *qsfPath) {
    return wk1_to_qsf_with(wk1Path, qsfPath, nullptr);
}

// Opens the code page just to see whether that works; the converters go away with the local
// object.
int wk1_code_page_known(const char *name) {
    CodePage codePage;
    return codePage.open(name) ? 1 : 0;
}

int qsf_to_wk1_with(const char *qsfPath, const char *wk1Path, const wk1_options *options) {
    // A null path returns before any message is printed, since the messages would print the path.
    if (!qsfPath || !wk1Path) return WK1_CONVERT_CANNOT_READ;
    try {
        alignas(8) unsigned char storage[LFILE_STORAGE_SIZE];
        lfile *handle = wksopen(storage, qsfPath, "");
        if (!handle) {
            wkswin_printf("Cannot open file '%s' for reading.", qsfPath);
            return WK1_CONVERT_CANNOT_READ;
        }
        std::vector<unsigned char> out;
        int result;
        // The handle lives in plain storage with no destructor, so an exception has to pass
        // through here to close it before the outer handler reports the lack of memory.
        try {
            result = exportRecords(handle, qsfPath, wk1Path, options, out);
        } catch (const std::bad_alloc &) {
            wksclose(handle);
            throw;
        }
        wksclose(handle);
        if (result != 0) return result;
        if (!replaceFile(wk1Path, out)) {
            wkswin_printf("Cannot write file '%s'.", wk1Path);
            return WK1_CONVERT_CANNOT_WRITE;
        }
        return 0;
    } catch (const std::bad_alloc &) {
        wkswin_printf("Out of memory converting '%s'.", qsfPath);
        return WK1_CONVERT_NO_MEMORY;
    }
}

int wk1_to_qsf_with(const char *wk1Path, const char *qsfPath, const wk1_options *options) {
    if (!wk1Path || !qsfPath) return WK1_CONVERT_CANNOT_READ;
    try {
        CodePage codePage;
        // The code page comes first, so an unknown name is reported without reading the file.
        if (!openCodePage(codePage, options)) return WK1_CONVERT_UNKNOWN_CODE_PAGE;
        std::shared_ptr<const std::vector<unsigned char>> bytes = readWholeFile(wk1Path);
        if (!bytes) {
            wkswin_printf("Cannot open file '%s' for reading.", wk1Path);
            return WK1_CONVERT_CANNOT_READ;
        }
        std::vector<unsigned char> native;
        // Room for growth, as cells gain a native head and texts may get longer in UTF-8: 1000
        // bytes reserve 1500. It is a guess, not a limit.
        native.reserve(bytes->size() + bytes->size() / 2);
        ConvertFault fault;
        if (!importWk1(bytes->data(), bytes->size(), codePage, native, fault)) {
            wkswin_printf("Cannot read WK1 file '%s': at byte %zu: %s.", wk1Path, fault.offset,
                          fault.what.c_str());
            return WK1_CONVERT_DAMAGED;
        }
        return writeNative(native, qsfPath);
    } catch (const std::bad_alloc &) {
        wkswin_printf("Out of memory converting '%s'.", wk1Path);
        return WK1_CONVERT_NO_MEMORY;
    }
}

}  // extern "C"
