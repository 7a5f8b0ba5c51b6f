// The sheet as an .xlsx workbook: every cell, formulas live in the
// workbook's own language with their last results cached (so the workbook
// shows values before any recalculation), range names as defined names,
// display formats as number formats, column widths and protection.
//
// A formula without a faithful workbook form goes out as its value, with
// its own text in a cell comment, and is counted in the summary. The file
// is written beside the target and renamed over it only when complete.
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "CQuire.h"
#include "files/xlsx/number_formats.h"
#include "files/xlsx/workbook_names.h"
#include "files/xlsx/xml_text.h"
#include "sheetfile.h"
#include "wk1/opcodes.h"

#if defined(QUIRE_HAVE_XLSXWRITER)
#include <xlsxwriter.h>
#endif

#if defined(QUIRE_HAVE_XLSXWRITER)

namespace {

constexpr const char *kSheetName = "Sheet1";
constexpr int kFormulaTextSize = 8192;

// One workbook format per distinct (format byte, alignment) the cells use.
class Formats {
public:
    explicit Formats(lxw_workbook *wb, bool sheetProtected) : wb_(wb), protected_(sheetProtected) {}

    // Null for a cell the workbook's default style shows as it is: most
    // cells, and handing the writer no format is much faster.
    lxw_format *of(unsigned char format, char align) {
        const int key = (int(format) << 8) | static_cast<unsigned char>(align);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        const std::string number = quire_xlsx::numberFormat(format);
        const bool unlocked = protected_ && !quire_xlsx::isProtected(format);
        if (number.empty() && !align && !unlocked) return cache_[key] = nullptr;
        lxw_format *f = workbook_add_format(wb_);
        if (!f) throw std::bad_alloc();
        if (!number.empty()) format_set_num_format(f, number.c_str());
        if (align == '"') format_set_align(f, LXW_ALIGN_RIGHT);
        if (align == '^') format_set_align(f, LXW_ALIGN_CENTER);
        if (unlocked) format_set_unlocked(f);
        cache_.emplace(key, f);
        return f;
    }

private:
    lxw_workbook *wb_;
    bool protected_;
    std::map<int, lxw_format *> cache_;
};

struct Writer {
    CQuire &q;
    lxw_workbook *wb;
    lxw_worksheet *ws;
    Formats formats;
    XlsxExportSummary &sum;
    std::string formula;
    char buf[kFormulaTextSize];

    // The cell's own text as the engine writes it, for the comment of a
    // formula that goes out as its value.
    std::string engineText(const char *code, short col, short row) {
        char text[2048];
        if (wksfr(q.fileContext, col, row, code, text, short(sizeof text)) != 0) return "";
        return std::string("+") + text;
    }

    // A value cell: ERR and NA as the workbook's own errors.
    lxw_error value(const MemCell *cell, short col, short row, lxw_format *f) {
        if (cell->Flag & CELL_NA) return worksheet_write_formula(ws, row, col, "=NA()", f);
        if (cell->Flag & CELL_ERR) return worksheet_write_formula(ws, row, col, "=#VALUE!", f);
        if ((cell->Flag & CELL_FORMULA) && (cell->Flag & CELL_TEXT)) {
            const char *t = cell->text ? cell->text : "";
            if (*t == '\'' || *t == '"' || *t == '^') ++t;
            return worksheet_write_string(ws, row, col, quire_xlsx::xmlText(t).c_str(), f);
        }
        return worksheet_write_number(ws, row, col, cell->value, f);
    }

    lxw_error formulaCell(const MemCell *cell, short col, short row, lxw_format *f) {
        const char *code = (cell->formIndex >= 0 && cell->formIndex < q.formTabSize)
                               ? q.formTab[cell->formIndex].code
                               : nullptr;
        const int rc = code ? wksfr_xlsx(col, row, code, buf, sizeof buf) : -1;
        if (rc != 0) {
            ++sum.valueFormulas;
            if (!sum.firstValueCell[0]) q.ssAbsCellToStr(sum.firstValueCell, col, row);  // "B3"
            lxw_error e = value(cell, col, row, f);
            const std::string text = code ? engineText(code, col, row) : "";
            if (e == LXW_NO_ERROR && !text.empty())
                e = worksheet_write_comment(ws, row, col,
                                            quire_xlsx::xmlText("formula: " + text).c_str());
            return e;
        }
        ++sum.liveFormulas;
        formula = "=" + quire_xlsx::xmlText(buf);
        if (cell->Flag & (CELL_ERR | CELL_NA))
            return worksheet_write_formula(ws, row, col, formula.c_str(), f);
        if (cell->Flag & CELL_TEXT) {
            const char *t = cell->text ? cell->text : "";
            return worksheet_write_formula_str(ws, row, col, formula.c_str(), f,
                                               quire_xlsx::xmlText(t).c_str());
        }
        return worksheet_write_formula_num(ws, row, col, formula.c_str(), f, cell->value);
    }

    lxw_error cellOut(const MemCell *cell, short col, short row) {
        ++sum.cells;
        if (cell->Flag & CELL_FORMULA) return formulaCell(cell, col, row, formats.of(cell->format, 0));
        if (cell->Flag & CELL_NUMBER) return value(cell, col, row, formats.of(cell->format, 0));
        if (cell->Flag & CELL_TEXT) {
            const char *t = cell->text ? cell->text : "";
            char align = 0;  // left, the workbook's own for texts
            if (*t == '"' || *t == '^') align = *t++;
            else if (*t == '\'') ++t;
            lxw_format *f = formats.of(cell->format, align);
            if (!*t) return worksheet_write_blank(ws, row, col, f);
            return worksheet_write_string(ws, row, col, quire_xlsx::xmlText(t).c_str(), f);
        }
        return LXW_NO_ERROR;
    }

    lxw_error cells() {
        spreadsheet *s = q.sheet;
        const RangeType *r = s->sheetRange;
        if (!r) return LXW_NO_ERROR;
        for (int row = r->row1; row <= r->row2 && row < wk1::kRows; ++row)
            for (int col = r->col1; col <= r->col2 && col < wk1::kColumns; ++col) {
                if (row < 0 || col < 0) continue;
                const MemCell *cell = q.sslib_get_cell_ptr(s, short(col), short(row));
                if (!cell) continue;
                const lxw_error e = cellOut(cell, short(col), short(row));
                if (e != LXW_NO_ERROR) return e;
            }
        return LXW_NO_ERROR;
    }

    void widths() {
        for (short col = 0; col < wk1::kColumns; ++col) {
            const short w = wkscw_get(q.fileContext, col);
            if (w > 0) worksheet_set_column(ws, col, col, double(w), nullptr);
        }
    }

    // Names the workbook refuses (blanks, hyphens, or a name that reads as
    // one of its larger grid's addresses, such as TAX2026) are counted.
    void names() {
        const int n = wkslr_count(q.fileContext);
        for (int i = 0; i < n; ++i) {
            const char *rec = wkslr_at(q.fileContext, i);
            if (!rec) continue;
            auto coord = [&](int k) {
                return short(wk1::readU16(reinterpret_cast<const unsigned char *>(rec) +
                                          WKS_NAME_COORDS_OFFSET + 2 * k));
            };
            const std::string first = quire_xlsx::absoluteAddress(coord(0), coord(1));
            const std::string last = quire_xlsx::absoluteAddress(coord(2), coord(3));
            std::string target = std::string("=") + kSheetName + "!" + first;
            if (first != last) target += ":" + last;
            const std::string name(rec, strnlen(rec, WKS_NAME_COORDS_OFFSET));
            if (!quire_xlsx::workbookName(name) ||
                workbook_define_name(wb, name.c_str(), target.c_str()) != LXW_NO_ERROR)
                ++sum.namesSkipped;
        }
    }
};

std::string tempBeside(const std::string &target) { return target + ".part"; }


}  // namespace

short CQuire::sslib_export_to_XLSX(const char *xlsxName, XlsxExportSummary *summary) {
    XlsxExportSummary local{};
    XlsxExportSummary &sum = summary ? *summary : local;
    sum = XlsxExportSummary{};
    if (!sheet) return XLSX_EXPORT_NO_SHEET;
    if (!xlsxName || !*xlsxName) return XLSX_EXPORT_WRITE_FAILED;
    const std::string temp = tempBeside(xlsxName);
    lxw_workbook *wb = workbook_new(temp.c_str());
    if (!wb) return XLSX_EXPORT_WRITE_FAILED;
    lxw_worksheet *ws = workbook_add_worksheet(wb, kSheetName);
    lxw_error e = ws ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    try {
        if (e == LXW_NO_ERROR) {
            Writer w{*this, wb, ws, Formats(wb, protect != 0), sum, {}, {}};
            e = w.cells();
            w.widths();
            w.names();
            if (protect) worksheet_protect(ws, nullptr, nullptr);
        }
    } catch (const std::bad_alloc &) {
        e = LXW_ERROR_MEMORY_MALLOC_FAILED;
    }
    const lxw_error closed = workbook_close(wb);
    if (e == LXW_NO_ERROR) e = closed;
    if (e != LXW_NO_ERROR || wks_replace_file(temp.c_str(), xlsxName) != 0) {
        std::remove(temp.c_str());
        return e == LXW_ERROR_MEMORY_MALLOC_FAILED ? XLSX_EXPORT_NO_MEMORY : XLSX_EXPORT_WRITE_FAILED;
    }
    return XLSX_EXPORT_OK;
}

#else

short CQuire::sslib_export_to_XLSX(const char *, XlsxExportSummary *summary) {
    if (summary) *summary = XlsxExportSummary{};
    return XLSX_EXPORT_UNAVAILABLE;
}

#endif
