// The three kinds of field: a number, a text, the text result of a formula.
#include "report_fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "labels.h"

namespace {

constexpr size_t kDisplaySize = 1024;

bool isLineSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A text that is nothing but whitespace stays as it is.
const char *trimLeading(const char *text) {
    const char *p = text;
    while (isLineSpace(*p)) ++p;
    return *p ? p : text;
}

bool isRuleLine(const char *text) {
    return std::strncmp(text, "***", 3) == 0 || std::strncmp(text, "---", 3) == 0;
}

void emit(const FieldTarget &out, const char *text) {
    out.file->write(text, std::strlen(text));
    out.file->write(out.separator, out.separatorLength);
}

// A text that starts with an alignment character ('abc, the label ''abc) is
// written with an apostrophe before it: the import takes a leading
// alignment character for the prefix, and gives the same label back.
void emitText(const FieldTarget &out, const char *text) {
    if (isLabelPrefix(text[0])) out.file->write("'", 1);
    emit(out, text);
}

// An empty text is an item only inside the row's data columns, and only
// once the row has a first item.
void collectText(const FieldTarget &out, const char *text, short col, FieldRules rules) {
    if (!out.items) return;
    const bool equipment = rules == FieldRules::Equipment;
    if (!equipment && isRuleLine(text)) return;
    if (text[0] == '\0') {
        const int lastDataColumn = equipment ? 9 : 52;
        if (col < 1 || col > lastDataColumn || out.items->count() == 0) return;
    }
    out.items->add(text);
}

// Numbers are written as the shortest text that reads back as the same
// double (at most 17 significant digits: 1367340.12, 0.1, 1e-300), so a
// report loses nothing. -0 is written as 0. ERR and NA, kept in a number as
// +infinity and -infinity, are written by name, and so is a NaN, which no
// calculation of the engine gives as a valid result.
void numberText(double value, char *text, size_t size) {
    if (std::isnan(value) || value == HUGE_VAL) {
        std::snprintf(text, size, "ERR");
    } else if (value == -HUGE_VAL) {
        std::snprintf(text, size, "NA");
    } else {
        if (value == 0.0) value = 0.0;  // drops the sign of -0
        std::to_chars_result r = std::to_chars(text, text + size - 1, value);
        *r.ptr = '\0';
    }
}

void numberField(const FieldTarget &out, double value) {
    char text[32];
    numberText(value, text, sizeof text);
    emit(out, text);
    if (out.items) out.items->add(text);
}

// A zero number shows as its display text (0.00); -0 shows as 0, as it
// does in a number field.
void textField(CQuire &q, short col, short row, FieldRules rules, const FieldTarget &out,
               bool zeroNumber) {
    char display[kDisplaySize];
    q.sslib_get_data_from_SS_for_disp(short(col + 1), short(row + 1), display);
    q.ssStripLabelStart(display);
    if (zeroNumber && display[0] == '-') std::memmove(display, display + 1, std::strlen(display));
    const char *text = rules == FieldRules::Report ? trimLeading(display) : display;
    emitText(out, text);
    collectText(out, text, col, rules);
}

// A formula whose result is text (or an error kept as no number) shows its
// stored result; the apostrophe of a left-aligned result is not written.
// ERR and NA are named.
void formulaTextField(CQuire &q, short col, short row, FieldRules rules,
                      const FieldTarget &out) {
    char display[kDisplaySize] = "";
    MemCell *cell = q.ssGetCellAddr(col, row);
    if (cell && (cell->Flag & CELL_NA))
        copyBounded(display, "NA", sizeof display);  // the grid shows ERR for both
    else if (const char *stored = q.sslib_get_data_from_SS_cell(cell))
        copyBounded(display, stored[0] == '\'' ? stored + 1 : stored, sizeof display);
    const char *text = rules == FieldRules::Report ? trimLeading(display) : display;
    emitText(out, text);
    if (out.items) out.items->add(text);
}

}  // namespace

void exportField(CQuire &q, short col, short row, FieldRules rules, const FieldTarget &out) {
    double value = 0.0;
    const bool number = q.sslib_get_double_from_SS(short(col + 1), short(row + 1), &value) == 1;
    const bool formula = q.sslib_is_formula(short(col + 1), short(row + 1)) == 1;
    // A NaN compares unequal to 0 and is written as a number.
    if (value != 0.0 || (number && formula))
        numberField(out, value);
    else if (!formula)
        textField(q, col, row, rules, out, number);
    else
        formulaTextField(q, col, row, rules, out);
}
