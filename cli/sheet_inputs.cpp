/*
 * Gives commands the shared input options and the two steps that use them. Parsing fills an
 * InputOptions; its sets go to applyInputs and its strict flag to recalculate, in that order, so
 * that formulas see the new values.
 */
#include "sheet_inputs.h"

#include "CQuire.h"
#include "exit_codes.h"
#include "linked_files.h"
#include "report.h"
#include "text_sheet.h"
#include "worksheet_io.h"

// The parser keeps references to the fields, so `inputs` must outlive parsing.
void addInputOptions(CLI::App &command, InputOptions &inputs) {
    command.add_option("--set", inputs.sets,
                       "put VALUE (a number, label or formula) into a cell or named range "
                       "before recalculating; repeatable")
        ->type_name("ADDRESS=VALUE|NAME=VALUE")
        ->allow_extra_args(false);
    command.add_flag("--strict", inputs.strict,
                     "refuse the input on any warning (exit 65, nothing saved)");
}

int applyInputs(CQuire &engine, const std::vector<std::string> &sets, Reporter &report) {
    // A bad assignment does not end the loop: every one is tried and reported, and the earlier
    // good ones stay in the sheet.
    int rc = kExitOk;
    for (const std::string &s : sets) {
        std::string why;
        if (!textsheet::setAssignment(engine, s, &why)) {
            report.error("--set", why);
            rc = kExitDataErr;
        }
    }
    return rc;
}

int recalculate(CQuire &engine, const std::string &name, bool strict, Reporter &report) {
    {
        BusyLine busy(report.stream(), "quire " + report.command() + ": recalculating " + name,
                      bigSheet(engine));
        engine.sslib_recalc(1);
    }
    // Both checks run before their results are combined; calling them inside the || would hide
    // link messages after a circular reference.
    const bool circular = !warnCircular(engine, name, report, strict);
    const bool links = !warnUnreadableLinks(engine, name, report, strict);
    return circular || links ? kExitDataErr : kExitOk;
}
