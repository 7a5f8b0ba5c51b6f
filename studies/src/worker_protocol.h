// What a run and its workers send each other, in the byte order and sizes
// of the machine both run on.
//
// Caller to a started worker, on its standard input:
//   the task    "QSTASK01", the worksheet path, the inputs and outputs as
//               cells, the hook's name and settings (texts: u32 length, bytes)
//   chunks      'C', i64 first point, u32 count, count x inputs doubles
//   the end     the pipe closed: the worker finishes what it holds and exits
// A worker to the caller (forked workers send the records only):
//   hello       "QSWORK01", i64 process id, i32 status, text message; a
//               status other than 0 is a task it could not take
//   records     one per point: i64 index, i32 status (0, or the failed
//               hook's exit code), i32 message length, per output a kind
//               byte and a double, then the message
#ifndef STUDIES_WORKER_PROTOCOL_H
#define STUDIES_WORKER_PROTOCOL_H

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "studies/study.h"

namespace studies {
namespace protocol {

constexpr char kTaskMagic[8] = {'Q', 'S', 'T', 'A', 'S', 'K', '0', '1'};
constexpr char kHelloMagic[8] = {'Q', 'S', 'W', 'O', 'R', 'K', '0', '1'};
constexpr char kChunkTag = 'C';

// Appends plain values and texts to a message.
struct Writer {
    std::string bytes;
    template <class T> void put(T v) { bytes.append(reinterpret_cast<const char *>(&v), sizeof v); }
    void text(const std::string &s) {
        put(uint32_t(s.size()));
        bytes += s;
    }
};

struct Task {
    std::string sheet;
    std::vector<std::pair<short, short>> inputs, outputs;  // (col, row)
    HookSpec hook;
};
std::string encodeTask(const Task &task);
// Reads a task through `read` (exactly n bytes, false at the end); false
// when the bytes are not a task.
bool readTask(const std::function<bool(char *, size_t)> &read, Task *task);
// The same from bytes at hand: false also when they hold more than a task.
bool readTask(const std::string &bytes, Task *task);

struct Hello {
    int64_t processId = 0;
    Status status;
};
std::string encodeHello(const Hello &hello);
// The hello at the front of `bytes`: 1 taken (and erased), 0 not whole yet,
// -1 not a hello at all.
int takeHello(std::string &bytes, Hello *hello);

// A point's record, appended to `buffer`.
void appendRecord(std::string &buffer, long index, const Status &status, const std::vector<Value> &out);

// Takes the whole records at the front of `bytes`, erasing them: each point
// evaluated goes to `point`, a failed one to `failed`. Returns the number
// taken.
long takeRecords(std::string &bytes, size_t outputs,
                 const std::function<void(long index, const std::vector<Value> &values)> &point,
                 const std::function<void(const Status &)> &failed);

}  // namespace protocol
}  // namespace studies

#endif
