// Records of a file held in memory: a 16-bit type, a 16-bit length, then that
// many data bytes, little-endian. The cursor never reads past the buffer; a
// record that would run past it is reported, not delivered.
#ifndef SHEETFILE_WK1_RECORD_CURSOR_H
#define SHEETFILE_WK1_RECORD_CURSOR_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sheetfile::wk1conv {

struct RecordView {
    uint16_t type = 0;
    uint16_t length = 0;
    const unsigned char *data = nullptr;
    size_t offset = 0;  // of the record's type field in the buffer
};

class RecordCursor {
public:
    enum Step { record, end, overrun };

    RecordCursor(const unsigned char *bytes, size_t size) : bytes_(bytes), size_(size) {}

    // record: `out` holds the next record; end: the buffer is used up exactly;
    // overrun: the next record's head or data runs past the buffer (its
    // offset is offset()).
    Step next(RecordView &out);
    size_t offset() const { return at_; }

private:
    const unsigned char *bytes_;
    size_t size_;
    size_t at_ = 0;
};

// Appends one record to `out`. May throw std::bad_alloc.
void appendRecord(std::vector<unsigned char> &out, uint16_t type, const unsigned char *data,
                  size_t length);

}  // namespace sheetfile::wk1conv

#endif
