// Reading only the records of one cell, for linked references: a reference
// needs the few records of its cell, not the whole file. The records are
// those a full read would deliver, framing checks included; for a file kept
// for linked cells their offsets come from an index built once.
#include <cstring>

#include "records/file_bytes.h"
#include "records/handle_state.h"
#include "records/qsf_layout.h"
#include "wk1/opcodes.h"
#include "wk1/records.h"

namespace sheetfile::records {
namespace {

bool isValueRecord(unsigned type) {
    return type == wk1::REC_INTEGER || type == wk1::REC_NUMBER || type == wk1::REC_LABEL ||
           type == wk1::REC_FORMULA || type == wk1::REC_STRING;
}

bool headerIsSound(const Bytes &b) {
    return b.size() >= kRecordsOffset && std::memcmp(b.data(), kMagic, kMagicSize) == 0 &&
           wk1::readU16(&b[kLayoutVersionOffset]) == kLayoutVersion &&
           wk1::readU16(&b[kHeaderLengthOffset]) == QSF_HEADER_SIZE;
}

}  // namespace

// Row first, so that the keys of a file written row by row come in order.
uint32_t cellKey(int col, int row) { return (uint32_t(uint16_t(row)) << 16) | uint16_t(col); }

void forEachCellRecord(const Bytes &b, const std::function<void(uint32_t, uint32_t)> &visit) {
    if (!headerIsSound(b)) return;
    size_t at = kRecordsOffset;
    while (b.size() - at >= kRecordHeadSize) {
        const unsigned type = wk1::readU16(&b[at]);
        const unsigned length = wk1::readU16(&b[at + 2]);
        if (length > LFILE_DATA_CAPACITY || b.size() - at - kRecordHeadSize < length) return;
        if (type == wk1::REC_EOF) return;
        const unsigned char *data = &b[at + kRecordHeadSize];
        if (isValueRecord(type) && length >= unsigned(wk1::cellhead::kSize))
            visit(cellKey(int16_t(wk1::readU16(data + wk1::cellhead::kColumn)),
                          int16_t(wk1::readU16(data + wk1::cellhead::kRow))),
                  uint32_t(at));
        at += kRecordHeadSize + length;
    }
}

short selectCell(HandleState &state, int col, int row) {
    ReadState &r = *state.read;
    r.selected = 0;
    if (!state.error.empty()) {
        r.selection = std::make_shared<const std::vector<uint32_t>>();
        return 0;
    }
    r.selection = keptCellRecords(r.bytes, col, row);
    if (r.selection) return 0;
    auto found = std::make_shared<std::vector<uint32_t>>();
    const uint32_t wanted = cellKey(col, row);
    forEachCellRecord(*r.bytes, [&](uint32_t key, uint32_t at) {
        if (key == wanted) found->push_back(at);
    });
    r.selection = std::move(found);
    return 0;
}

short readSelectedRecord(HandleState &state, lfile *handle) {
    ReadState &r = *state.read;
    if (r.selected >= r.selection->size()) return -1;
    const size_t at = (*r.selection)[r.selected++];
    const Bytes &b = *r.bytes;
    const unsigned length = wk1::readU16(&b[at + 2]);
    state.offset = long(at);
    wks_set_record(handle, short(wk1::readU16(&b[at])), short(length));
    std::memcpy(wks_record_data(handle), &b[at + kRecordHeadSize], length);
    return 0;
}

}  // namespace sheetfile::records
