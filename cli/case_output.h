// What a case study keeps of each case besides its outputs: the case's
// worksheet (--save-dir) and its reports published to the results
// database with the case number as the database's case (--publish).
#ifndef QUIRE_CLI_CASE_OUTPUT_H
#define QUIRE_CLI_CASE_OUTPUT_H

#include <string>
#include <vector>

#include "studies/cases.h"
#include "studies/worker_program.h"

struct CaseOutput {
    std::string saveDir;               // empty: no worksheets kept
    std::vector<std::string> reports;  // PROJSUM.TXT, ... to publish
    std::string workDir;               // where reports are written when no save dir is given
};

// Checks the report names and readies the folders; 0 or an exit code with
// the reason in `why`.
int prepareCaseOutput(CaseOutput &o, std::string *why);

// The hook a case runs in its worker after its evaluation.
studies::PointHook caseOutputHook(const CaseOutput &o, const studies::CaseSet &set);

// The same hook described for a started worker, and rebuilt there from the
// description (a failure when it is not one).
studies::HookSpec caseOutputHookSpec(const CaseOutput &o, const studies::CaseSet &set);
studies::Status caseOutputHookFrom(const studies::HookSpec &spec, studies::PointHook *hook);

#endif
