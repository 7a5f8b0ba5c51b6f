/*
 * Turns a WK1 image into a run of native records, stopping at the first damaged record. After the
 * BOF check a cursor delivers records one by one to an Importer, which checks them, converts texts
 * to UTF-8 and appends the native form. A formula is not appended at once but held back, because a
 * text result right after it changes the value stored in it. Whatever other record comes next
 * releases it first, so the output keeps the order of the input. On failure the output holds the
 * records converted so far and must be discarded.
 */
#include "wk1/wk1_import.h"

#include <cstdio>
#include <cstring>

#include "sheetfile.h"
#include "wk1/cell_body.h"
#include "wk1/opcodes.h"
#include "wk1/record_cursor.h"
#include "wk1/program_walk.h"
#include "wk1/records.h"
#include "wk1/special_values.h"

namespace sheetfile::wk1conv {
namespace {

bool isOneByteSetting(uint16_t type) {
    return type == wk1::REC_CALCMODE || type == wk1::REC_CALCORDER ||
           type == wk1::REC_PROTECT || type == wk1::REC_CALCCOUNT;
}

// Callers read the words as signed, so 0xFFFF arrives as -1 and is refused here.
bool validCorner(int col, int row) {
    return col >= 0 && col < wk1::kColumns && row >= 0 && row < wk1::kRows;
}

// A name record: the name NUL-terminated inside its field, corners in the sheet.
const char *checkName(const RecordView &r) {
    // The length comes first, since the searches and reads below rely on the whole fixed-size
    // record being there.
    if (r.length < wk1::kNameRecordSize) return "name record shorter than 24 bytes";
    // The search stays inside the name field, so a NUL among the corner words does not count.
    const unsigned char *nul = static_cast<const unsigned char *>(
        std::memchr(r.data, 0, wk1::kNameFieldSize));
    if (!nul || nul == r.data) return "range name empty or without its NUL";
    for (const unsigned char *c = r.data; c < nul; ++c)
        if (*c < 0x20 || *c > 0x7E) return "range name with a character that is not printable";
    const unsigned char *c = r.data + wk1::kNameFieldSize;
    // Two corners of 4 bytes follow the name field, each a column word and a row word.
    for (int i = 0; i < 2; ++i)
        if (!validCorner(int16_t(wk1::readU16(c + 4 * i)), int16_t(wk1::readU16(c + 4 * i + 2))))
            return "range name outside the sheet";
    return nullptr;
}

// Holds at most one pending formula, in formula_, with hasFormula_ telling whether it is there.
// scratch_, body_ and program_ are working buffers reused from record to record; nothing in them
// outlasts the record being taken. fault_.set returns false, so a check can record its fault and
// fail in one statement.
class Importer {
public:
    Importer(std::vector<unsigned char> &native, CodePage &codePage, ConvertFault &fault)
        : native_(native), codePage_(codePage), fault_(fault) {}

    // False when the record is damaged; sets *done at EOF.
    bool take(const RecordView &r, bool *done) {
        // Must come before the flush: the pending formula is still needed to receive the text
        // marker.
        if (r.type == wk1::REC_STRING) return takeString(r);
        // Doing this before the EOF test keeps a formula that is the last cell of the file from
        // being lost.
        flushFormula();
        if (r.type == wk1::REC_EOF) {
            *done = true;
            return true;
        }
        if (isCellRecord(r.type)) return takeCell(r);
        if (isOneByteSetting(r.type)) return takeSetting(r, 1);
        if (r.type == wk1::REC_RANGE) return takeSetting(r, 8);
        if (r.type == wk1::REC_NAME) return takeName(r);
        if (r.type == wk1::REC_PASSWORD)
            return fault_.set(r.offset, "password-protected worksheet");
        return true;  // settings of other programs: window, widths, print, graphs...
    }

private:
    bool takeSetting(const RecordView &r, uint16_t size) {
        // A longer record is accepted and cut to its first `size` bytes.
        if (r.length < size) return fault_.set(r.offset, "settings record shorter than its value");
        appendRecord(native_, r.type, r.data, size);
        return true;
    }

    bool takeName(const RecordView &r) {
        if (const char *bad = checkName(r)) return fault_.set(r.offset, bad);
        appendRecord(native_, r.type, r.data, wk1::kNameRecordSize);
        return true;
    }

    // Builds the native record of a cell body in `out`, its texts in UTF-8.
    bool nativeCell(const RecordView &r, CellBody &cell, std::vector<unsigned char> &out) {
        if (const char *bad = checkCellBody(r.type, r.data, r.length, cell))
            return fault_.set(r.offset, bad);
        const unsigned char *body = r.data;
        size_t used = cell.used;
        if (!utf8Body(r, cell)) return false;
        // An empty body_ means the text needed no change, so the bytes of the file are used
        // directly.
        if (!body_.empty()) body = body_.data(), used = body_.size();
        const size_t size = size_t(wk1::cellhead::kFormat) + used;
        // Checked after the conversion, since UTF-8 may make a body longer than the one that
        // passed checkCellBody.
        if (size > size_t(LFILE_DATA_CAPACITY))
            return fault_.set(r.offset, "cell record too long for a worksheet record");
        out.assign(size, 0);
        out[wk1::cellhead::kDecimals] = wk1::kDefaultDecimals;
        std::memcpy(out.data() + wk1::cellhead::kFormat, body, used);
        return true;
    }

    // The checked body with its texts in UTF-8 in body_, or body_ empty when
    // it holds none that change.
    bool utf8Body(const RecordView &r, const CellBody &cell) {
        // Cleared on each call, otherwise the converted text of an earlier cell would be taken for
        // this one's.
        body_.clear();
        const bool isText = r.type == wk1::REC_LABEL || r.type == wk1::REC_STRING;
        if (isText && !CodePage::keepsAsIs(bodyTextStart(r.data), cell.used - kBodyContent - 1)) {
            const std::string text = bodyText(r.data, cell.used);
            // The result may be longer than the original, so a new body is built instead of
            // changing the file's bytes.
            body_ = bodyWithText(r.data, codePage_.toUtf8(text.data(), text.size()));
        } else if (r.type == wk1::REC_FORMULA) {
            const int code = wk1::readU16(r.data + kFormulaCodeLength);
            auto toUtf8 = [&](const std::string &text) {
                return codePage_.toUtf8(text.data(), text.size());
            };
            if (convertTexts(r.data + kFormulaCode, code, toUtf8, program_)) {
                // A formula that fits its limit in the code page can exceed it once its constants
                // are in UTF-8.
                if (program_.size() > size_t(wk1::kMaxFormulaCode))
                    return fault_.set(r.offset, "formula code longer than 1022 bytes in UTF-8");
                body_ = bodyWithProgram(r.data, program_);
            }
        }
        return true;
    }

    // The formula @ERR or @NA holding our value for it stands for a number
    // cell holding that value (see special_values.h).
    bool takeSpecialValue(const RecordView &r) {
        const int code = wk1::readU16(r.data + kFormulaCodeLength);
        const uint64_t bits = valueBits(r.data);
        if (!standsForItsValue(r.data + kFormulaCode, code, bits)) return false;
        // Head, cell address and value lie alike in both records, so cutting the formula record to
        // the number length leaves a complete number record.
        scratch_.resize(size_t(wk1::kNumberLength));
        appendRecord(native_, wk1::REC_NUMBER, scratch_.data(), scratch_.size());
        return true;
    }

    bool takeCell(const RecordView &r) {
        CellBody cell;
        if (!nativeCell(r, cell, scratch_)) return false;
        if (r.type == wk1::REC_FORMULA) {
            if (takeSpecialValue(r)) return true;
            // Swapping hands the record over without a copy, and scratch_ gets the old buffer to
            // reuse. No pending formula is overwritten, because take() flushed it before coming
            // here.
            formula_.swap(scratch_);
            formulaCell_ = cell;
            hasFormula_ = true;
            return true;
        }
        appendRecord(native_, r.type, scratch_.data(), scratch_.size());
        return true;
    }

    // A text result belongs to the formula just before it; other programs
    // store various values with it, the engine knows the text by its marker.
    bool takeString(const RecordView &r) {
        CellBody cell;
        // The record is checked in full even if it turns out to belong to no formula, so a damaged
        // stray result still fails the import.
        if (!nativeCell(r, cell, scratch_)) return false;
        // The engine keeps a text result as a left-aligned label.
        scratch_.insert(scratch_.begin() + wk1::cellhead::kFormat + kBodyContent, '\'');
        // The prefix adds one byte after nativeCell tested the size, so a record that just fitted
        // is caught here.
        if (scratch_.size() > size_t(LFILE_DATA_CAPACITY))
            return fault_.set(r.offset, "cell record too long for a worksheet record");
        // A result for another cell leaves the pending formula in place, and a later record will
        // flush it.
        if (!hasFormula_ || cell.col != formulaCell_.col || cell.row != formulaCell_.row)
            return true;  // a stray text result stands for nothing
        unsigned long long marker = wk1::kTextResultBits;
        // Replaces whatever value the file stored with the formula. memcpy is used because the
        // field need not be aligned for an 8-byte integer.
        std::memcpy(formula_.data() + wk1::cellhead::kFormat + kFormulaValue, &marker, 8);
        // The formula goes out before its text, which keeps the result directly behind it in the
        // native file.
        flushFormula();
        appendRecord(native_, r.type, scratch_.data(), scratch_.size());
        return true;
    }

    // Does nothing without a pending formula, so it can be called before every record. Clearing
    // the flag keeps the formula from being written twice.
    void flushFormula() {
        if (!hasFormula_) return;
        appendRecord(native_, wk1::REC_FORMULA, formula_.data(), formula_.size());
        hasFormula_ = false;
    }

    std::vector<unsigned char> &native_;
    CodePage &codePage_;
    ConvertFault &fault_;
    std::vector<unsigned char> scratch_, formula_, body_, program_;
    CellBody formulaCell_;
    bool hasFormula_ = false;
};

// Consumes the first record, so the loop in importWk1 starts with the second. The length is tested
// before the revision is read from the data.
bool checkBof(RecordCursor &cursor, ConvertFault &fault) {
    RecordView r;
    if (cursor.next(r) != RecordCursor::record || r.type != wk1::REC_BOF || r.length < 2)
        return fault.set(0, "no BOF record at the start: not a WK1 file");
    const unsigned revision = wk1::readU16(r.data);
    // Both ends of the range are accepted; a revision outside it is named in the fault in
    // hexadecimal.
    if (revision < wk1::kFirstWk1Revision || revision > wk1::kWk1Revision) {
        char text[64];
        std::snprintf(text, sizeof text, "BOF revision 0x%04X is not WK1", revision);
        return fault.set(0, text);
    }
    return true;
}

}  // namespace

// `native` is appended to, not cleared, so the caller passes it empty. It returns true only on
// reaching the EOF record; bytes after that record are not looked at.
bool importWk1(const unsigned char *bytes, size_t size, CodePage &codePage,
               std::vector<unsigned char> &native, ConvertFault &fault) {
    RecordCursor cursor(bytes, size);
    if (!checkBof(cursor, fault)) return false;
    Importer importer(native, codePage, fault);
    for (;;) {
        RecordView r;
        switch (cursor.next(r)) {
            case RecordCursor::end:
                // Running out of bytes exactly between two records is still a fault, since a file
                // cut off there would otherwise pass as complete.
                return fault.set(cursor.offset(), "file ends without its EOF record");
            case RecordCursor::overrun:
                return fault.set(cursor.offset(), "record runs past the end of the file");
            case RecordCursor::record: break;
        }
        bool done = false;
        if (!importer.take(r, &done)) return false;
        if (done) return true;
    }
}

}  // namespace sheetfile::wk1conv
