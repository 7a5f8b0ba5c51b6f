// Worker processes started as programs.
//
// Where a process cannot be forked (Windows), or where the caller asks for
// it, a run's workers are a program started afresh: the caller names it
// (its own executable, which serves serveStudyWorker() under a command of
// its choosing), each worker opens the worksheet itself, and the points
// travel to it over its standard input and back over its standard output.
// The library assumes no program name: without a program set, a run that
// cannot fork evaluates its points in the calling process.
#ifndef STUDIES_WORKER_PROGRAM_H
#define STUDIES_WORKER_PROGRAM_H

#include <string>
#include <utility>
#include <vector>

namespace studies {

// The program to start as a worker and the arguments that make it one.
struct WorkerProgram {
    std::string path;                    // empty: no program is started
    std::vector<std::string> arguments;  // e.g. {"study-worker"}
    bool always = false;                 // started even where the caller could fork
};

// A point hook as a started worker rebuilds it: a name the worker program
// knows and the settings it needs. A run with a hook but no description
// cannot start programs for it, and evaluates its points in this process
// where it cannot fork.
struct HookSpec {
    std::string name;
    std::vector<std::pair<std::string, std::string>> settings;
    bool empty() const { return name.empty(); }
};

}  // namespace studies

#endif
