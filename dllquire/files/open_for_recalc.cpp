// Opening a worksheet file with its values only: numbers, labels, blank
// cells and the last values of formulas become constants that other
// worksheets can read and recalculate against.
#include <cstdio>
#include <cstring>

#include "CQuire.h"
#include "engine/alloc.h"
#include "engine/diagnostics.h"
#include "eval/special_values.h"
#include "files/file_records.h"

using namespace quire_files;
using namespace wk1::cellhead;

namespace {

// A formula record's last value, as a constant. A text result stores
// nothing yet (its text comes in the record that follows), so `result`
// changes only when a value is stored; false when no cell can be had.
bool putLastValue(CQuire &q, lfile *h, short col, short row, short *result) {
    MemCell *cell = q.ssGetCellAddr(col, row);
    if (!cell && !(cell = q.ssCreateCell(col, row))) return false;
    uint64_t bits = read64(recordData(h) + kSize);
    dropErrorBits(q, col, row);
    if (bits == kTextMarkerBits) {
        awaitTextResult(cell);
        return true;
    }
    *result = q.ssPutValue(col, row, doubleFromBits(bits));
    return true;
}

short putConstant(CQuire &q, lfile *h, short type, short col, short row) {
    const unsigned char *d = recordData(h);
    short result;
    dropErrorBits(q, col, row);
    switch (type) {
        case wk1::REC_BLANK: result = q.ssPutBlank(col, row); break;
        case wk1::REC_INTEGER: result = q.ssPutValue(col, row, read16(d + kSize)); break;
        case wk1::REC_NUMBER: result = q.ssPutValue(col, row, doubleFromBits(read64(d + kSize))); break;
        default: result = q.ssPutLabel(col, row, reinterpret_cast<const char *>(d + kSize));
    }
    if (MemCell *cell = q.ssGetCellAddr(col, row)) cell->format = d[kFormat];
    return result;
}

enum class Outcome { Loaded, Failed };

// Reads the records into the new sheet; Failed when the sheet must go.
Outcome readValues(CQuire &q, lfile *h, short *result) {
    const long memErrors = quireMemErrCount();
    while (wksnextr(h) != -1) {
        if (const char *fault = recordFault(h, q.argCount)) {
            tellDamage(q, q.sheet->fileName, wks_offset(h), fault);
            return Outcome::Failed;
        }
        short type = wks_record_type(h);
        const unsigned char *d = recordData(h);
        short col = recordColumn(h), row = recordRow(h);
        if (type == wk1::REC_RANGE) {
            *q.sheet->fileRange = rangeOfRecord(d);
        } else if (type == wk1::REC_FORMULA) {
            if (!putLastValue(q, h, col, row, result)) return Outcome::Failed;
        } else if (isCellRecord(type)) {
            *result = putConstant(q, h, type, col, row);
        }
        if (quireMemErrCount() != memErrors) return Outcome::Failed;
    }
    if (const char *error = wks_error(h)) {
        tell(q, error);
        return Outcome::Failed;
    }
    return Outcome::Loaded;
}

}  // namespace

short CQuire::sslib_open_for_recalc(char *name) {
    set_open_for_load(0);
    short result = sslib_open_for_recalc_Qv(name);
    set_open_for_load(1);
    return result;
}

short CQuire::sslib_open_for_recalc_Qv(char *name) {
    if (!name) return -1;
    HandleStorage storage;
    lfile *h = wksopen(storage.bytes, name, "");
    if (!h) {
        char text[600];
        std::snprintf(text, sizeof text, "Cannot open file '%s' for reading.", name);
        tell(*this, text);
        return -1;
    }
    spreadsheet *s = sslib_alloc_spreadsheet_header(nullptr);
    if (!s) {
        wksclose(h);
        return -1;
    }
    s->fileName = quireStrdup(name);
    if (!s->fileName) {
        wksclose(h);
        sslib_mem_err("sslib_open_for_recalc");
        sslib_free_spreadsheet(s);
        return -1;
    }
    s->file = h;
    s->sheetRange->col2 = -1;
    s->sheetRange->row2 = -1;
    // As in a full load, only the cells widen the used range.
    usedRange = RangeType{0, 0, 0, 0};
    s->fileRange->col2 = -1;
    short result = 0;
    Outcome outcome = readValues(*this, h, &result);
    wksclose(h);
    // The handle lived on this call's stack; the sheet keeps no pointer to it.
    s->file = nullptr;
    if (outcome == Outcome::Failed) {
        sslib_free_spreadsheet(s);
        return -1;
    }
    if (s->fileRange->col2 < 0) *s->fileRange = usedRange;
    *s->sheetRange = usedRange;
    return result;
}
