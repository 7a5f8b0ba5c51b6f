// What a cell holds and how contents go in and come out: numbers, labels,
// formulas with their last result, ERR and NA, display decimals and the
// state bits.
#include <cmath>
#include <cstring>

#include "CQuire.h"
#include "alloc.h"
#include "cell_lookup.h"
#include "cell_value.h"
#include "formula_table.h"
#include "eval/special_values.h"
#include "labels.h"

char *copyBounded(char *dest, const char *text, unsigned long size) {
    if (size == 0) return dest;
    unsigned long n = 0;
    while (n + 1 < size && text[n]) {
        dest[n] = text[n];
        ++n;
    }
    dest[n] = '\0';
    return dest;
}

namespace {

// Readers hand out labels through 256-byte evaluation buffers.
constexpr unsigned long kLabelBuffer = 256;

bool hasError(const MemCell *cell) { return (cell->Flag & CELL_ERROR_MASK) != 0; }

void dropText(MemCell *cell) {
    if ((cell->Flag & CELL_TEXT) && cell->text) quireFree(cell->text);
    cell->Flag &= ~CELL_TEXT;
    cell->value = 0.0;
}

// A stored label keeps its prefix; text without one is left-aligned.
char *labelCopy(const char *text) {
    if (isLabelPrefix(text[0])) return quireStrdup(text);
    size_t len = std::strlen(text);
    char *copy = static_cast<char *>(quireAlloc(len + 2));
    if (!copy) return nullptr;
    copy[0] = '\'';
    std::memcpy(copy + 1, text, len + 1);
    return copy;
}

}  // namespace

// ---- putting contents ------------------------------------------------------

// A non-finite double makes the cell ERR or NA (storeNumber).
short CQuire::ssPutValue(short col, short row, double value) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell && !(cell = ssCreateCell(col, row))) return 0;
    dropText(cell);
    storeNumber(cell, value);
    cell->Flag |= CELL_UPDATED;
    return 1;
}

// The copy is made before the old text goes, so that a caller may pass the
// cell's own text. A label is no error: ERR and NA bits go with the number.
short CQuire::ssPutLabel(short col, short row, const char *text) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell && !(cell = ssCreateCell(col, row))) return 0;
    char *copy = labelCopy(text ? text : "");
    cell->Flag &= ~(CELL_NUMBER | CELL_ERROR_MASK);
    dropText(cell);
    if (!copy) {
        sslib_mem_err("ssPutLabel");
        return -1;
    }
    cell->text = copy;
    cell->Flag |= CELL_TEXT | CELL_UPDATED;
    return 1;
}

namespace {

// Releasing the old formula may free its bytecode; when the caller passes
// that very bytecode (the cell's own, from ssGetCellFormulaBin), it is copied
// first so that the new entry is made from live bytes.
bool replaceFormula(CQuire &q, MemCell *cell, short col, short row, const char *code) {
    char *own = nullptr;
    const FormEntry &old = q.formTab[cell->formIndex];
    if (code == old.code && old.refCount == 1) {
        own = static_cast<char *>(quireAlloc(old.length));
        if (!own) {
            q.sslib_mem_err("ssPutCellFormulaBin");
            return false;
        }
        std::memcpy(own, old.code, old.length);
        code = own;
    }
    cell->calcIndex = q.ssDelInCalcTbl(col, row, cell->calcIndex);
    releaseFormulaRef(q, cell->formIndex);
    cell->formIndex = q.ssAddToFormTbl(code);
    quireFree(own);
    return cell->formIndex != -1;
}

}  // namespace

// Stores formula bytecode in the formula table and enters the cell in the
// calc table. The cell's value, text and error bits stay: until evaluated,
// the cell shows its previous content as the formula's result.
short CQuire::ssPutCellFormulaBin(short col, short row, const char *code) {
    if (!code) return 1;
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell && !(cell = ssCreateCell(col, row))) return 0;
    if (cell->formIndex < 0) {
        cell->formIndex = ssAddToFormTbl(code);
        if (cell->formIndex == -1) return 0;
    } else if (!replaceFormula(*this, cell, col, row, code)) {
        return 0;
    }
    cell->Flag |= CELL_FORMULA;
    cell->calcIndex = ssAddToCalcTbl(col, row);
    return cell->calcIndex != 0 ? 1 : 0;
}

short CQuire::ssPutBlank(short col, short row) {
    ssDelContents(col, row);
    return ssCreateCell(col, row) ? 1 : 0;
}

short CQuire::ssDelContents(short col, short row) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell) return 0;
    if (cell->formIndex >= 0) {
        releaseFormulaRef(*this, cell->formIndex);
        ssDelInCalcTbl(col, row, cell->calcIndex);
    }
    sslib_del_one_cell(col, row);
    return 1;
}

short CQuire::ssPutDecimal(short col, short row, unsigned char decimals) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell && !(cell = ssCreateCell(col, row))) return 0;
    cell->attr.decimals = decimals;
    cell->Flag |= CELL_UPDATED;
    return 1;
}

short CQuire::ssGetDecimal(short col, short row, unsigned char *decimals) {
    *decimals = 2;
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell && !(cell = ssCreateCell(col, row))) return 0;
    *decimals = cell->attr.decimals;
    return 1;
}

short CQuire::ssPutCellFlag(short col, short row, unsigned char flag) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell && !(cell = ssCreateCell(col, row))) return 0;
    // The text bit says which member of the cell's value the store owns: a
    // text dropped by the new byte is freed, and a number read as text
    // through a new text bit would be its bits taken for a pointer.
    const bool hadText = (cell->Flag & CELL_TEXT) != 0, hasText = (flag & CELL_TEXT) != 0;
    if (hadText && !hasText) {
        if (cell->text) quireFree(cell->text);
        cell->value = 0.0;
    } else if (!hadText && hasText) {
        cell->text = nullptr;
    }
    cell->Flag = flag;
    return flag;
}

// ---- reading contents ------------------------------------------------------

short CQuire::ssGetCellFlag(short col, short row) {
    MemCell *cell = ssGetCellAddr(col, row);
    return cell ? cell->Flag : 0;
}

short CQuire::ssGetRecalcIndex(short col, short row) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell || !(cell->Flag & CELL_FORMULA) || cell->formIndex == -1) return 0;
    return short(cell->calcIndex);
}

char *CQuire::ssGetCellFormulaBin(short col, short row) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell || cell->formIndex < 0 || cell->formIndex >= formTabSize) return nullptr;
    return formTab[cell->formIndex].code;
}

short CQuire::ssGetCellDbl(short col, short row, double *out) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell || !(cell->Flag & CELL_NUMBER) || hasError(cell)) return 0;
    *out = cell->value;
    return 1;
}

// Numbers outside the 16-bit range give its nearest end; a NaN gives 0.
short CQuire::ssGetCellInt(short col, short row, short *out) {
    double v;
    if (!ssGetCellDbl(col, row, &v)) return 0;
    v = std::trunc(v);
    if (std::isnan(v))
        *out = 0;
    else if (v > 32767.0)
        *out = 32767;
    else if (v < -32768.0)
        *out = -32768;
    else
        *out = short(v);
    return 1;
}

double CQuire::ssGetValue(short col, short row) {
    double v;
    return ssGetCellDbl(col, row, &v) ? v : 0.0;
}

double CQuire::ssGetValueMod(short col, short row) {
    double v;
    return ssGetCellDbl(col, row, &v) ? v : 1e38;
}

short CQuire::ssGetCellLabel(short col, short row, char *out) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell || !(cell->Flag & CELL_TEXT) || hasError(cell)) return 0;
    copyBounded(out, cell->text ? cell->text : "", kLabelBuffer);
    return 1;
}

short CQuire::ssGetCellFormulaStr(short col, short row, char *out) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell || cell->formIndex == -1 || !(cell->Flag & CELL_FORMULA)) return 0;
    ssFormToStr(col, row, cell->formIndex, out);
    return 1;
}

// The reader the evaluator and the @functions use: a type code with the
// number, or the text without its prefix character.
unsigned char CQuire::ssGetCellValue(short col, short row, double *value, char **text) {
    static char empty[1] = {0};
    return cellValueOf(cachedCell(*this, col, row), value, text, empty);
}
