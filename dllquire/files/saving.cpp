// Writing the engine's sheet to a worksheet file: the settings, the range
// names, one record per cell (two for a formula with a text result), then
// the global protection. Every record is checked; a save that fails
// anywhere leaves the old file as it was.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "CQuire.h"
#include "engine/alloc.h"
#include "engine/labels.h"
#include "eval/special_values.h"
#include "files/file_records.h"
#include "files/name_records.h"
#include "files/width_records.h"
#include "wk1/opcodes.h"

using namespace quire_files;
using namespace wk1::cellhead;

namespace {

constexpr int kBlockRows = 64;
constexpr size_t kPathSize = 260;
constexpr int kBandColumns = 32;
constexpr int kBlockRowsInSheet = wk1::kRows / kBlockRows;
constexpr int kBands = wk1::kColumns / kBandColumns;

// Every existing cell in file order: rows ascending, columns ascending
// within a row, for the cells `keep` accepts.
template <typename Keep, typename Visit>
void walkCells(spreadsheet *s, Keep keep, Visit visit) {
    for (int blockRow = 0; blockRow < kBlockRowsInSheet; ++blockRow)
        for (int r = 0; r < kBlockRows; ++r)
            for (int band = 0; band < kBands; ++band) {
                block_ptr *block = s->blocks[band * kBlockRowsInSheet + blockRow];
                row_cell *cells = block ? block->rows[r] : nullptr;
                if (!cells) continue;
                short row = short(blockRow * kBlockRows + r);
                for (int c = 0; c < kBandColumns; ++c) {
                    short col = short(band * kBandColumns + c);
                    if (cells->cells[c] && keep(col, row)) visit(cells->cells[c], col, row);
                }
            }
}

void fillHead(unsigned char *d, const MemCell *cell, short col, short row) {
    write16(d + kHostWordA, short(cell->attr.hostWordA));
    write16(d + kHostWordB, short(cell->attr.hostWordB));
    d[kReserved] = 0;
    d[kFlags] = (cell->Flag & CELL_READONLY) ? kReadOnlyBit : 0;
    d[kHostByteB] = cell->attr.hostByteB;
    d[kHostByteC] = cell->attr.hostByteC;
    d[kHostByteD] = cell->attr.hostByteD;
    d[kHostByteA] = cell->attr.hostByteA;
    d[kDecimals] = cell->attr.decimals;
    d[kFormat] = cell->format;
    write16(d + kColumn, col);
    write16(d + kRow, row);
}

// The eight value bytes of a number or formula cell. A cell marked ERR or
// NA writes that pattern whatever its value field holds (formula entry marks
// an ERR result without storing the pattern), so the mark survives a load.
// A value that is no finite number (only a host writing the cell itself
// can leave one) is written as the ERR or NA it stands for, never as a NaN
// that a load could take for the text-result marker.
uint64_t valueBits(const MemCell *cell) {
    if (cell->Flag & CELL_ERR) return kErrBits;
    if (cell->Flag & CELL_NA) return kNaBits;
    if (!std::isfinite(cell->value)) return cell->value < 0 ? kNaBits : kErrBits;
    return bitsOfDouble(cell->value);
}

// Negative zero is no integer here: only the number record keeps its sign.
bool isSmallInteger(double v) {
    return v == std::floor(v) && v >= -32765 && v <= 32766 && !(v == 0 && std::signbit(v));
}

// A text record's length. A label loaded without its prefix gained the
// apostrophe, so it may be one byte longer than the record can hold; that
// apostrophe is left out again, and the load adds it back. Only a text no
// file could have held is cut where the handle is full.
short putText(unsigned char *d, const char *text) {
    size_t room = LFILE_DATA_CAPACITY - kSize - 1;
    size_t n = text ? std::strlen(text) : 0;
    if (n > room && text[0] == '\'' && !isLabelPrefix(text[1])) {
        ++text;
        --n;
    }
    if (n > room) n = room;
    if (n) std::memcpy(d + kSize, text, n);
    d[kSize + n] = 0;
    return short(kSize + n + 1);
}

short putFormula(CQuire &q, unsigned char *d, const MemCell *cell, short col, short row) {
    const char *code = (cell->formIndex >= 0 && cell->formIndex < q.formTabSize)
                           ? q.formTab[cell->formIndex].code
                           : nullptr;
    int codeLength = code ? uint16_t(read16(reinterpret_cast<const unsigned char *>(code))) : 0;
    if (!code || codeLength > wk1::kMaxFormulaCode) {
        char address[16], text[120];
        q.ssAbsCellToStr(address, col, row);
        std::snprintf(text, sizeof text, "Cell %s: its formula cannot be saved", address);
        tell(q, text);
        return -1;  // a length the library refuses, so the save fails
    }
    uint64_t bits = (cell->Flag & CELL_TEXT) ? kTextMarkerBits : valueBits(cell);
    std::memcpy(d + kSize, &bits, 8);
    write16(d + kSize + 8, short(codeLength));
    std::memcpy(d + wk1::kFormulaHeadLength, code + 2, size_t(codeLength));
    return short(wk1::kFormulaHeadLength + codeLength);
}

// The record type and data of a cell; the head is already filled.
short putContent(CQuire &q, unsigned char *d, const MemCell *cell, short col, short row,
                 short *length) {
    if (cell->Flag & CELL_FORMULA) {
        *length = putFormula(q, d, cell, col, row);
        return wk1::REC_FORMULA;
    }
    if (cell->Flag & CELL_NUMBER) {
        if (!(cell->Flag & (CELL_ERR | CELL_NA)) && isSmallInteger(cell->value)) {
            write16(d + kSize, short(cell->value));
            *length = wk1::kIntegerLength;
            return wk1::REC_INTEGER;
        }
        uint64_t bits = valueBits(cell);
        std::memcpy(d + kSize, &bits, 8);
        *length = wk1::kNumberLength;
        return wk1::REC_NUMBER;
    }
    if (cell->Flag & CELL_TEXT) {
        *length = putText(d, cell->text);
        return wk1::REC_LABEL;
    }
    *length = wk1::kBlankLength;
    return wk1::REC_BLANK;
}

bool written(lfile *h) { return wks_error(h) == nullptr; }

}  // namespace

void CQuire::sslib_save(char *name) {
    if (char *header = get_qsf_header()) {
        std::memcpy(header + QSF_HEADER_VERSION_OFFSET, version, sizeof version);
    } else if (version[0]) {
        // No file brought a header yet: one is started for the version.
        char fresh[QSF_HEADER_SIZE] = {};
        std::memcpy(fresh + QSF_HEADER_VERSION_OFFSET, version, sizeof version);
        fresh[QSF_HEADER_VERSION_OFFSET + sizeof version - 1] = '\0';
        SetQsfHeader(fresh);
    }
    sslib_write_to_wks_file(name);
}

short CQuire::sslib_write_to_wks_file(char *name) {
    if (!sheet || !name) return -1;
    // The name the sheet takes is copied first: a save either happens whole,
    // new name included, or not at all.
    char *newName = nullptr;
    if (!sheet->fileName || !gIsSameFile(sheet->fileName, name)) {
        newName = quireStrdup(name);
        if (!newName) {
            sslib_mem_err("sslib_write_to_wks_file");
            return -1;
        }
    }
    HandleStorage storage;
    lfile *h = wksopen(storage.bytes, "", name);
    sheet->file = h;
    if (!h) {
        quireFree(newName);
        wks_cleanup();
        char text[600];
        std::snprintf(text, sizeof text, "Cannot open file '%s' for writing.", name);
        tell(*this, text);
        return -1;
    }
    bool ok = sslib_write_to_wks_file_Qv(h) == 0;
    if (!ok) {
        tell(*this, wks_error(h) ? wks_error(h) : "Cannot write the worksheet file");
        wksabandon(h);
    } else if (wksclose(h) != 0) {
        ok = false;
        tell(*this, wks_last_error() ? wks_last_error() : "Cannot write the worksheet file");
    }
    // The handle lived on this call's stack; the sheet keeps no pointer to it.
    sheet->file = nullptr;
    if (!ok) {
        quireFree(newName);
        return -1;
    }
    if (newName) {
        quireFree(sheet->fileName);
        sheet->fileName = newName;
    }
    return 0;
}

short CQuire::sslib_write_to_wks_file_Qv(lfile *handle) {
    unsigned char *d = wks_record_data(handle);
    d[0] = calcMode;
    ssWriteRec(wk1::REC_CALCMODE, wk1::kSettingLength, handle);
    d[0] = calcOrder;
    ssWriteRec(wk1::REC_CALCORDER, wk1::kSettingLength, handle);
    write16(d, usedRange.col1);
    write16(d + 2, usedRange.row1);
    write16(d + 4, usedRange.col2);
    write16(d + 6, usedRange.row2);
    ssWriteRec(wk1::REC_RANGE, wk1::kRangeLength, handle);
    d[0] = static_cast<unsigned char>(CalcCount);
    ssWriteRec(wk1::REC_CALCCOUNT, wk1::kSettingLength, handle);
    if (!written(handle) || !writeNameRecords(*this, handle) || !writeWidthRecords(*this, handle))
        return -1;
    sslib_save_all_cells(handle);
    if (!written(handle)) return -1;
    d[0] = protect;
    ssWriteRec(wk1::REC_PROTECT, wk1::kSettingLength, handle);
    return written(handle) ? 0 : -1;
}

void CQuire::sslib_save_all_cells(lfile *handle) {
    if (!sheet) return;
    walkCells(
        sheet, [&](short, short) { return written(handle); },
        [&](MemCell *cell, short col, short row) { sslib_save_one_cell(handle, cell, col, row); });
}

void CQuire::sslib_save_range_cells(lfile *handle, RangeType *range) {
    if (!sheet) return;
    walkCells(
        sheet,
        [&](short col, short row) { return written(handle) && sslib_in_range(range, col, row); },
        [&](MemCell *cell, short col, short row) { sslib_save_one_cell(handle, cell, col, row); });
}

void CQuire::sslib_save_one_cell(lfile *handle, MemCell *cell, short col, short row) {
    if (!handle || !cell) return;
    unsigned char *d = wks_record_data(handle);
    fillHead(d, cell, col, row);
    short length;
    short type = putContent(*this, d, cell, col, row, &length);
    ssWriteRec(type, length, handle);
    if ((cell->Flag & (CELL_FORMULA | CELL_TEXT)) != (CELL_FORMULA | CELL_TEXT)) return;
    if (!cell->text) {
        // Without its text the formula goes alone; it loads back the same way.
        std::printf("NULL case col=%d, row=%d,Cell->Flag=%u\n", col, row, unsigned(cell->Flag));
        return;
    }
    ssWriteRec(wk1::REC_STRING, putText(d, cell->text), handle);
}

void CQuire::ssWriteRec(short type, short length, lfile *handle) {
    if (!handle) return;
    wks_set_record(handle, type, length);
    wkswrec(handle);
}

void CQuire::sslib_get_temp_name(char *path, const char *extension) {
    if (!path) return;
    for (int n = 0;; ++n) {
        // The caller's path buffer is taken to be a full path's worth.
        std::snprintf(path, kPathSize, "_$_%d.%s", n, extension ? extension : "");
        struct stat st;
        if (::stat(path, &st) != 0 || n == 999999) return;
    }
}
