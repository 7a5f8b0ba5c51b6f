// Writing a worksheet file: records collect in a buffer that goes to the
// temporary file in large pieces; the first failure sticks, so a file with a
// missing record is never put in place of the old one.
#include <cstring>
#include <new>

#include "records/handle_state.h"
#include "records/qsf_layout.h"
#include "wk1/opcodes.h"
#include "wk1/records.h"

namespace sheetfile::records {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

bool flush(HandleState &state) {
    WriteState &w = *state.write;
    if (w.buffer.empty()) return true;
    if (!w.file.write(w.buffer.data(), w.buffer.size(), state.error)) return false;
    w.written += long(w.buffer.size());
    w.buffer.clear();
    return true;
}

bool append(HandleState &state, const unsigned char *bytes, size_t count) {
    WriteState &w = *state.write;
    // Flushes first when the piece would not fit: 65000 buffered bytes plus 1000 exceed 65536, so
    // the 65000 go out and the 1000 start the next batch. A piece larger than kBufferBytes is
    // still taken, as the vector grows.
    if (w.buffer.size() + count > kBufferBytes && !flush(state)) return false;
    w.buffer.insert(w.buffer.end(), bytes, bytes + count);
    return true;
}

bool appendRecord(HandleState &state, unsigned type, const unsigned char *data, unsigned length) {
    unsigned char head[kRecordHeadSize];
    wk1::writeU16(head, uint16_t(type));
    wk1::writeU16(head + 2, uint16_t(length));
    // Taken before appending, this is where the type field will stand in the file: 65000 bytes
    // written and 300 buffered give 65300. A flush during the append moves bytes from one term to
    // the other, so the sum stays right.
    state.offset = state.write->written + long(state.write->buffer.size());
    return append(state, head, sizeof head) && append(state, data, length);
}

}  // namespace

bool openForWriting(HandleState &state, std::string &error) {
    auto w = std::make_unique<WriteState>();
    if (!w->file.create(state.name, error)) return false;
    w->buffer.reserve(kBufferBytes);
    state.write = std::move(w);

    unsigned char head[kHeaderOffset];
    std::memcpy(head, kMagic, kMagicSize);
    wk1::writeU16(head + kLayoutVersionOffset, kLayoutVersion);
    wk1::writeU16(head + kHeaderLengthOffset, QSF_HEADER_SIZE);
    unsigned char header[QSF_HEADER_SIZE] = {};
    // Without a current header the block stays zero but keeps its length, so the records start at
    // kRecordsOffset either way.
    if (const char *current = get_qsf_header()) std::memcpy(header, current, QSF_HEADER_SIZE);
    append(state, head, sizeof head);
    append(state, header, sizeof header);
    return true;
}

short writeRecord(HandleState &state, lfile *handle) {
    if (!state.error.empty()) return -1;
    if (writeStepFails()) {
        state.error = "Cannot write file '" + state.name + "': writing a record failed";
        return -1;
    }
    short length = wks_record_length(handle);
    if (length < 0 || length > LFILE_DATA_CAPACITY) {
        state.error = "Cannot write file '" + state.name + "': a record length is out of range";
        return -1;
    }
    try {
        if (!appendRecord(state, uint16_t(wks_record_type(handle)), wks_record_data(handle),
                          unsigned(length)))
            return -1;
    } catch (const std::bad_alloc &) {
        // The head may already be in the buffer without its data; the error set here keeps
        // finishWriting from completing such a file.
        state.error = "Cannot write file '" + state.name + "': out of memory";
        return -1;
    }
    return 0;
}

short finishWriting(HandleState &state) {
    WriteState &w = *state.write;
    // End record, flush and rename run in this order, each only if the one before succeeded. An
    // earlier error skips them all, and discard then leaves the old target in place.
    if (state.error.empty() && appendRecord(state, wk1::REC_EOF, nullptr, 0) && flush(state) &&
        w.file.finish(state.error))
        return 0;
    w.file.discard();
    return -1;
}

}  // namespace sheetfile::records
