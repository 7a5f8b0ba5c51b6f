// Native worksheet records to the bytes of a WK1 file.
#ifndef SHEETFILE_WK1_WK1_EXPORT_H
#define SHEETFILE_WK1_WK1_EXPORT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wk1/cell_body.h"
#include "wk1/code_page.h"
#include "wk1/convert_fault.h"
#include "wk1/program_walk.h"

namespace sheetfile::wk1conv {

// Fed the records of a native worksheet file one by one, builds the WK1 file
// other programs read: BOF, the worksheet settings, a NAME record for every
// range name, the cells with their WK1 bodies (references in `form`,
// numbers bit for bit, texts in the code page, ERR and NA values as @ERR and
// @NA formulas), the text result of a formula right after it, and EOF.
class Wk1Export {
public:
    Wk1Export(CodePage &codePage, ReferenceForm form);

    // Takes one native record. False, with `fault` naming the problem, for a
    // damaged cell or name. May throw std::bad_alloc.
    bool take(uint16_t type, const unsigned char *data, size_t length, ConvertFault &fault);

    // The whole file. May throw std::bad_alloc.
    void finish(std::vector<unsigned char> &out) const;

    // Cells with a character the code page lacks (written as '?'), and the
    // first of them.
    int lossyCells() const { return lossyCells_; }
    int firstLossyCol() const { return firstLossyCol_; }
    int firstLossyRow() const { return firstLossyRow_; }

private:
    bool takeFormula(const unsigned char *body, const CellBody &cell, ConvertFault &fault);
    void takeTextResult(const unsigned char *body, const CellBody &cell);
    void takeSpecialValue(const unsigned char *body, const CellBody &cell);
    std::string inCodePage(const std::string &text, const CellBody &cell);
    bool takeCell(uint16_t type, const unsigned char *data, size_t length, ConvertFault &fault);
    void widenExtent(int col, int row);
    void rangeRecord(unsigned char out[8]) const;

    unsigned char calcMode_ = 0xFF, calcOrder_ = 0, calcCount_ = 1, protect_ = 0;
    int16_t range_[4] = {0, 0, -1, -1};  // as the native file gave it, or none
    int extent_[4] = {0, 0, -1, -1};     // of the cells written
    std::vector<unsigned char> names_, cells_, scratch_, program_;
    int lastFormulaCol_ = -1, lastFormulaRow_ = -1;  // the record just written, if a formula
    CodePage &codePage_;
    ReferenceForm form_;
    int lossyCells_ = 0, firstLossyCol_ = -1, firstLossyRow_ = -1;
    int lastLossyCol_ = -1, lastLossyRow_ = -1;
};

}  // namespace sheetfile::wk1conv

#endif
