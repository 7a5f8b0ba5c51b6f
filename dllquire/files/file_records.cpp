/*
 * Checks worksheet records before their content reaches the cells, and gives the load its message
 * and cell helpers. The checks run from the outside in: length for the type, cell position, then
 * the text or bytecode, each relying on those before it. Loading runs them on each record before
 * using its fields, and a fault ends the load. Fault texts are string literals, so the caller
 * frees nothing.
 */
#include "files/file_records.h"

#include <cstdio>

#include "engine/alloc.h"
#include "eval/special_values.h"
#include "wk1/opcodes.h"
#include "recalc/references.h"

namespace quire_files {

namespace {

using namespace wk1::cellhead;

// Bytes a record of each type needs before its content can be read.
int neededLength(short type) {
    switch (type) {
        case wk1::REC_CALCMODE:
        case wk1::REC_CALCORDER:
        case wk1::REC_PROTECT:
        case wk1::REC_CALCCOUNT: return wk1::kSettingLength;
        case wk1::REC_RANGE: return wk1::kRangeLength;
        case wk1::REC_NAME: return wk1::kNameRecordSize;
        case wk1::REC_BLANK: return wk1::kBlankLength;
        case wk1::REC_INTEGER: return wk1::kIntegerLength;
        case wk1::REC_NUMBER: return wk1::kNumberLength;
        case wk1::REC_LABEL:
        case wk1::REC_STRING: return wk1::kTextLengthMin;
        case wk1::REC_FORMULA: return wk1::kFormulaHeadLength;
        // Other types have no minimum here, so they pass at any length.
        default: return 0;
    }
}

bool noVisit(const Reference &, void *) { return true; }

const char *formulaFault(const unsigned char *data, int length, const int32_t *argCount) {
    // Read as unsigned, so a stored length of 32768 or more fails the limit below instead of
    // turning negative and passing it.
    int codeLength = uint16_t(read16(data + wk1::kFormulaHeadLength - 2));
    if (codeLength > wk1::kMaxFormulaCode) return "formula bytecode longer than 1022 bytes";
    if (wk1::kFormulaHeadLength + codeLength > length)
        return "formula bytecode runs past its record";
    // The walk reads the program behind a length field, as the cell holds it.
    char code[2 + wk1::kMaxFormulaCode];
    wksni(code, uint16_t(codeLength));
    std::memcpy(code + 2, data + wk1::kFormulaHeadLength, size_t(codeLength));
    int badOpcode;
    // A failed walk that sets badOpcode to 0 or above is not a fault here; only a negative one is
    // reported.
    if (!walkReferences(code, 0, 0, argCount, noVisit, nullptr, &badOpcode) && badOpcode < 0)
        return "formula bytecode without its end opcode";
    return nullptr;
}

}  // namespace

const char *recordFault(lfile *h, const int32_t *argCount) {
    short type = wks_record_type(h);
    int length = wks_record_length(h);
    if (length < neededLength(type)) return "record too short for its type";
    if (!isCellRecord(type)) return nullptr;
    const unsigned char *data = recordData(h);
    short col = recordColumn(h), row = recordRow(h);
    if (col < 0 || col >= wk1::kColumns || row < 0 || row >= wk1::kRows)
        return "cell outside the sheet";
    if (type == wk1::REC_LABEL || type == wk1::REC_STRING) {
        // The NUL must lie within the record's own bytes, because loading hands the text on as a C
        // string.
        if (!std::memchr(data + kSize, 0, size_t(length - kSize))) return "text without its NUL";
    } else if (type == wk1::REC_FORMULA) {
        return formulaFault(data, length, argCount);
    }
    return nullptr;
}

void tell(CQuire &q, const char *text) {
    // The text goes through "%s" because it may hold a file name, where a percent sign would
    // otherwise be read as a format.
    q.ssEPrintf("%s", text);
    wkswin_printf("%s", text);
}

void tellDamage(CQuire &q, const char *fileName, long offset, const char *what) {
    char text[600];
    std::snprintf(text, sizeof text, "File '%s' is damaged at byte %ld: %s", fileName, offset,
                  what);
    tell(q, text);
}

RangeType rangeOfRecord(const unsigned char *data) {
    // A bound of -1 becomes 0, so a range taken from a record never has the negative col2 by which
    // loading recognises that none came. The bounds are not put in order.
    auto clip = [](short v, int last) { return short(v < 0 ? 0 : v > last ? last : v); };
    return RangeType{clip(read16(data), wk1::kColumns - 1), clip(read16(data + 2), wk1::kRows - 1),
                     clip(read16(data + 4), wk1::kColumns - 1),
                     clip(read16(data + 6), wk1::kRows - 1)};
}

void dropErrorBits(CQuire &q, short col, short row) {
    if (MemCell *cell = q.ssGetCellAddr(col, row)) cell->Flag &= ~CELL_ERROR_MASK;
}

void awaitTextResult(MemCell *cell) {
    if ((cell->Flag & CELL_TEXT) && cell->text) quireFree(cell->text);
    cell->Flag = static_cast<unsigned char>((cell->Flag & ~CELL_NUMBER) | CELL_TEXT);
    // The freed pointer must not stay behind. Until the text record arrives, the cell is flagged
    // as text with a null pointer.
    cell->text = nullptr;
}

}  // namespace quire_files
