/*
 * Splits a buffer into records and appends new ones in the same layout. next compares each length
 * with the bytes left, so no sum can overflow, and moves on only past a record that fits.
 */
#include "wk1/record_cursor.h"

#include "wk1/opcodes.h"

namespace sheetfile::wk1conv {

RecordCursor::Step RecordCursor::next(RecordView &out) {
    if (at_ == size_) return end;
    if (size_ - at_ < 4) return overrun;
    const uint16_t length = wk1::readU16(bytes_ + at_ + 2);
    if (size_ - at_ - 4 < length) return overrun;
    out.type = wk1::readU16(bytes_ + at_);
    out.length = length;
    out.data = bytes_ + at_ + 4;
    out.offset = at_;
    at_ += 4 + size_t(length);
    return record;
}

void appendRecord(std::vector<unsigned char> &out, uint16_t type, const unsigned char *data,
                  size_t length) {
    unsigned char head[4];
    wk1::writeU16(head, type);
    // The length field holds 16 bits, so callers must keep length at 65535 or less.
    wk1::writeU16(head + 2, uint16_t(length));
    out.insert(out.end(), head, head + 4);
    if (length) out.insert(out.end(), data, data + length);
}

}  // namespace sheetfile::wk1conv
