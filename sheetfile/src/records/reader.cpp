// Reading a worksheet file: the whole file is in memory, and every record is
// checked against the bytes that are really there before it is copied into
// the handle.
#include <cstdio>
#include <cstring>

#include "records/handle_state.h"
#include "records/qsf_layout.h"
#include "wk1/opcodes.h"
#include "wk1/records.h"

namespace sheetfile::records {

namespace {

// Copied into each ReadState at open, so a change affects later opens and not handles already
// reading.
bool gMainLoad = true;

void damaged(HandleState &state, size_t at, const char *what) {
    char text[512];
    std::snprintf(text, sizeof text, "File '%s' is damaged at byte %zu: %s", state.name.c_str(), at,
                  what);
    state.error = text;
}

// Checks the header block; on damage the handle reads no record.
void checkHeader(HandleState &state) {
    const Bytes &b = *state.read->bytes;
    // The magic is tested before the full size, so a short file of another kind is reported as no
    // worksheet file rather than as cut off.
    if (b.size() < kMagicSize || std::memcmp(b.data(), kMagic, kMagicSize) != 0) {
        state.error = "File '" + state.name + "' is not a worksheet file: no header at byte 0";
        return;
    }
    if (b.size() < kRecordsOffset) return damaged(state, b.size(), "the header block is cut off");
    unsigned layout = wk1::readU16(&b[kLayoutVersionOffset]);
    unsigned length = wk1::readU16(&b[kHeaderLengthOffset]);
    if (layout != kLayoutVersion)
        return damaged(state, kLayoutVersionOffset, "unknown layout version");
    if (length != QSF_HEADER_SIZE)
        return damaged(state, kHeaderLengthOffset, "the header block has the wrong length");
    std::memcpy(state.read->header, &b[kHeaderOffset], QSF_HEADER_SIZE);
    state.read->next = kRecordsOffset;
}

}  // namespace

void setMainLoad(bool on) { gMainLoad = on; }

bool openForReading(HandleState &state, std::string &error) {
    auto bytes = fileBytes(state.name.c_str(), error);
    if (!bytes) return false;
    state.read = std::make_unique<ReadState>();
    state.read->bytes = std::move(bytes);
    state.read->mainLoad = gMainLoad;
    // A bad header still counts as a successful open: the reason stays in state.error, where
    // wks_error finds it, and readNextRecord then returns -1.
    checkHeader(state);
    return true;
}

// Delivers the record at next and moves past it. The result -1 stands for both the end record and
// damage; state.error tells them apart. A record at byte 100 with 6 data bytes has a 4-byte head,
// so the next one starts at 110.
short readNextRecord(HandleState &state, lfile *handle) {
    ReadState &r = *state.read;
    if (!state.error.empty() || r.atEnd) return -1;
    const Bytes &b = *r.bytes;
    size_t at = r.next;
    state.offset = long(at);
    if (at == b.size()) return damaged(state, at, "the file ends without its end record"), -1;
    // The position never exceeds b.size(), because next moves only past a record that was found to
    // fit, so these subtractions cannot wrap around.
    if (b.size() - at < kRecordHeadSize) return damaged(state, at, "a record head is cut off"), -1;
    unsigned type = wk1::readU16(&b[at]);
    unsigned length = wk1::readU16(&b[at + 2]);
    // Bounds the copy below, which writes into the handle's data area.
    if (length > LFILE_DATA_CAPACITY) {
        char what[128];
        std::snprintf(what, sizeof what,
                      "a record of %u bytes is longer than the %d a record may hold", length,
                      LFILE_DATA_CAPACITY);
        return damaged(state, at, what), -1;
    }
    if (b.size() - at - kRecordHeadSize < length)
        return damaged(state, at, "the record's length runs past the end of the file"), -1;
    if (type == wk1::REC_EOF) {
        r.atEnd = true;
        return -1;
    }
    wks_set_record(handle, short(type), short(length));
    std::memcpy(wks_record_data(handle), &b[at + kRecordHeadSize], length);
    r.next = at + kRecordHeadSize + length;
    return 0;
}

// A partly read or damaged file leaves the current header as it was. Records fetched through a
// selection do not count towards a full read, since readSelectedRecord never sets atEnd.
void finishReading(HandleState &state) {
    const ReadState &r = *state.read;
    if (r.atEnd && state.error.empty() && r.mainLoad)
        SetQsfHeader(reinterpret_cast<const char *>(r.header));
}

}  // namespace sheetfile::records
