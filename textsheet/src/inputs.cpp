// Inputs given outside the sheet: "TARGET=TEXT", put into a cell that keeps
// its display format.
#include "CQuire.h"
#include "cell_entry.h"
#include "textsheet.h"

namespace textsheet {

bool setCell(CQuire &engine, const std::string &target, const std::string &text,
             std::string *error) {
    auto fail = [&](const std::string &why) {
        if (error) *error = why;
        return false;
    };
    short col, row, col2, row2;
    // A range or range name is accepted as the target, but the text goes into its first corner
    // only: for B2..C5 that is B2.
    if (!parseRange(engine, target, &col, &row, &col2, &row2))
        return fail("'" + target + "' is no cell address (A1 to IV8192) and no range name");
    if (text.size() > kCellTextMax)
        return fail(target + ": the text is longer than " + std::to_string(kCellTextMax) +
                    " characters");
    // The format is read before enterText and put back after it, because the entry may set
    // another. With no cell here before, format is -1 and the new cell keeps what enterText gave
    // it.
    const MemCell *before = engine.ssGetCellAddr(col, row);
    const int format = before ? before->format : -1;
    const EntryResult r = enterText(engine, col, row, text);
    if (r.entry != Entry::Stored) return fail(target + ": " + r.problem + ": " + text);
    MemCell *cell = engine.ssGetCellAddr(col, row);
    if (cell && format >= 0) cell->format = static_cast<unsigned char>(format);
    return true;
}

bool setAssignment(CQuire &engine, const std::string &assignment, std::string *error) {
    // Only the first equals sign divides, so B2=+A1=3 puts +A1=3 into B2. An empty text after the
    // sign is passed on.
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        if (error) *error = "'" + assignment + "' is not ADDRESS=VALUE or NAME=VALUE";
        return false;
    }
    return setCell(engine, assignment.substr(0, eq), assignment.substr(eq + 1), error);
}

bool reportCircular(CQuire &engine, const std::string &name, const Options &options) {
    // circular is an index into CalcTable; zero or less is taken as no loop, and the upper test
    // keeps the read inside the table.
    if (!engine.Recalc || engine.Recalc->circular <= 0 ||
        engine.Recalc->circular >= engine.Recalc->CTblEntrys)
        return false;
    const CalcEntry &e = engine.Recalc->CalcTable[engine.Recalc->circular];
    if (options.messages)
        options.messages({options.strict ? Severity::Error : Severity::Warning, name,
                          "circular reference: the loop runs through " +
                              cellName(e.col & 0xFF, e.row & 0x1FFF)});
    return true;
}

}  // namespace textsheet
