// Running many points of a study: in this process, or in worker processes
// that each hold their own copy of the loaded engine: forks of this process
// where the system has them, or else started worker programs (see
// spawned_workers.cpp).
//
// Workers are processes rather than threads because the engine keeps state
// for the whole process (the registry of engines, the tokenizer's position,
// the linked-file state, the display buffer); a process of its own shares
// none of it. On POSIX systems each worker is a fork of the caller taken
// after the worksheet was loaded, so it starts at once. The workers take
// chunks of consecutive points from a counter they share, so a worker on a
// busy core takes fewer, and send each point's outputs back through a pipe.
// The points keep their indices, so the table is the same for any number of
// workers.
#include <algorithm>
#include <atomic>
#include <new>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#define STUDIES_HAVE_FORK 1
#endif

#include "run_points.h"
#include "child_process.h"
#include "study_impl.h"
#include "worker_protocol.h"

namespace studies {

int coreCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return n ? int(n) : 1;
}

void storePoint(PointTable *table, long index, const std::vector<Value> &values) {
    const long row = index - table->first;
    std::copy(values.begin(), values.end(), table->values.begin() + size_t(row) * table->outputs);
    table->done[size_t(row)] = 1;
    ++table->completed;
}

bool stopRequested(const RunOptions &o) { return o.cancel && o.cancel->load(); }

long chunkSize(long points, int jobs, bool hooked) {
    return hooked ? 1 : std::max(1L, std::min(256L, points / (long(jobs) * 16)));
}

namespace {

Status runHere(Study &study, long first, long last, const PointFn &point, const RunOptions &o,
               PointTable *table, const PointHook &hook) {
    std::vector<double> in(study.inputs().size());
    std::vector<Value> out;
    const long total = last - first;
    for (long i = first; i < last; ++i) {
        if (stopRequested(o) || (o.progress && !o.progress(i - first, total))) {
            table->cancelled = true;
            return Status::failure(kCancelled, "stopped");
        }
        point(i, in.data());
        study.evaluate(in.data(), &out, hook ? Study::Scope::WholeSheet : Study::Scope::Outputs);
        if (hook) {
            Status s = hook(study.engine(), i);
            if (!s.ok()) return s;
        }
        storePoint(table, i, out);
    }
    if (o.progress) o.progress(total, total);
    return Status();
}

#if STUDIES_HAVE_FORK

volatile std::sig_atomic_t gWorkerStop = 0;
extern "C" void workerStopHandler(int) { gWorkerStop = 1; }

// The worker: evaluates [first, last) and writes a record per point. A
// signal to stop lets the point under way finish (its publication whole).
// The next points to evaluate, claimed from the counter all workers share.
struct Claims {
    std::atomic<long> *next;
    long last, chunk;
    bool take(long *a, long *b) {
        *a = next->fetch_add(chunk);
        if (*a >= last) return false;
        *b = std::min(*a + chunk, last);
        return true;
    }
};

[[noreturn]] void workerMain(Study &study, Claims claims, const PointFn &point,
                             const PointHook &hook, int fd) {
    std::signal(SIGINT, workerStopHandler);
    std::signal(SIGTERM, workerStopHandler);
    std::vector<double> in(study.inputs().size());
    std::vector<Value> out;
    std::string buffer;
    int code = 0;
    long i = 0, end = 0;
    for (;;) {
        if (i == end && (gWorkerStop || !claims.take(&i, &end))) break;
        if (gWorkerStop) break;
        point(i, in.data());
        study.evaluate(in.data(), &out, hook ? Study::Scope::WholeSheet : Study::Scope::Outputs);
        Status s = hook ? hook(study.engine(), i) : Status();
        protocol::appendRecord(buffer, i, s, out);
        ++i;
        if (buffer.size() > 4096 || hook || i == end) {
            if (!process::writeAllTo(fd, buffer.data(), buffer.size())) {
                code = 74;
                break;
            }
            buffer.clear();
        }
        if (!s.ok()) break;
    }
    if (!buffer.empty() && !process::writeAllTo(fd, buffer.data(), buffer.size())) code = 74;
    ::close(fd);
    ::_exit(code);
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
    bool evaluated = false;
};

Status runForked(Study &study, long first, long last, int jobs, const PointFn &point,
                 const RunOptions &o, PointTable *table, const PointHook &hook) {
    std::vector<Worker> workers(static_cast<size_t>(jobs));
    const long n = last - first;
    void *shared = ::mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return Status::failure(74, "cannot start the workers");
    struct Unmap {
        void *p;
        ~Unmap() { ::munmap(p, sizeof(std::atomic<long>)); }
    } unmap{shared};
    const long chunk = chunkSize(n, jobs, bool(hook));
    static_assert(std::atomic<long>::is_always_lock_free, "the shared counter needs no lock");
    Claims claims{new (shared) std::atomic<long>(first), last, chunk};
    std::fflush(nullptr);
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) return Status::failure(74, "cannot start the workers");
        const pid_t pid = ::fork();
        if (pid < 0) return Status::failure(74, "cannot start the workers");
        if (pid == 0) {
            ::close(fds[0]);
            for (int k = 0; k < w; ++k) ::close(workers[size_t(k)].fd);
            workerMain(study, claims, point, hook, fds[1]);
        }
        ::close(fds[1]);
        workers[size_t(w)].pid = pid;
        workers[size_t(w)].fd = fds[0];
    }
    Status failure;
    const size_t outputs = study.outputs().size();
    bool stopping = false;
    auto stopAll = [&] {
        if (stopping) return;
        stopping = true;
        for (Worker &w : workers) ::kill(w.pid, SIGTERM);
    };
    char bytes[65536];
    for (;;) {
        std::vector<pollfd> polls;
        for (Worker &w : workers)
            if (w.fd >= 0) polls.push_back(pollfd{w.fd, POLLIN, 0});
        if (polls.empty()) break;
        const int ready = ::poll(polls.data(), nfds_t(polls.size()), 200);
        if (ready < 0 && errno != EINTR) break;
        for (const pollfd &p : polls) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker &w = *std::find_if(workers.begin(), workers.end(),
                                      [&](const Worker &x) { return x.fd == p.fd; });
            const ssize_t got = ::read(w.fd, bytes, sizeof bytes);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ::close(w.fd);
                w.fd = -1;
                continue;
            }
            w.pending.append(bytes, size_t(got));
            protocol::takeRecords(
                w.pending, outputs,
                [&](long i, const std::vector<Value> &values) {
                    if (i < first || i >= last || table->done[size_t(i - first)]) return;
                    storePoint(table, i, values);
                    w.evaluated = true;
                },
                [&](const Status &s) {
                    if (failure.ok()) failure = s;
                    stopAll();
                });
        }
        if (!stopping && (stopRequested(o) || (o.progress && !o.progress(table->completed, n)))) {
            table->cancelled = true;
            stopAll();
        }
    }
    bool workerFailed = false;
    for (Worker &w : workers) {
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) workerFailed = true;
        if (w.evaluated) ++table->workerProcesses;
    }
    if (!failure.ok()) return failure;
    if (table->cancelled || stopRequested(o)) {
        table->cancelled = true;
        return Status::failure(kCancelled, "stopped");
    }
    if (workerFailed || table->completed != n)
        return Status::failure(74, "a worker stopped before its points were done");
    if (o.progress) o.progress(n, n);
    return Status();
}

#endif

}  // namespace

Status Study::run(long total, const PointFn &point, const RunOptions &options, PointTable *table,
                  const PointHook &hook) {
    long first = 0, last = 0;
    shardSlice(total, options.shard, &first, &last);
    table->first = first;
    table->outputs = int(outputs().size());
    table->values.assign(size_t(last - first) * size_t(table->outputs), Value());
    table->done.assign(size_t(last - first), 0);
    table->completed = 0;
    table->cancelled = false;
    table->workerProcesses = 0;
    table->startedWorkers = false;
    int jobs = options.jobs > 0 ? options.jobs : coreCount();
    jobs = int(std::min<long>(jobs, std::max<long>(1, last - first)));
    if (jobs == 1) return runHere(*this, first, last, point, options, table, hook);
    const bool canStart = !options.workers.path.empty() && (!hook || !options.hookSpec.empty());
#if STUDIES_HAVE_FORK
    if (!canStart || !options.workers.always)
        return runForked(*this, first, last, jobs, point, options, table, hook);
#endif
    if (canStart) return runSpawned(*this, PointRange{first, last}, jobs, point, options, table);
    // With no worker program to start (or none that could run the hook),
    // the points run here, one after another, with the same results.
    return runHere(*this, first, last, point, options, table, hook);
}

}  // namespace studies
