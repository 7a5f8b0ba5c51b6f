// The C interface of record input and output.
#include <cstring>
#include <new>

#include "records/file_bytes.h"
#include "records/handle_state.h"
#include "sheetfile.h"

using namespace sheetfile::records;

namespace {

lfile *open(void *storage, const char *name, bool writing) {
    // Zeroed first, so that after a failed open stateOf finds a null pointer here and the other
    // calls reject the handle.
    std::memset(storage, 0, LFILE_STORAGE_SIZE);
    auto *handle = static_cast<lfile *>(storage);
    try {
        auto state = std::make_unique<HandleState>();
        state->name = name;
        std::string error;
        bool opened = writing ? openForWriting(*state, error) : openForReading(*state, error);
        if (!opened) return nullptr;
        // Ownership passes to the caller's storage here; the state then lives until wksclose or
        // wksabandon deletes it.
        attachState(handle, state.release());
        return handle;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

std::string gLastError;

void release(lfile *handle, HandleState *state) {
    delete state;
    // With the pointer cleared, a second wksclose finds no state and returns -1 instead of
    // deleting twice.
    std::memset(handle, 0, sizeof(HandleState *));
}

}  // namespace

extern "C" {

// Consulted by fileBytes when a file is opened for reading; changing it later does not affect a
// handle that already holds its bytes.
short Open_for_atat = 0;

lfile *wksopen(void *storage, const char *readName, const char *writeName) {
    if (!storage || !readName || !writeName) return nullptr;
    // Reading wins when both names are given; writing needs an empty readName, not a null one.
    if (*readName) return open(storage, readName, false);
    if (*writeName) return open(storage, writeName, true);
    return nullptr;
}

short wksnextr(lfile *handle) {
    HandleState *state = stateOf(handle);
    if (!state || !state->read) return -1;
    if (state->read->selection) return readSelectedRecord(*state, handle);
    return readNextRecord(*state, handle);
}

short wkswrec(lfile *handle) {
    HandleState *state = stateOf(handle);
    if (!state || !state->write) return -1;
    return writeRecord(*state, handle);
}

short wksclose(lfile *handle) {
    HandleState *state = stateOf(handle);
    if (!state) return -1;
    short result = 0;
    if (state->read) finishReading(*state);
    if (state->write) {
        result = finishWriting(*state);
        releaseFileBytes();  // a file kept for linked cells may be the one just written
    }
    if (result != 0) {
        try {
            // Copied out because release destroys the state, and its error text with it.
            gLastError =
                state->error.empty() ? "Cannot write file '" + state->name + "'" : state->error;
        } catch (const std::bad_alloc &) {
            gLastError.clear();
        }
    }
    release(handle, state);
    return result;
}

// Unlike wksclose this skips finishReading, so an abandoned read does not change the current
// header even after the end record.
void wksabandon(lfile *handle) {
    HandleState *state = stateOf(handle);
    if (!state) return;
    if (state->write) state->write->file.discard();
    release(handle, state);
}

const char *wks_error(const lfile *handle) {
    HandleState *state = stateOf(handle);
    if (!state) return "not an open worksheet file";
    // The text belongs to the state, so the pointer must not be used after the handle is closed or
    // abandoned.
    return state->error.empty() ? nullptr : state->error.c_str();
}

const char *wks_last_error(void) { return gLastError.empty() ? nullptr : gLastError.c_str(); }

long wks_offset(const lfile *handle) {
    HandleState *state = stateOf(handle);
    return state ? state->offset : 0;
}

short wks_select_cell(lfile *handle, short col, short row) {
    HandleState *state = stateOf(handle);
    if (!state || !state->read) return -1;
    try {
        return selectCell(*state, col, row);
    } catch (const std::bad_alloc &) {
        state->read->selection.reset();  // wksnextr goes on through every record
        return -1;
    }
}

void wksni(char *formulaBuffer, unsigned short length) {
    if (!formulaBuffer) return;
    // Low byte first: a length of 300 is 0x012C and is stored as 0x2C, 0x01.
    formulaBuffer[0] = char(length & 0xFF);
    formulaBuffer[1] = char(length >> 8);
}

// Nothing stays behind a failed open: the temporary file is already gone.
void wks_cleanup(void) {}

void set_open_for_load(int32_t flag) { setMainLoad(flag != 0); }

// Open handles keep their bytes through their own shared pointer; a later selectCell on one scans
// those bytes, as the index is gone.
void cleanup_file_list(void) { releaseFileBytes(); }

}  // extern "C"
