// The three kinds of field: a number, a text, the text result of a formula.
#include "report_fields.h"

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

// Some C runtimes write at least three exponent digits (1.23457e+006);
// reports always carry two unless more are needed.
void twoDigitExponent(char *text) {
    char *e = std::strchr(text, 'e');
    if (!e || (e[1] != '+' && e[1] != '-')) return;
    char *digits = e + 2;
    while (digits[0] == '0' && std::strlen(digits) > 2)
        std::memmove(digits, digits + 1, std::strlen(digits));
}

// Numbers are written the way a standard stream writes a double by default:
// six significant digits, general notation, and inf and nan with their sign
// (spelled out here, as not every C runtime spells them so).
void numberField(const FieldTarget &out, double value) {
    char text[32];
    if (std::isfinite(value)) {
        std::snprintf(text, sizeof text, "%g", value);
        twoDigitExponent(text);
    } else {
        std::snprintf(text, sizeof text, "%s%s", std::signbit(value) ? "-" : "",
                      std::isnan(value) ? "nan" : "inf");
    }
    emit(out, text);
    if (out.items) out.items->add(text);
}

void textField(CQuire &q, short col, short row, FieldRules rules, const FieldTarget &out) {
    char display[kDisplaySize];
    q.sslib_get_data_from_SS_for_disp(short(col + 1), short(row + 1), display);
    q.ssStripLabelStart(display);
    const char *text = rules == FieldRules::Report ? trimLeading(display) : display;
    emit(out, text);
    collectText(out, text, col, rules);
}

// A formula whose result is text (or an error kept as no number) shows its
// stored result; the apostrophe of a left-aligned result is not written.
void formulaTextField(CQuire &q, short col, short row, FieldRules rules,
                      const FieldTarget &out) {
    char display[kDisplaySize] = "";
    if (const char *stored = q.sslib_get_data_from_SS_cell(q.ssGetCellAddr(col, row)))
        copyBounded(display, stored[0] == '\'' ? stored + 1 : stored, sizeof display);
    const char *text = rules == FieldRules::Report ? trimLeading(display) : display;
    emit(out, text);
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
        textField(q, col, row, rules, out);
    else
        formulaTextField(q, col, row, rules, out);
}
