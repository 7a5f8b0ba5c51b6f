// A run over started worker programs.
//
// The caller computes each point's inputs itself and sends chunks of them
// to the workers, at most two chunks ahead of each (one where points
// publish, so that a stop leaves each worker finishing the case it holds);
// a thread per worker reads its records back, and the calling thread
// stores them, sends more work, and watches for a stop. Every worker gets
// its first chunk before any gets a second. A stop, or a failed point,
// closes the workers' inputs: each finishes what it holds and exits.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "child_process.h"
#include "run_points.h"
#include "worker_protocol.h"

namespace studies {

namespace {

// What the reader threads hand the calling thread: bytes of a worker, or
// its end (no bytes).
struct Inbox {
    struct Delivery {
        size_t worker;
        std::string bytes;
        bool end;
    };
    std::mutex lock;
    std::condition_variable ready;
    std::deque<Delivery> queue;

    void post(Delivery d) {
        {
            std::lock_guard<std::mutex> hold(lock);
            queue.push_back(std::move(d));
        }
        ready.notify_one();
    }
    std::deque<Delivery> take(std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> hold(lock);
        ready.wait_for(hold, wait, [this] { return !queue.empty(); });
        return std::move(queue);
    }
};

struct Worker {
    std::unique_ptr<process::Child> child;
    std::thread reader;
    std::string pending;
    bool greeted = false, ended = false;
    long outstanding = 0;  // points sent and not yet answered
    long evaluated = 0;
};

// A run's chunk, kept to what a pipe holds at once, so that sending one
// seldom waits for a busy worker.
long chunkFor(const Study &study, long points, int jobs, bool hooked) {
    const long perPoint = long(study.inputs().size() * sizeof(double)) + 1;
    return std::max(1L, std::min(chunkSize(points, jobs, hooked), 32768 / perPoint));
}

class SpawnedRun {
public:
    SpawnedRun(Study &study, PointRange range, int jobs, const PointFn &point, const RunOptions &o,
               PointTable *table)
        : study_(study), range_(range), point_(point), o_(o), table_(table), next_(range.first),
          chunk_(chunkFor(study, range.size(), jobs, !o.hookSpec.empty())),
          ahead_(o.hookSpec.empty() ? 2 : 1), workers_(size_t(jobs)) {}

    Status run();

private:
    Status start();
    void send(Worker &w);
    void receive(size_t index, Inbox::Delivery &d);
    void stopAll();
    Status finish();

    Study &study_;
    PointRange range_;
    const PointFn &point_;
    const RunOptions &o_;
    PointTable *table_;
    long next_, chunk_, ahead_;
    std::vector<Worker> workers_;
    Inbox inbox_;
    Status failure_;
    bool stopping_ = false, lost_ = false;
};

Status SpawnedRun::start() {
    protocol::Task task;
    task.sheet = study_.path();
    for (const CellRef &c : study_.inputs()) task.inputs.push_back({c.col, c.row});
    for (const CellRef &c : study_.outputs()) task.outputs.push_back({c.col, c.row});
    task.hook = o_.hookSpec;
    const std::string taskBytes = protocol::encodeTask(task);
    for (size_t i = 0; i < workers_.size(); ++i) {
        std::string why;
        Worker &w = workers_[i];
        w.child = process::Child::start(o_.workers.path, o_.workers.arguments, &why);
        if (!w.child) return Status::failure(74, "cannot start the worker program " + o_.workers.path + ": " + why);
        w.reader = std::thread([this, i, child = w.child.get()] {
            char bytes[65536];
            for (long got; (got = child->read(bytes, sizeof bytes)) > 0;)
                inbox_.post({i, std::string(bytes, size_t(got)), false});
            inbox_.post({i, std::string(), true});
        });
        if (!w.child->write(taskBytes.data(), taskBytes.size())) w.child->closeInput();
    }
    for (long round = 0; round < ahead_; ++round)
        for (Worker &w : workers_) send(w);
    return Status();
}

// Tops up a worker's chunks, computing their inputs here.
void SpawnedRun::send(Worker &w) {
    const size_t width = study_.inputs().size();
    std::vector<double> values(width);
    while (!stopping_ && !w.ended && next_ < range_.last && w.outstanding < ahead_ * chunk_) {
        const long first = next_, count = std::min(chunk_, range_.last - next_);
        protocol::Writer m;
        m.put(protocol::kChunkTag);
        m.put(int64_t(first));
        m.put(uint32_t(count));
        for (long i = first; i < first + count; ++i) {
            point_(i, values.data());
            for (double v : values) m.put(v);
        }
        next_ += count;
        w.outstanding += count;
        if (!w.child->write(m.bytes.data(), m.bytes.size())) {
            lost_ = true;  // its end, read by its thread, stops the run
            return;
        }
        if (w.outstanding >= ahead_ * chunk_) return;
    }
}

void SpawnedRun::receive(size_t index, Inbox::Delivery &d) {
    Worker &w = workers_[index];
    if (d.end) {
        w.ended = true;
        if (w.outstanding > 0 || !w.greeted) lost_ = true;
        if (lost_) stopAll();
        return;
    }
    w.pending += d.bytes;
    if (!w.greeted) {
        protocol::Hello hello;
        const int got = protocol::takeHello(w.pending, &hello);
        if (got == 0) return;
        if (got < 0) {
            if (failure_.ok())
                failure_ = Status::failure(74, o_.workers.path + " does not answer as a study worker");
            stopAll();
            return;
        }
        w.greeted = true;
        if (!hello.status.ok()) {
            if (failure_.ok()) failure_ = hello.status;
            stopAll();
            return;
        }
    }
    const size_t outputs = study_.outputs().size();
    const long taken = protocol::takeRecords(
        w.pending, outputs,
        [&](long i, const std::vector<Value> &values) {
            if (!range_.holds(i) || table_->done[size_t(i - range_.first)]) return;
            storePoint(table_, i, values);
            ++w.evaluated;
        },
        [&](const Status &s) {
            if (failure_.ok()) failure_ = s;
            stopAll();
        });
    w.outstanding -= taken;
    send(w);
}

void SpawnedRun::stopAll() {
    stopping_ = true;
    for (Worker &w : workers_)
        if (w.child) w.child->closeInput();
}

Status SpawnedRun::run() {
    const process::WritesToGoneChildrenFail guard;
    table_->startedWorkers = true;
    Status s = start();
    if (!s.ok()) {
        failure_ = s;
        stopAll();
    }
    const long n = range_.size();
    for (;;) {
        const bool allEnded = std::all_of(workers_.begin(), workers_.end(),
                                          [](const Worker &w) { return !w.child || w.ended; });
        if (allEnded) break;
        std::deque<Inbox::Delivery> got = inbox_.take(std::chrono::milliseconds(200));
        for (Inbox::Delivery &d : got) receive(d.worker, d);
        if (!stopping_ && next_ >= range_.last && table_->completed == n) stopAll();
        if (!stopping_ && (stopRequested(o_) || (o_.progress && !o_.progress(table_->completed, n)))) {
            table_->cancelled = true;
            stopAll();
        }
    }
    return finish();
}

// A failed point first, then a stop, then workers lost on the way.
Status SpawnedRun::finish() {
    bool workerFailed = false;
    for (Worker &w : workers_) {
        if (!w.child) continue;
        if (w.reader.joinable()) w.reader.join();
        if (w.child->wait() != 0) workerFailed = true;
        if (w.evaluated > 0) ++table_->workerProcesses;
    }
    const long n = range_.size();
    if (!failure_.ok()) return failure_;
    if (table_->cancelled || stopRequested(o_)) {
        table_->cancelled = true;
        return Status::failure(kCancelled, "stopped");
    }
    if (lost_ || workerFailed || table_->completed != n)
        return Status::failure(74, "a worker stopped before its points were done");
    if (o_.progress) o_.progress(n, n);
    return Status();
}

}  // namespace

Status runSpawned(Study &study, PointRange range, int jobs, const PointFn &point, const RunOptions &options,
                  PointTable *table) {
    SpawnedRun run(study, range, jobs, point, options, table);
    return run.run();
}

}  // namespace studies
