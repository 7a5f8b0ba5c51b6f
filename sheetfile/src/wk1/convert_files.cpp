// The two conversions between native worksheet files and WK1 files. The
// native side goes record by record through the library's record calls; the
// WK1 side is read or written in one piece, and nothing is written unless
// the whole conversion succeeded.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "sheetfile.h"
#include "wk1/opcodes.h"
#include "wk1/wk1_export.h"
#include "wk1/wk1_import.h"
#include "wk1/whole_file.h"

using namespace sheetfile::wk1conv;

namespace {

// Feeds each native record to the exporter and fills out only when the input ended without an
// error. The handle stays open for the caller to close.
int exportRecords(lfile *handle, const char *qsfPath, std::vector<unsigned char> &out) {
    Wk1Export exporter;
    ConvertFault fault;
    while (wksnextr(handle) != -1) {
        const uint16_t type = uint16_t(wks_record_type(handle));
        // The cast keeps the length between 0 and 65535 before it widens; a negative 16-bit value
        // would otherwise become a huge size.
        const size_t length = uint16_t(wks_record_length(handle));
        if (!exporter.take(type, wks_record_data(handle), length, fault)) {
            wkswin_printf("Cannot convert '%s': record at byte %ld: %s.", qsfPath,
                          wks_offset(handle), fault.what.c_str());
            return WK1_CONVERT_DAMAGED;
        }
    }
    // The loop stops on -1 whatever the cause, so the error text tells a read failure from the
    // normal end.
    if (const char *error = wks_error(handle)) {
        wkswin_printf("Cannot convert '%s': %s", qsfPath, error);
        return WK1_CONVERT_DAMAGED;
    }
    exporter.finish(out);
    return 0;
}

// Writes records already laid out as type, length and data. The loop trusts those lengths, so
// native must hold whole records as appendRecord builds them, each small enough for the library's
// record buffer.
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
        std::memcpy(wks_record_data(handle), native.data() + at + 4, length);
        ok = wkswrec(handle) == 0;
        // The step is the 4-byte head plus the data, so a record with 8 data bytes moves the
        // position by 12.
        at += 4 + size_t(length);
    }
    // A handle with a failed write is abandoned, not closed. wksclose is reached only when every
    // record went out, and its own failure also counts as a failed write.
    if (!ok) wksabandon(handle);
    if (ok && wksclose(handle) == 0) return 0;
    wkswin_printf("Cannot write file '%s'.", qsfPath);
    return WK1_CONVERT_CANNOT_WRITE;
}

}  // namespace

extern "C" {

// Builds the whole output in memory and closes the native handle before touching the target, so a
// damaged record leaves an existing WK1 file as it was.
int qsf_to_wk1(const char *qsfPath, const char *wk1Path) {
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
        try {
            result = exportRecords(handle, qsfPath, out);
        } catch (const std::bad_alloc &) {
            // The handle must be closed on this path too; the rethrow then lets the outer handler
            // report the error.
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

// importWk1 must accept the input up to its end record before writeNative opens the target, so a
// fault in the last record still leaves the native path untouched.
int wk1_to_qsf(const char *wk1Path, const char *qsfPath) {
    if (!wk1Path || !qsfPath) return WK1_CONVERT_CANNOT_READ;
    try {
        std::shared_ptr<const std::vector<unsigned char>> bytes = readWholeFile(wk1Path);
        if (!bytes) {
            wkswin_printf("Cannot open file '%s' for reading.", wk1Path);
            return WK1_CONVERT_CANNOT_READ;
        }
        std::vector<unsigned char> native;
        // Each cell grows by the native head placed before its body, so half as much again is
        // reserved. This is only an estimate, and the vector can still grow.
        native.reserve(bytes->size() + bytes->size() / 2);
        ConvertFault fault;
        if (!importWk1(bytes->data(), bytes->size(), native, fault)) {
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
