// The out-of-memory sweep: runs one operation again and again, failing its
// 1st, 2nd, ... n-th allocation in turn, once and then from that allocation
// on, until a run completes without reaching the failure. After every run
// that failed it checks:
//   - the operation returned one of its failure values,
//   - every routine name it reported through sslib_mem_err is one it may
//     report, and each report showed the out-of-memory message once,
//   - nothing leaked (the live-block count is back where it was once the
//     engine is closed),
//   - the engine still works (the operation's own check, by default a
//     number, a label and a formula stored and recalculated).
#ifndef QUIRE_OOM_SWEEP_H
#define QUIRE_OOM_SWEEP_H

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CQuire.h"

struct OomOperation {
    std::string label;
    // Builds the state the operation starts from (sslib_new included);
    // nothing here is made to fail.
    std::function<void(CQuire &)> prepare;
    // The operation, its result as a number.
    std::function<long(CQuire &)> run;
    // The results that mean the operation failed.
    std::vector<long> failures;
    // The routine names it may report through sslib_mem_err.
    std::set<std::string> names;
    // Checks, with failures off again, that the engine works after a failed
    // run; empty means expectEngineWorks.
    std::function<void(CQuire &)> verify = nullptr;
    // Runs before the engine is closed, after success and failure alike:
    // frees what prepare made besides the engine (a second engine, files).
    std::function<void(CQuire &)> finish = nullptr;
    // True when the operation may absorb a failed allocation and still
    // succeed (a cache it can do without); it must then report nothing.
    bool mayRecover = false;
};

struct OomSweepResult {
    long allocations = 0;              // allocations of one complete run: the sites reached
    std::set<std::string> namesSeen;   // routine names reported over the sweep
};

// Sweeps one operation; failures are reported through GoogleTest.
OomSweepResult oomSweep(const OomOperation &op);

// A number, a label and a formula reading the number go into free cells of
// the sheet (a new one when there is none) and a full recalculation gives
// the formula its value.
void expectEngineWorks(CQuire &q);

#endif
