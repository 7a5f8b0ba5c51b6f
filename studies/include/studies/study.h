// studies: many evaluations of one worksheet.
//
// A Study holds one worksheet, loaded once, with a list of inputs (number
// cells, by address or range name) and outputs (any cell: a number, ERR or
// NA). One evaluation puts the inputs, runs the engine's update
// recalculation (only what depends on them) and reads the outputs. On top of
// that sit the four kinds of study: cases read from a CSV file, one-at-a-time
// sensitivity (tornado and spider), goal seek and Monte Carlo.
//
// Parallel runs use worker processes, each with its own engine, so that no
// engine state is ever shared: forks of the caller on POSIX systems, or a
// program the caller names, started afresh (see worker_program.h). Every result depends only on the study and
// the index of the case or iteration, never on the number of workers or on
// the shard: a Monte Carlo iteration draws its numbers from the seed and its
// own index (see draws.h).
//
// No exception leaves these functions; each reports through a Status.
#ifndef STUDIES_STUDY_H
#define STUDIES_STUDY_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "studies/worker_program.h"

class CQuire;

namespace studies {

// 0 on success, otherwise the exit code a command gives for it: 64 for a
// wrong argument, 65 for bad data, 66 for a missing input file, 73 when an
// output cannot be created, 74 for an I/O failure, 130 when cancelled.
struct Status {
    int code = 0;
    std::string message;  // names the argument, file and line at fault
    bool ok() const { return code == 0; }
    static Status failure(int code, std::string message) { return Status{code, std::move(message)}; }
};

constexpr int kCancelled = 130;

// One output value.
enum class ValueKind : unsigned char { Number = 0, Err = 1, Na = 2 };
struct Value {
    ValueKind kind = ValueKind::Na;
    double number = 0;
    bool isNumber() const { return kind == ValueKind::Number; }
};

// An input or output as the user named it, and the cell it stands for.
struct CellRef {
    std::string label;  // as given: "B24" or a range name
    short col = 0;
    short row = 0;
};

// --shard K/N: the K-th (1-based) of N equal slices.
struct Shard {
    int index = 1;
    int count = 1;
};
// "K/N" with 1 <= K <= N; false when it is not.
bool parseShard(const std::string &text, Shard *shard);
// The half-open slice [first, last) of `total` points that `shard` runs.
void shardSlice(long total, const Shard &shard, long *first, long *last);

// Told how many points are done; returns false to stop the run.
using ProgressFn = std::function<bool(long done, long total)>;

struct RunOptions {
    int jobs = 0;                              // workers; 0 = the number of cores
    Shard shard;                               // the slice of points to run
    ProgressFn progress;                       // called from the calling thread
    const std::atomic<bool> *cancel = nullptr; // set (e.g. by Ctrl-C) to stop cleanly
    WorkerProgram workers;                     // started where forking is not possible
    HookSpec hookSpec;                         // the run's hook, for started workers
};

// The number of cores, at least 1.
int coreCount();

// Runs in the worker after a point was evaluated, with the worker's engine
// holding that point's results (to save the sheet or publish reports).
// A failure is reported back and stops the run.
using PointHook = std::function<Status(CQuire &engine, long index)>;

// The outputs of a run of points: row `i` holds point first + i.
struct PointTable {
    long first = 0;                // index of the first point run
    int outputs = 0;               // values per point
    std::vector<Value> values;     // row-major, (last - first) * outputs
    std::vector<unsigned char> done;  // 1 where the point was evaluated
    long completed = 0;
    bool cancelled = false;
    int workerProcesses = 0;       // processes besides the caller's that evaluated points
    bool startedWorkers = false;   // they were started programs, not forks
    const Value &at(long row, int output) const { return values[size_t(row) * outputs + output]; }
    long rows() const { return long(done.size()); }
};

// The input values of point `index`, one per study input, written to `values`.
using PointFn = std::function<void(long index, double *values)>;

class Study {
public:
    Study();
    ~Study();
    Study(const Study &) = delete;
    Study &operator=(const Study &) = delete;

    // Opens the worksheet (.qsf, .wk1 or text sheet) and recalculates it.
    Status load(const std::string &path);
    const std::string &path() const;

    // Adds an input: a cell holding a number (not a formula), by address or
    // range name of one cell. Returns its index through `index`.
    Status addInput(const std::string &ref, int *index = nullptr);
    // Adds an output: an existing cell, by address or range name.
    Status addOutput(const std::string &ref, int *index = nullptr);

    const std::vector<CellRef> &inputs() const;
    const std::vector<CellRef> &outputs() const;
    // The input's value in the loaded sheet.
    double baseInput(int input) const;
    // The outputs of the loaded sheet, before any change.
    const std::vector<Value> &baseOutputs() const;

    // One warning for each output that depends on none of the inputs.
    std::vector<std::string> dependencyWarnings() const;

    // What an evaluation brings up to date: the outputs and the formulas
    // they read (the fastest), or every cell that depends on an input (for
    // saving or publishing the sheet, or reading more of it).
    enum class Scope { Outputs, WholeSheet };

    // One evaluation on the study's own engine: puts `values` (one per
    // input), updates `scope`, reads the outputs into `out`. The next
    // evaluation starts from the same base whatever this one set.
    void evaluate(const double *values, std::vector<Value> *out, Scope scope = Scope::WholeSheet);
    void evaluate(const std::vector<double> &values, std::vector<Value> *out,
                  Scope scope = Scope::WholeSheet) {
        evaluate(values.data(), out, scope);
    }

    // Evaluates points [0, total) sliced by options.shard, in parallel.
    // `hook` may be empty; with one, each point updates the whole sheet
    // before the hook sees it. Results are the same for any number of jobs.
    Status run(long total, const PointFn &point, const RunOptions &options, PointTable *table,
               const PointHook &hook = PointHook());

    // The study's engine (for saving a case's worksheet, publishing, or
    // reading more of the sheet).
    CQuire &engine();

    // For a name or address in the sheet: the cell, or false.
    bool resolve(const std::string &ref, CellRef *cell) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Text of an output value: the number at full precision (shortest text that
// reads back the same), "ERR" or "NA".
std::string valueText(const Value &v);

}  // namespace studies

#endif
