// quire study-worker: the worker program of a study run on systems that
// cannot fork (and wherever QUIRE_STUDY_WORKERS=spawn asks for it). Not a
// command for users, so not listed: a study started with --jobs starts this
// program and tells it its task on standard input.
#include "case_output.h"
#include "commands.h"
#include "studies/workers.h"

void addStudyWorkerCommand(CLI::App &app, const Io &, int &rc) {
    CLI::App *cmd = app.add_subcommand("study-worker", "evaluate points of a study for its caller");
    cmd->group("");
    cmd->callback([&rc] { rc = studies::serveStudyWorker(caseOutputHookFrom); });
}
