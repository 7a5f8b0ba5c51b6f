/*
 * Turns one engine cell into the text, alignment and kind that the outputs show, and measures the
 * width of such text. The cell's flags decide the case, in the order error, number, text; numbers
 * are then formatted by the engine and tidied here. What the cell shows and what would be typed to
 * enter it again are kept apart, since the first may be rounded or lack its prefix.
 */
#include "cell_view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CQuire.h"
#include "report.h"

namespace {

// The widest number text shown; wider ones become asterisks, as a grid
// column too narrow for its number shows them.
constexpr int kNumberWidth = 21;

}  // namespace

std::string numberText(CQuire &engine, double value, unsigned char format,
                       unsigned char decimals) {
    if (!std::isfinite(value)) return "ERR";  // asterisks would say "too wide"
    // The default format, protected or not, shows the cell's decimals.
    if ((format & 0x7F) == 0x7F) format = static_cast<unsigned char>(decimals > 15 ? 15 : decimals);
    char out[kNumberWidth + 8];
    engine.ssFmtConv(value, out, kNumberWidth, static_cast<char>(format));
    std::string text = out;
    // A text of blanks only has no last character to keep and becomes empty.
    size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    // A sign followed by nothing but zeros and punctuation is dropped: "-0.00" becomes "0.00",
    // while "-0.05" keeps its sign because of the 5.
    if (text.size() > 1 && text[0] == '-' &&
        text.find_first_not_of("0.,%", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

CellView viewCell(CQuire &engine, short col, short row, bool formulas) {
    CellView v;
    MemCell *cell = engine.ssGetCellAddr(col, row);
    if (!cell) return v;
    v.exists = true;
    // The sslib_ calls count from 1, ssGetCellAddr from 0: B3 is column 1, row 2 there and 2, 3
    // here.
    const short gc = short(col + 1), gr = short(row + 1);
    const bool formula = engine.sslib_is_formula(gc, gr) != 0;
    if (formula) {
        char disp[1024];
        engine.sslib_get_data_from_SS_for_disp(gc, gr, disp);
        v.formula = disp;
    }
    // ERR wins when both flags are set. Both are tested before the number flag, so such a cell
    // never sets hasNumber.
    v.err = (cell->Flag & CELL_ERR) != 0;
    v.na = !v.err && (cell->Flag & CELL_NA) != 0;
    if (v.err || v.na) {
        v.text = v.err ? "ERR" : "NA";
        v.align = Align::Right;
    } else if (cell->Flag & CELL_NUMBER) {
        v.hasNumber = true;
        v.number = cell->value;
        v.text = numberText(engine, cell->value, cell->format, cell->attr.decimals);
        v.align = Align::Right;
    } else if ((cell->Flag & CELL_TEXT) && cell->text) {
        // The first character may be an alignment prefix, which is not shown: "^Total" shows Total
        // centred, while `typed` keeps the whole text.
        const char *t = cell->text;
        if (*t == '"') v.align = Align::Right;
        if (*t == '^') v.align = Align::Centre;
        v.text = (*t == '\'' || *t == '"' || *t == '^' || *t == '\\') ? t + 1 : t;
        v.typed = t;
    }
    if (formula) {
        v.kind = CellKind::Formula;
        // Replaces the text result that a formula cell may have left in `typed` above.
        v.typed = v.formula;
        if (formulas) {
            v.text = v.formula;
            v.align = Align::Left;
        }
    } else if (v.hasNumber) {
        v.kind = CellKind::Number;
        v.typed = textsheet::shortestNumber(v.number);
    } else if (!v.typed.empty() || (cell->Flag & CELL_TEXT)) {
        // A text cell without a stored text is still a label, an empty one.
        v.kind = CellKind::Label;
    } else if (v.err || v.na) {
        // An error or NA value without a formula of its own is given the formula that yields it.
        v.kind = CellKind::Formula;
        v.typed = v.err ? "@ERR" : "@NA";
    }
    return v;
}

// A well-formed UTF-8 sequence is one character, and so is every other
// byte, as the string functions count them.
size_t displayWidth(const std::string &text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n) {
        // Plain ASCII skips the sequence check. A malformed byte gives 0 and is stepped over
        // singly, so the loop always advances.
        const size_t bytes = static_cast<unsigned char>(text[i]) >= 0x80 ? utf8Sequence(text, i) : 0;
        i += bytes ? bytes : 1;
    }
    return n;
}
