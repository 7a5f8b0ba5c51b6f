// Opening a worksheet file into the engine: settings records become the
// engine's settings, cell records cells, name records the sheet's range
// names. A damaged file, a password record or memory running out leaves no
// sheet behind.
#include <cstdio>
#include <cstring>

#include "CQuire.h"
#include "engine/alloc.h"
#include "engine/diagnostics.h"
#include "eval/special_values.h"
#include "files/file_records.h"
#include "files/name_records.h"
#include "files/width_records.h"

using namespace quire_files;
using namespace wk1::cellhead;

namespace {

// Set only while sslib_open_template runs: cells then bring their formats
// and attributes, not their contents.
bool gTemplateMode = false;

constexpr int kVersionSize = 20;
constexpr int kPasswordMessage = 3;

// The formula of a type-16 record, with its last value.
short putFormula(CQuire &q, lfile *h, short col, short row) {
    const unsigned char *data = recordData(h);
    int length = wks_record_length(h);
    int codeLength = uint16_t(read16(data + wk1::kFormulaHeadLength - 2));
    if (length < wk1::kFormulaHeadLength || codeLength > wk1::kMaxFormulaCode ||
        wk1::kFormulaHeadLength + codeLength > length)
        return 0;
    char code[2 + wk1::kMaxFormulaCode];
    wksni(code, uint16_t(codeLength));
    std::memcpy(code + 2, data + wk1::kFormulaHeadLength, size_t(codeLength));
    short result = q.ssPutCellFormulaBin(col, row, code);
    if (result != 1) return result;

    uint64_t bits = read64(data + kSize);
    MemCell *cell = q.ssGetCellAddr(col, row);
    if (bits == kTextMarkerBits) {
        awaitTextResult(cell);
        return result;
    }
    // The put turns the ERR and NA patterns, and any other value that is no
    // finite number, into an ERR or NA result.
    return q.ssPutValue(col, row, doubleFromBits(bits));
}

short putText(CQuire &q, lfile *h, short col, short row) {
    const unsigned char *text = recordData(h) + kSize;
    int room = wks_record_length(h) - kSize;
    // The NUL must lie inside the record, because ssPutLabel gets only a pointer and no length.
    if (room <= 0 || !std::memchr(text, 0, size_t(room))) return 0;
    return q.ssPutLabel(col, row, reinterpret_cast<const char *>(text));
}

short putNumber(CQuire &q, lfile *h, short col, short row) {
    if (wks_record_length(h) < wk1::kNumberLength) return 0;
    return q.ssPutValue(col, row, doubleFromBits(read64(recordData(h) + kSize)));
}

short putContent(CQuire &q, lfile *h, short type, short col, short row) {
    dropErrorBits(q, col, row);
    switch (type) {
        case wk1::REC_BLANK: return q.ssPutBlank(col, row);
        case wk1::REC_INTEGER:
            if (wks_record_length(h) < wk1::kIntegerLength) return 0;
            return q.ssPutValue(col, row, read16(recordData(h) + kSize));
        case wk1::REC_NUMBER: return putNumber(q, h, col, row);
        case wk1::REC_LABEL:
        case wk1::REC_STRING: return putText(q, h, col, row);
        default: return putFormula(q, h, col, row);
    }
}

void applyHead(MemCell *cell, const unsigned char *d, bool templateMode) {
    cell->attr.hostByteA = d[kHostByteA];
    cell->attr.decimals = d[kDecimals];
    cell->attr.hostByteB = d[kHostByteB];
    cell->attr.hostByteC = d[kHostByteC];
    cell->attr.hostByteD = d[kHostByteD];
    // A template gives neither its host words nor its read-only mark to the cell; the other
    // attributes and the format are taken in both modes.
    if (templateMode) {
        cell->attr.hostWordA = 0;
        cell->attr.hostWordB = 0;
    } else {
        cell->attr.hostWordA = uint16_t(read16(d + kHostWordA));
        cell->attr.hostWordB = uint16_t(read16(d + kHostWordB));
        if (d[kFlags] & kReadOnlyBit) cell->Flag |= CELL_READONLY;
    }
    cell->format = d[kFormat];
}

// A worksheet setting from its record; false for a record of another type.
bool takeSetting(CQuire &q, lfile *h) {
    const unsigned char *d = recordData(h);
    switch (wks_record_type(h)) {
        case wk1::REC_CALCMODE: q.calcMode = d[0]; return true;
        case wk1::REC_CALCORDER: q.calcOrder = d[0]; return true;
        case wk1::REC_PROTECT: q.protect = d[0]; return true;
        case wk1::REC_CALCCOUNT: q.CalcCount = static_cast<signed char>(d[0]); return true;
        case wk1::REC_RANGE: *q.sheet->fileRange = rangeOfRecord(d); return true;
        default: return false;
    }
}

// Reads every record into the sheet; false when the load must stop (the
// reason has been told).
bool loadRecords(CQuire &q, lfile *h, RangeType *filter) {
    const char *name = q.sheet->fileName;
    const long memErrors = quireMemErrCount();
    while (wksnextr(h) != -1) {
        if (const char *fault = recordFault(h, q.argCount)) {
            tellDamage(q, name, wks_offset(h), fault);
            return false;
        }
        short result = q.ssWksCellToSS(h, recordColumn(h), recordRow(h), filter);
        if (result == -1 || quireMemErrCount() != memErrors) return false;
        if (result != -2 || takeSetting(q, h)) continue;
        short type = wks_record_type(h);
        if (type == wk1::REC_NAME) {
            defineNameFromRecord(q, h, name);
        } else if (type == wk1::REC_COLW1) {
            takeWidthRecord(q, h);
        } else if (type == wk1::REC_PASSWORD) {
            tell(q, q.ssGetString(kPasswordMessage));
            return false;
        }
    }
    if (const char *error = wks_error(h)) {
        tell(q, error);
        return false;
    }
    return true;
}

void copyVersion(char *version, const char *header) {
    // strncpy writes no NUL when the version has 19 characters or more, so the last of the 20
    // bytes is set by hand.
    std::strncpy(version, header + QSF_HEADER_VERSION_OFFSET, kVersionSize - 1);
    version[kVersionSize - 1] = '\0';
}

}  // namespace

spreadsheet *CQuire::sslib_open(char *name, RangeType *range) {
    if (sslib_load_wks_file(name, range) == -1) return nullptr;
    // Reached only after a successful load; without a header the engine keeps the version text it
    // had.
    if (const char *header = get_qsf_header()) copyVersion(version, header);
    // fileContext is the sheet's own name context, given when it was built.
    return sheet;
}

spreadsheet *CQuire::sslib_open_template(char *name, RangeType *range) {
    // ssWksCellToSS reads this flag at the far end of the call chain, so it must stay set for the
    // whole open. It is cleared on a failed open too, or the next ordinary load would bring no
    // contents.
    gTemplateMode = true;
    spreadsheet *s = sslib_open(name, range);
    gTemplateMode = false;
    return s;
}

short CQuire::sslib_load_wks_file(char *name, RangeType *range) {
    if (!name) return -1;
    spreadsheet *s = sslib_alloc_spreadsheet_header(nullptr);
    if (!s) return -1;
    // The name must be in place before sslib_load_wks_file_Qv runs, which opens sheet->fileName.
    // From here on, each failure frees the sheet before returning -1.
    s->fileName = quireStrdup(name);
    if (!s->fileName) {
        sslib_mem_err("sslib_load_wks_file");
        sslib_free_spreadsheet(s);
        return -1;
    }
    if (range) {
        *s->sheetRange = *range;
    } else {
        // A second corner of -1 says that no range was asked for; sslib_load_wks_file_Qv looks for
        // it after loading.
        s->sheetRange->col2 = -1;
        s->sheetRange->row2 = -1;
    }
    if (sslib_load_wks_file_Qv(s->sheetRange) == -1) {
        sslib_free_spreadsheet(s);
        return -1;
    }
    return 0;
}

short CQuire::sslib_load_wks_file_Qv(RangeType *range) {
    if (!sheet || !sheet->fileName) return -1;
    HandleStorage storage;
    lfile *h = wksopen(storage.bytes, sheet->fileName, "");
    if (!h) {
        char text[600];
        std::snprintf(text, sizeof text, "Cannot open file '%s' for reading.", sheet->fileName);
        tell(*this, text);
        return -1;
    }
    RangeType filter = range ? *range : RangeType{0, 0, -1, -1};
    // The used range is widened by the cells that load, never by the range
    // record alone: a record may claim far more than the file holds, and an
    // export walks the used range. The record is kept, clipped to the grid,
    // as the file's range.
    usedRange = RangeType{0, 0, 0, 0};
    *sheet->fileRange = RangeType{0, 0, -1, -1};
    bool loaded = loadRecords(*this, h, &filter);
    wksclose(h);
    // The handle lived on this call's stack; the sheet keeps no pointer to it.
    sheet->file = nullptr;
    if (!loaded) return -1;
    if (sheet->fileRange->col2 < 0) *sheet->fileRange = usedRange;
    if (sheet->sheetRange->col2 == -1) *sheet->sheetRange = usedRange;
    return 0;
}

// Returns -2 for a record that is not a cell or lies outside the range, and otherwise the result
// of storing the content, which is 1 in template mode.
short CQuire::ssWksCellToSS(lfile *handle, short col, short row, RangeType *range) {
    if (!handle || !sslib_in_range(range, col, row)) return -2;
    short type = wks_record_type(handle);
    if (!isCellRecord(type)) return -2;
    short result = gTemplateMode ? 1 : putContent(*this, handle, type, col, row);
    // Looked up only after the content is stored, since that may be what creates the cell. If
    // there is still none, only template mode creates one, to carry the format and attributes.
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell && gTemplateMode) cell = ssCreateCell(col, row);
    if (cell) applyHead(cell, recordData(handle), gTemplateMode);
    return result;
}
