// Formula entry and cell evaluation: formula text in, bytecode and result
// stored; stored bytecode re-run; bytecode back out as text.
//
// Formula texts live in caller buffers of kFormulaTextSize bytes, edited in
// place by the normalisation (upper case, "%", @TODAY, the @CELL argument).
// A text whose normalised form would not fit its buffer is refused.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CQuire.h"
#include "alloc.h"
#include "cell_value.h"
#include "formula_entry.h"
#include "labels.h"
#include "eval/special_values.h"
#include "eval/evaluator.h"
#include "eval/small_programs.h"
#include "sheetfile.h"
#include "wk1/opcodes.h"

namespace {

constexpr int kFormulaTextSize = 2048;  // formula texts and entry bytecode
constexpr int kCellRewriteSize = 240;   // the @CELL rewrite's work buffer
constexpr int kShortCodeSize = 256;     // bytecode of ssEvalFormula
constexpr int kResultTextSize = 256;
constexpr int kPutScratchSize = 2080;   // ssPutCellLabel and ssPutCellFormulaStr

bool isValueOnly(const char *code) { return wk1::readU16(reinterpret_cast<const unsigned char *>(code)) == 0; }

// The number a program consists of, when it is one constant followed by the
// end opcode.
bool singleConstant(const unsigned char *code, double *value) {
    const unsigned length = wk1::readU16(code);
    const unsigned char *p = code + 2;
    if (length >= 10 && p[0] == wk1::OP_NUMBER && p[9] == wk1::OP_END) {
        *value = wk1::readDouble(p + 1);
        return true;
    }
    if (length >= 4 && p[0] == wk1::OP_INTEGER && p[3] == wk1::OP_END) {
        *value = int16_t(wk1::readU16(p + 1));
        return true;
    }
    return false;
}

void buildConstant(unsigned char *code, double value) {
    wk1::writeU16(code, 10);
    code[2] = wk1::OP_NUMBER;
    wk1::writeDouble(code + 3, value);
    code[11] = wk1::OP_END;
}

// ---- normalisation -----------------------------------------------------------

bool endsWithPercent(const char *text) {
    size_t n = std::strlen(text);
    return n > 0 && text[n - 1] == '%';
}

// Writes `replacement` over `count` characters at `at`, if the text then fits
// `capacity` bytes.
bool replaceSpan(char *text, size_t capacity, size_t at, size_t count, const char *replacement) {
    size_t len = std::strlen(text), add = std::strlen(replacement);
    if (len - count + add + 1 > capacity) return false;
    std::memmove(text + at + add, text + at + count, len - at - count + 1);
    std::memcpy(text + at, replacement, add);
    return true;
}

bool startsCellCall(const char *p) {
    return std::strncmp(p, "@CELL", 5) == 0 && std::strncmp(p + 5, "POINTER", 7) != 0;
}

// ---- reading formula text for the @CELL rewrite --------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSeparator(char c) { return c == ',' || c == ';'; }

// The position after the string constant starting at `at` (its closing
// quote, or the end of the text).
size_t skipString(const char *text, size_t at) {
    const char *close = std::strchr(text + at + 1, '"');
    return close ? size_t(close - text) + 1 : std::strlen(text);
}

// True when blanks and then "(" follow the function name at `at`; `open`
// is then the parenthesis.
bool callOpens(const char *text, size_t at, size_t *open) {
    while (isBlank(text[at])) ++at;
    *open = at;
    return text[at] == '(';
}

// The end of the argument starting at `at`: the separator or closing
// parenthesis of its own level, or the end of the text.
size_t argumentEnd(const char *text, size_t at) {
    int depth = 0;
    while (text[at]) {
        char c = text[at];
        if (c == '"') {
            at = skipString(text, at);
            continue;
        }
        if (depth == 0 && (isSeparator(c) || c == ')')) return at;
        if (c == '(') ++depth;
        if (c == ')') --depth;
        ++at;
    }
    return at;
}

struct ArgumentSpan {
    size_t start, length;
};

// True when the parenthesis at `open`, closing the whole span, matches the
// last character of it.
bool wrapsWhole(const char *text, size_t open, size_t end) {
    return text[open] == '(' && end > open + 1 && text[end - 1] == ')' &&
           argumentEnd(text, open + 1) == end - 1;
}

// The second of exactly two arguments of the call opening at `open`, blanks
// and wrapping parentheses taken off. False for any other argument count or
// an unclosed call.
bool secondArgument(const char *text, size_t open, ArgumentSpan *arg) {
    size_t sep = argumentEnd(text, open + 1);
    if (!isSeparator(text[sep])) return false;
    size_t start = sep + 1, end = argumentEnd(text, start);
    if (text[end] != ')') return false;
    for (;;) {
        while (start < end && isBlank(text[start])) ++start;
        while (end > start && isBlank(text[end - 1])) --end;
        if (!wrapsWhole(text, start, end)) break;
        ++start;
        --end;
    }
    arg->start = start;
    arg->length = end - start;
    return true;
}

bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A cell reference as typed: an optional "$", one or two letters, an
// optional "$", digits; nothing else.
bool isCellReference(const char *p, size_t length) {
    size_t i = 0;
    if (i < length && p[i] == '$') ++i;
    size_t letters = 0;
    while (i < length && isLetter(p[i]) && letters < 3) ++i, ++letters;
    if (letters < 1 || letters > 2) return false;
    if (i < length && p[i] == '$') ++i;
    size_t digits = 0;
    while (i < length && isDigit(p[i])) ++i, ++digits;
    return digits > 0 && i == length;
}

// A formula's text result is stored as a label of that text. One that
// starts with an alignment character (from @CELL("prefix", ...), or a
// literal such as "'x") gets a prefix of its own, so that its first
// character stays part of the text.
short putTextResult(CQuire &q, short col, short row, const char *text) {
    if (!isLabelPrefix(text[0])) return q.ssPutLabel(col, row, text);
    char prefixed[kResultTextSize + 1];
    prefixed[0] = '\'';
    copyBounded(prefixed + 1, text, kResultTextSize);
    return q.ssPutLabel(col, row, prefixed);
}

// The @CELL argument rewrite: a second argument that is a single cell X
// becomes X..X, so that the compiler sees a range; a range, a range name or
// any other expression stays. The text is read as the compiler reads it:
// string constants are skipped, arguments end at the separator (`,` or `;`)
// or the closing parenthesis of their own level, and an argument wrapped in
// parentheses is rewritten inside them.
bool rewriteCellArguments(CQuire &q, char *text, size_t capacity) {
    if (!std::strchr(text, '@')) return true;  // no call at all: most formulas
    bool rewritten = false;
    for (size_t pos = 0; text[pos];) {
        if (text[pos] == '"') {
            pos = skipString(text, pos);
            continue;
        }
        size_t open;
        if (text[pos] != '@' || !startsCellCall(text + pos) || !callOpens(text, pos + 5, &open)) {
            ++pos;
            continue;
        }
        ArgumentSpan arg;
        if (secondArgument(text, open, &arg) && isCellReference(text + arg.start, arg.length)) {
            char cell[kCellRewriteSize];
            if (arg.length < sizeof cell) {
                std::memcpy(cell, text + arg.start, arg.length);
                cell[arg.length] = '\0';
                char doubled[2 * kCellRewriteSize + 3];
                std::snprintf(doubled, sizeof doubled, "%s..%s", cell, cell);
                if (!wkslr(q.fileContext, cell)) {
                    if (!replaceSpan(text, capacity, arg.start, arg.length, doubled)) return false;
                    rewritten = true;
                }
            }
        }
        pos = open + 1;  // calls inside the arguments come next
    }
    return !rewritten || std::strlen(text) < size_t(kCellRewriteSize);
}

// The normalisation after upper-casing, in a buffer of `capacity` bytes.
// False when the text would outgrow the buffer or the @CELL rewrite buffer;
// the text is then unusable.
bool atSpecialBounded(CQuire &q, char *text, size_t capacity) {
    if (endsWithPercent(text)) {
        size_t n = std::strlen(text);
        if (!replaceSpan(text, capacity, n - 1, 1, "/100")) return false;
    }
    if (std::strcmp(text, "@TODAY()") == 0) {
        if (!replaceSpan(text, capacity, 0, std::strlen(text), "@INT(@NOW())")) return false;
    }
    return rewriteCellArguments(q, text, capacity);
}

}  // namespace

void CQuire::ssFormUpr(char *text) {
    bool inString = false;
    for (char *p = text; *p; ++p) {
        if (*p == '"')
            inString = !inString;
        else if (!inString && *p >= 'a' && *p <= 'z')
            *p = char(*p - 'a' + 'A');
    }
}

void CQuire::ssAtSpecial(char *text) { atSpecialBounded(*this, text, kFormulaTextSize); }

// ---- entry -------------------------------------------------------------------

namespace {

// Steps 2 to 6 of entry: normalise, compile (or take the leading number of
// a refused text), then evaluate unless the program is one constant, which
// becomes the value-only marker.
short compileAndEvaluate(CQuire &q, short col, short row, char *text, size_t capacity,
                         unsigned char *code, ResultType *result) {
    q.ssFormUpr(text);
    if (!atSpecialBounded(q, text, capacity)) return 0;
    if (wksfe(q.fileContext, col, row, text, reinterpret_cast<char *>(code), kFormulaTextSize) != 0) {
        double number = std::atof(text);
        if (number == 0.0) return 0;
        buildConstant(code, number);
    }
    double constant;
    if (singleConstant(code, &constant)) {
        result->type = TYPE_NUMBER;
        result->value = constant;
        wk1::writeU16(code, 0);
        return 1;
    }
    return q.ssEvalForm(col, row, reinterpret_cast<char *>(code), result) == 0 ? 1 : 0;
}

// Stores a formula and its result; false when something could not be
// stored, so that entry does not report a formula it did not keep.
bool putResultChecked(CQuire &q, short col, short row, ResultType *result, const char *code) {
    q.ssDelContents(col, row);
    if (isValueOnly(code)) return q.ssPutValue(col, row, result->value) == 1;
    if (q.ssPutCellFormulaBin(col, row, code) != 1) return false;
    switch (result->type) {
        case TYPE_TEXT: return putTextResult(q, col, row, result->text) == 1;
        case TYPE_NUMBER: return q.ssPutValue(col, row, result->value) == 1;
        case TYPE_ERR_RESULT:
        case TYPE_NA_RESULT: {
            // Stored as recalculation stores it, and as a reload gives it
            // back: a number holding the pattern, with its bit.
            MemCell *cell = q.ssGetCellAddr(col, row);
            if (!cell) return false;
            storeNumber(cell, result->type == TYPE_ERR_RESULT ? errDouble() : naDouble());
            return true;
        }
        default: return true;
    }
}

short calcFormBounded(CQuire &q, short col, short row, char *text, size_t capacity,
                      ResultType *result, char store) {
    auto *code = static_cast<unsigned char *>(quirePoolTake(kFormulaTextSize));
    if (!code) {
        q.sslib_mem_err("ssCalcForm");
        return 0;
    }
    short ok = compileAndEvaluate(q, col, row, text, capacity, code, result);
    if (ok && store && !putResultChecked(q, col, row, result, reinterpret_cast<char *>(code)))
        ok = 0;
    quirePoolGive(code, kFormulaTextSize);
    return ok;
}

short strToFormulaBounded(CQuire &q, short col, short row, char *text, size_t capacity) {
    char *resultText = static_cast<char *>(quirePoolTake(kResultTextSize));
    if (!resultText) {
        q.sslib_mem_err("ssStrToFormula");
        return 0;
    }
    resultText[0] = '\0';
    ResultType result{TYPE_NUMBER, 0.0, resultText};
    short ok = calcFormBounded(q, col, row, text, capacity, &result, 1);
    quirePoolGive(resultText, kResultTextSize);
    return ok;
}

}  // namespace

short CQuire::ssStrToFormula(short col, short row, char *text) {
    return strToFormulaBounded(*this, col, row, text, kFormulaTextSize);
}

short CQuire::ssCalcForm(short col, short row, char *text, ResultType *result, char store) {
    return calcFormBounded(*this, col, row, text, kFormulaTextSize, result, store);
}

void CQuire::ssPutResult(short col, short row, ResultType *result, char *code) {
    putResultChecked(*this, col, row, result, code);
}

// ---- evaluation of a stored formula ----------------------------------------------

namespace {

// The new result replaces the previous one; the formula stays. A number is
// stored as ssPutValue would store it, a text as putTextResult does.
void storeEvaluation(CQuire &q, MemCell *cell, short col, short row, const ResultType &result) {
    if ((cell->Flag & CELL_TEXT) && cell->text) quireFree(cell->text);
    cell->value = 0.0;
    cell->Flag &= ~(CELL_TEXT | CELL_NUMBER | CELL_ERROR_MASK);
    cell->Flag |= CELL_UPDATED;
    if (result.type == TYPE_TEXT) {
        putTextResult(q, col, row, result.text);
        return;
    }
    storeNumber(cell, result.value);
    if (result.type == TYPE_ERR_RESULT || result.type == TYPE_NA_RESULT) cell->Flag |= result.type;
}

}  // namespace

// The cell is looked up once: evaluation reads cells but never creates or
// deletes one, so it is still there to take the result.
short CQuire::ssEvalCellValue(short col, short row) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (!cell || cell->formIndex < 0 || cell->formIndex >= formTabSize) return 0;
    const char *code = formTab[cell->formIndex].code;
    if (!code) return 0;
    // The common small formulas give no text and need no result buffer.
    ResultType quick{TYPE_NUMBER, 0.0, nullptr};
    if (evalSmallArithmetic(*this, col, row, code, &quick)) {
        storeEvaluation(*this, cell, col, row, quick);
        return 0;
    }
    char *resultText = static_cast<char *>(quirePoolTake(kResultTextSize));
    if (!resultText) {
        // Not 0: the cell was not evaluated and keeps its previous result,
        // which a recalculation must not take for a fresh one.
        sslib_mem_err("ssEvalCellValue");
        return 1;
    }
    resultText[0] = '\0';
    ResultType result{TYPE_NUMBER, 0.0, resultText};
    short rc = evalOnStack(*this, col, row, code, &result);
    if (rc == 0) {
        storeEvaluation(*this, cell, col, row, result);
        // A text result that could not be stored (memory ran out) leaves
        // the cell without a result: that is no success.
        if (result.type == TYPE_TEXT) {
            const MemCell *stored = ssGetCellAddr(col, row);
            if (!(stored && (stored->Flag & CELL_TEXT))) rc = 1;
        }
    }
    quirePoolGive(resultText, kResultTextSize);
    return rc;
}

// ---- formulas as text ------------------------------------------------------------

// The text of formula-table entry `index`, written for the cell (col, row).
// A program longer than the work buffer (possible from a host or a file) is
// written from the entry itself: a cut copy would keep a length prefix
// promising bytes past its end.
void CQuire::ssFormToStr(short col, short row, short index, char *out) {
    out[0] = '\0';
    if (!formTab || index < 0 || index >= formTabSize || !formTab[index].code) return;
    size_t len = formTab[index].length;
    char work[kFormulaTextSize];
    if (len > sizeof work) {
        wksfr(fileContext, col, row, formTab[index].code, out, kFormulaTextSize);
        return;
    }
    std::memcpy(work, formTab[index].code, len);
    std::memset(work + len, 0, sizeof work - len);
    wksfr(fileContext, col, row, work, out, kFormulaTextSize);
}

// The value of a formula text evaluated at A1, storing nothing; false when
// the text does not compile or its result is not a number.
bool evalFormulaValue(CQuire &q, const char *text, double *value) {
    char code[kShortCodeSize];
    char resultText[kResultTextSize] = "";
    if (wksfe(q.fileContext, 0, 0, text, code, kShortCodeSize) != 0) return false;
    ResultType result{TYPE_NUMBER, 0.0, resultText};
    if (q.ssEvalForm(0, 0, code, &result) != 0 || result.type != TYPE_NUMBER) return false;
    *value = result.value;
    return true;
}

// A text that does not compile, or whose result is no number, gives ERR.
double CQuire::ssEvalFormula(char *text) {
    double value;
    return evalFormulaValue(*this, text, &value) ? value : errDouble();
}

int CQuire::ssSpecial(int number) {
    ssEPrintf("%d", number);
    return 1;
}

// ---- putting a cell together with its format byte ------------------------------

void CQuire::ssPutCellFormat(short col, short row, short format) {
    MemCell *cell = ssGetCellAddr(col, row);
    if (cell) cell->format = static_cast<unsigned char>(format);
}

short CQuire::ssPutCellInt(short col, short row, short format, short value) {
    short rc = ssPutValue(col, row, double(value));
    ssPutCellFormat(col, row, format);
    return rc;
}

void CQuire::ssPutCellBlank(short col, short row, short format) {
    ssPutBlank(col, row);
    ssPutCellFormat(col, row, format);
}

short CQuire::ssPutCellDbl(short col, short row, short format, double value) {
    ssDeleteCell(col, row);
    short rc = ssPutValue(col, row, value);
    ssPutCellFormat(col, row, format);
    return rc;
}

// A text without an alignment prefix (or the "|" of a non-printing label) is
// made left-aligned.
short CQuire::ssPutCellLabel(short col, short row, short format, const char *text) {
    char scratch[kPutScratchSize];
    bool hasPrefix = text[0] == '"' || text[0] == '\'' || text[0] == '^' || text[0] == '|';
    size_t len = std::strlen(text), extra = hasPrefix ? 0 : 1;
    if (len + extra + 1 > sizeof scratch) return 0;
    scratch[0] = '\'';
    std::memcpy(scratch + extra, text, len + 1);
    short rc = ssPutLabel(col, row, scratch);
    ssPutCellFormat(col, row, format);
    return rc;
}

short CQuire::ssPutCellFormulaStr(short col, short row, short format, const char *text) {
    char scratch[kPutScratchSize];
    size_t len = std::strlen(text);
    if (len + 1 > sizeof scratch) return 0;
    std::memcpy(scratch, text, len + 1);
    short rc = strToFormulaBounded(*this, col, row, scratch, sizeof scratch);
    ssPutCellFormat(col, row, format);
    return rc;
}
