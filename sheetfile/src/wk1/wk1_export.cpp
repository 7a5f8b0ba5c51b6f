/*
 * Collects native records and lays them out as a WK1 image at the end. Settings are kept as the
 * last value seen, names and cells are gathered in two separate buffers, and finish() joins them,
 * so settings and names come before the cells whatever the order of the input. The extent of the
 * cells grows as they are taken and goes into the RANGE record, which is why finish() must come
 * after the last take(). Each cell has its body checked first and is then passed on by type, with
 * texts going through one function that also counts the cells losing characters.
 */
#include "wk1/wk1_export.h"

#include <algorithm>
#include <cstring>

#include "wk1/cell_body.h"
#include "wk1/opcodes.h"
#include "wk1/program_walk.h"
#include "wk1/record_cursor.h"
#include "wk1/records.h"
#include "wk1/special_values.h"

namespace sheetfile::wk1conv {

Wk1Export::Wk1Export(CodePage &codePage, ReferenceForm form)
    : codePage_(codePage), form_(form) {}

bool Wk1Export::take(uint16_t type, const unsigned char *data, size_t length,
                     ConvertFault &fault) {
    const bool oneByte = length >= 1;
    switch (type) {
        // A settings record without data is passed over and the value held so far stays; of
        // several, the last one counts.
        case wk1::REC_CALCMODE: if (oneByte) calcMode_ = data[0]; return true;
        case wk1::REC_CALCORDER: if (oneByte) calcOrder_ = data[0]; return true;
        case wk1::REC_PROTECT: if (oneByte) protect_ = data[0]; return true;
        case wk1::REC_CALCCOUNT: if (oneByte) calcCount_ = data[0]; return true;
        case wk1::REC_RANGE:
            // Stored unchecked, as signed words; rangeRecord decides whether they make a usable
            // range.
            if (length >= 8)
                for (int i = 0; i < 4; ++i) range_[i] = int16_t(wk1::readU16(data + 2 * i));
            return true;
        case wk1::REC_NAME:
            if (length < size_t(wk1::kNameRecordSize))
                return fault.set(0, "range name record shorter than 24 bytes");
            // Names are packed back to back at a fixed size, which lets finish() cut them apart
            // again without lengths. Bytes beyond that size are dropped.
            names_.insert(names_.end(), data, data + wk1::kNameRecordSize);
            return true;
        case wk1::REC_PASSWORD:
            return fault.set(0, "a password-protected worksheet cannot be written as WK1");
        default:
            if (isCellRecord(type)) return takeCell(type, data, length, fault);
            // Record types not handled above are left out of the WK1 file without a fault.
            return true;
    }
}

bool Wk1Export::takeCell(uint16_t type, const unsigned char *data, size_t length,
                         ConvertFault &fault) {
    // A native cell has a head in front of the body that WK1 shares, so the length is checked
    // before the head is skipped.
    if (length < size_t(wk1::cellhead::kFormat)) return fault.set(0, "cell record shorter than its head");
    const unsigned char *body = data + wk1::cellhead::kFormat;
    CellBody cell;
    if (const char *bad = checkCellBody(type, body, length - wk1::cellhead::kFormat, cell))
        return fault.set(0, bad);
    // Worked out before the reset below, which makes a formula count only for the very next cell
    // record. Records other than cells do not reset it; they add nothing to cells_, so the formula
    // is still the last record there.
    const bool followsItsFormula = cell.col == lastFormulaCol_ && cell.row == lastFormulaRow_;
    lastFormulaCol_ = lastFormulaRow_ = -1;
    if (type == wk1::REC_STRING) {
        // A text result that does not follow its own formula is dropped. One that does needs no
        // widening of the extent, as its formula has done that.
        if (followsItsFormula) takeTextResult(body, cell);
        return true;
    }
    if (type == wk1::REC_FORMULA) {
        if (!takeFormula(body, cell, fault)) return false;
    } else if (type == wk1::REC_LABEL &&
               !CodePage::keepsAsIs(bodyTextStart(body), cell.used - kBodyContent - 1)) {
        const std::vector<unsigned char> out =
            bodyWithText(body, inCodePage(bodyText(body, cell.used), cell));
        // A number is tested by its stored bits, so only the two exact patterns turn into
        // formulas; other numbers fall through to the plain copy below.
        appendRecord(cells_, type, out.data(), out.size());
    } else if (type == wk1::REC_NUMBER && !specialValueProgram(valueBits(body)).empty()) {
        takeSpecialValue(body, cell);
    } else {
        // Only the bytes the check found in use are written, so surplus bytes at the end of the
        // record are lost.
        appendRecord(cells_, type, body, cell.used);
    }
    widenExtent(cell.col, cell.row);
    return true;
}

// Other programs take a text result for the formula just before it, and
// read its text as it stands: the engine's alignment prefix goes.
void Wk1Export::takeTextResult(const unsigned char *body, const CellBody &cell) {
    std::string text = bodyText(body, cell.used);
    // Just one character goes: "'abc" becomes "abc", and "''abc" becomes "'abc". The importer puts
    // a left-alignment prefix back, so a result that had '"' or '^' returns with '\''.
    if (!text.empty() && (text[0] == '\'' || text[0] == '"' || text[0] == '^')) text.erase(0, 1);
    const std::vector<unsigned char> out = bodyWithText(body, inCodePage(text, cell));
    appendRecord(cells_, wk1::REC_STRING, out.data(), out.size());
}

// ERR or NA as a number: other programs show their own for @ERR and @NA.
void Wk1Export::takeSpecialValue(const unsigned char *body, const CellBody &cell) {
    scratch_.assign(body, body + cell.used);
    // The value sits at the same place in number and formula bodies. Resizing to the start of the
    // code keeps it and fills the rest of the formula's fixed part with zeros.
    scratch_.resize(kFormulaCode);
    const std::vector<unsigned char> out =
        bodyWithProgram(scratch_.data(), specialValueProgram(valueBits(body)));
    appendRecord(cells_, wk1::REC_FORMULA, out.data(), out.size());
}

bool Wk1Export::takeFormula(const unsigned char *body, const CellBody &cell, ConvertFault &fault) {
    scratch_.assign(body, body + cell.used);
    const int code = wk1::readU16(body + kFormulaCodeLength);
    // References are rewritten in the copy first, so that convertTexts carries the new words over
    // into program_. The base is the formula's own cell, from which relative offsets count.
    writeReferences(scratch_.data() + kFormulaCode, code, cell.col, cell.row, form_);
    if (convertTexts(scratch_.data() + kFormulaCode, code,
                     [&](const std::string &text) { return inCodePage(text, cell); }, program_)) {
        // Converting texts can change the length of the program, so the limit is checked on the
        // result.
        if (program_.size() > size_t(wk1::kMaxFormulaCode))
            return fault.set(0, "formula code longer than 1022 bytes in the code page");
        scratch_ = bodyWithProgram(scratch_.data(), program_);
    }
    appendRecord(cells_, wk1::REC_FORMULA, scratch_.data(), scratch_.size());
    // Set only once the record is in cells_, so a text result can attach only to a formula that
    // was written.
    lastFormulaCol_ = cell.col;
    lastFormulaRow_ = cell.row;
    return true;
}

std::string Wk1Export::inCodePage(const std::string &text, const CellBody &cell) {
    bool lossy = false;
    std::string out = codePage_.fromUtf8(text.data(), text.size(), &lossy);
    if (!lossy) return out;
    // A formula and its text result, or two texts of one formula, are one cell.
    if (cell.col != lastLossyCol_ || cell.row != lastLossyRow_) ++lossyCells_;
    // This may run again for further texts of the first lossy cell, storing the same coordinates.
    if (lossyCells_ == 1) {
        firstLossyCol_ = cell.col;
        firstLossyRow_ = cell.row;
    }
    lastLossyCol_ = cell.col;
    lastLossyRow_ = cell.row;
    return out;
}

void Wk1Export::widenExtent(int col, int row) {
    // A negative right column marks an extent with no cells yet. The order is left, top, right,
    // bottom.
    if (extent_[2] < 0) {
        extent_[0] = extent_[2] = col;
        extent_[1] = extent_[3] = row;
        return;
    }
    extent_[0] = std::min(extent_[0], col);
    extent_[1] = std::min(extent_[1], row);
    extent_[2] = std::max(extent_[2], col);
    extent_[3] = std::max(extent_[3], row);
}

// The cells' extent, widened to the range the native file gave when that is
// a range of the sheet; an empty sheet without one gives A1..A1.
void Wk1Export::rangeRecord(unsigned char out[8]) const {
    int r[4] = {extent_[0], extent_[1], extent_[2], extent_[3]};
    // The initial 0, 0, -1, -1 fails this test, so a file without a range record is treated like
    // one with an unusable range.
    const bool nativeValid = range_[0] >= 0 && range_[1] >= 0 && range_[2] >= range_[0] &&
                             range_[3] >= range_[1] && range_[2] < wk1::kColumns &&
                             range_[3] < wk1::kRows;
    if (r[2] < 0) {
        for (int i = 0; i < 4; ++i) r[i] = nativeValid ? range_[i] : 0;
    } else if (nativeValid) {
        // Cells over 1, 1, 2, 4 and a native range of 0, 0, 1, 9 give 0, 0, 2, 9. The explicit int
        // is needed because range_ holds 16-bit values and extent_ does not.
        r[0] = std::min<int>(r[0], range_[0]);
        r[1] = std::min<int>(r[1], range_[1]);
        r[2] = std::max<int>(r[2], range_[2]);
        r[3] = std::max<int>(r[3], range_[3]);
    }
    for (int i = 0; i < 4; ++i) wk1::writeU16(out + 2 * i, uint16_t(r[i]));
}

void Wk1Export::finish(std::vector<unsigned char> &out) const {
    out.clear();
    // The fixed records take 42 bytes with their 4-byte heads, so 64 leaves room for the heads of
    // five names; with more names the vector may grow.
    out.reserve(cells_.size() + names_.size() + 64);
    unsigned char bof[2];
    wk1::writeU16(bof, uint16_t(wk1::kWk1Revision));
    appendRecord(out, wk1::REC_BOF, bof, 2);
    unsigned char range[8];
    rangeRecord(range);
    appendRecord(out, wk1::REC_RANGE, range, 8);
    appendRecord(out, wk1::REC_CALCCOUNT, &calcCount_, 1);
    appendRecord(out, wk1::REC_CALCMODE, &calcMode_, 1);
    appendRecord(out, wk1::REC_CALCORDER, &calcOrder_, 1);
    for (size_t at = 0; at < names_.size(); at += wk1::kNameRecordSize)
        appendRecord(out, wk1::REC_NAME, names_.data() + at, wk1::kNameRecordSize);
    appendRecord(out, wk1::REC_PROTECT, &protect_, 1);
    out.insert(out.end(), cells_.begin(), cells_.end());
    appendRecord(out, wk1::REC_EOF, nullptr, 0);
}

}  // namespace sheetfile::wk1conv
