// quire eval: one formula, evaluated in an empty sheet.
#include <cstring>
#include <memory>

#include "CQuire.h"
#include "cell_view.h"
#include "commands.h"
#include "exit_codes.h"
#include "textsheet.h"
#include "report.h"
#include "worksheet_io.h"

namespace {

// The formula goes into the sheet's last cell, which no formula names by
// accident: '+A1' reads the empty A1 instead of the formula itself.
constexpr short kEvalCol = 255, kEvalRow = 8191;

struct EvalOptions {
    std::string formula;
    int decimals = 2;
};

int runEval(const EvalOptions &o, const Io &io) {
    Reporter report(io.err, "eval");
    if (o.formula.find_first_not_of(" \t") == std::string::npos) {
        report.error("", "no formula given");
        return kExitUsage;
    }
    if (o.formula.size() >= sizeof(GRIDCELL{}.text)) {
        report.error("", "the formula is longer than " +
                             std::to_string(sizeof(GRIDCELL{}.text) - 1) + " characters");
        return kExitDataErr;
    }
    Workbook book;
    CQuire &engine = *book.engine;
    if (!engine.sslib_new()) {
        report.error("", "out of memory");
        return kExitIoErr;
    }
    auto cell = std::make_unique<GRIDCELL>();
    // A text that does not start like a formula ("5", "1E3", "#NOT#0") is one
    // here. The parentheses keep a leading #NOT#, which binds more loosely
    // than a unary +, whole.
    const std::string text =
        engine.sslib_is_formulastr(o.formula.c_str()) ? o.formula : "+(" + o.formula + ")";
    if (text.size() >= sizeof cell->text) {
        report.error("", "the formula is too long");
        return kExitDataErr;
    }
    std::memcpy(cell->text, text.data(), text.size());
    const short gc = kEvalCol + 1, gr = kEvalRow + 1;
    if (engine.sslib_put_data_into_SS(gc, gr, cell.get(), 1) != 1 ||
        !engine.sslib_is_formula(gc, gr)) {
        report.error("", "not a valid formula: " +
                             textsheet::formulaProblem(engine, kEvalCol, kEvalRow, o.formula) + ": " +
                             o.formula);
        return kExitDataErr;
    }
    engine.sslib_put_decimal(gc, gr, gc, gr, static_cast<unsigned char>(o.decimals));
    engine.sslib_recalc(1);  // entry alone leaves a formula of blank cells without a number
    std::fprintf(io.out, "%s\n", viewCell(engine, kEvalCol, kEvalRow, false).text.c_str());
    return finishOutput(io, "eval", kExitOk);
}

}  // namespace

void addEvalCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<EvalOptions>();
    CLI::App *cmd = app.add_subcommand("eval", "evaluate one formula and print its value");
    cmd->footer(
        "FORMULA is written as typed into a cell, for instance '+3*4' or\n"
        "'@SUM(1,2,3)'; it is taken as a formula even without a leading + or @.\n"
        "It is evaluated in an empty sheet; the value is printed as the cell\n"
        "shows it: a number with N decimals, a text, ERR or NA.\n"
        "Example: quire eval '@PMT(100000,0.08/12,360)'");
    cmd->add_option("FORMULA", o->formula, "the formula")->required();
    cmd->add_option("--decimals", o->decimals, "decimals shown (0 to 15)")
        ->check(CLI::Range(0, 15))
        ->capture_default_str();
    cmd->callback([o, io, &rc] { rc = runEval(*o, io); });
}
