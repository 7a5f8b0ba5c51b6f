// The two ends of a study's started worker programs: the caller's own path,
// to name it as the worker, and the worker's side of the exchange.
//
// A program that serves as a worker runs serveStudyWorker() under a command
// of its own (the command line's hidden "study-worker"). It is told the
// worksheet, the inputs, the outputs and the hook on its standard input,
// opens the sheet once, and then evaluates the points it is sent, writing
// each point's outputs to its standard output. Anything else the program
// prints goes to standard error meanwhile. A stop signal (Ctrl-C) lets the
// point under way finish, its publication whole.
#ifndef STUDIES_WORKERS_H
#define STUDIES_WORKERS_H

#include <functional>
#include <string>

#include "studies/study.h"
#include "studies/worker_program.h"

namespace studies {

// The path of the running program, for WorkerProgram::path; empty when the
// system does not say.
std::string thisProgram();

// Builds the hook a HookSpec describes; a failure when the name or a
// setting is not known.
using HookFactory = std::function<Status(const HookSpec &spec, PointHook *hook)>;

// The worker: serves one run on standard input and output. Returns the
// process's exit code (0 when the caller closed the exchange).
int serveStudyWorker(const HookFactory &hooks);

}  // namespace studies

#endif
