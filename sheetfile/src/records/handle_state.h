// The library's side of a record handle. The caller's storage holds, in its
// first bytes, a pointer to this state; the record fields follow at the
// offsets of sheetfile.h.
#ifndef SHEETFILE_RECORDS_HANDLE_STATE_H
#define SHEETFILE_RECORDS_HANDLE_STATE_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "records/file_bytes.h"
#include "records/output_file.h"
#include "sheetfile.h"

namespace sheetfile::records {

static_assert(sizeof(void *) <= LFILE_TYPE_OFFSET, "the state pointer must fit before the type");

struct ReadState {
    std::shared_ptr<const Bytes> bytes;
    size_t next = 0;     // offset of the next record's type field
    bool atEnd = false;  // the end record was read
    unsigned char header[QSF_HEADER_SIZE] = {};
    bool mainLoad = true;  // the header becomes current at a clean close
    // Set by wks_select_cell: offsets of the records still to deliver are
    // (*selection)[selected...] (cell_selection.cpp).
    std::shared_ptr<const std::vector<uint32_t>> selection;
    size_t selected = 0;
};

struct WriteState {
    OutputFile file;
    Bytes buffer;      // bytes not yet written to the file
    long written = 0;  // bytes handed to the file so far
};

struct HandleState {
    static constexpr uint32_t kTag = 0x51534648;  // guards against a stray pointer
    uint32_t tag = kTag;
    std::string name;   // the file named to wksopen
    std::string error;  // why reading or writing stopped; empty while all is well
    long offset = 0;    // the current record's type field in the file
    std::unique_ptr<ReadState> read;
    std::unique_ptr<WriteState> write;
};

inline HandleState *stateOf(const lfile *handle) {
    if (!handle) return nullptr;
    HandleState *state;
    std::memcpy(&state, handle, sizeof state);
    return state && state->tag == HandleState::kTag ? state : nullptr;
}

inline void attachState(lfile *handle, HandleState *state) {
    std::memcpy(handle, &state, sizeof state);
}

// Whether reads from now on are main loads (set_open_for_load).
void setMainLoad(bool on);

// Reading: opens `name`, checks its header; false only when the file cannot
// be read at all (`error` says why).
bool openForReading(HandleState &state, std::string &error);
short readNextRecord(HandleState &state, lfile *handle);
void finishReading(HandleState &state);
short selectCell(HandleState &state, int col, int row);
short readSelectedRecord(HandleState &state, lfile *handle);

// Writing: creates the temporary file and writes the header block.
bool openForWriting(HandleState &state, std::string &error);
short writeRecord(HandleState &state, lfile *handle);
short finishWriting(HandleState &state);

}  // namespace sheetfile::records

#endif
