#include "cell_entry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "CQuire.h"
#include "sheetfile.h"
#include "textsheet.h"

namespace textsheet {
namespace {

// Entries of the formula table: different formulas a sheet can hold.
constexpr int kDifferentMax = 32704;

bool formulaTableFull(const CQuire &engine) {
    if (!engine.formTab || engine.formTabSize < kDifferentMax) return false;
    for (int i = 1; i < engine.formTabSize; ++i)
        if (engine.formTab[i].refCount == 0) return false;
    return true;
}

// A range where a value is wanted: "A1..A2" outside every call's parentheses.
bool bareRange(const std::string &text) {
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') {
            // A call's parentheses follow its name; a bare group does not.
            const bool call = i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) != 0);
            depth += call ? 1 : 0;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (depth == 0 && c == '.' && text[i + 1] == '.') {
            return true;
        }
    }
    return false;
}

}  // namespace

EntryResult enterText(CQuire &engine, short col, short row, const std::string &text,
                      long formulaCells) {
    EntryResult result;
    auto cell = std::make_unique<GRIDCELL>();
    std::memset(cell.get(), 0, sizeof *cell);
    std::memcpy(cell->text, text.data(), std::min(text.size(), kCellTextMax));
    result.formula = engine.sslib_is_formulastr(cell->text) != 0;
    const short gc = short(col + 1), gr = short(row + 1);
    // The engine's own choice (mode -1) takes "$B$1*2" for a label; the
    // sheet's rule, which does not, says formula with mode 1.
    const bool stored =
        engine.sslib_put_data_into_SS(gc, gr, cell.get(), result.formula ? 1 : -1) >= 0;
    if (result.formula && (!stored || !engine.sslib_is_formula(gc, gr))) {
        // The engine keeps a leading number of a text it cannot compile; a
        // sheet typed by hand wants the mistake shown instead.
        engine.sslib_del_one_cell(col, row);
        if (!formulaCompiles(engine, col, row, text)) {
            result.entry = Entry::NotFormula;
            result.problem = "not a valid formula: " + formulaProblem(engine, col, row, text);
        } else if (bareRange(text)) {
            result.entry = Entry::CannotStand;
            result.problem = "a range stands where a value is wanted (use it inside a "
                             "function such as @SUM)";
        } else if (formulaCells >= kMaxFormulaCells || formulaTableFull(engine)) {
            result.entry = Entry::NoRoom;
            result.problem = "the sheet holds at most 32,766 formula cells, 32,704 of them "
                             "different";
        } else {
            result.entry = Entry::CannotStand;
            result.problem = "compiles, but cannot be stored or evaluated in this cell";
        }
        return result;
    }
    if (!stored) {
        result.entry = Entry::NotStored;
        result.problem = "could not be stored (out of memory)";
    }
    return result;
}

std::string movedFormula(CQuire &engine, short col, short row, short toCol, short toRow) {
    const char *code = engine.ssGetCellFormulaBin(col, row);
    if (!code) return "";
    char text[2048];
    if (wksfr(engine.fileContext, toCol, toRow, code, text, short(sizeof text)) != 0) return "";
    return text;
}

}  // namespace textsheet
