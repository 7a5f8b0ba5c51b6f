// The exchange between a study's caller and its started workers, read from
// bytes that need not be what the other side wrote: a task, a hello and a
// stream of point records. Nothing may read past the bytes or ask for more
// memory than they justify; whatever reads as a task or as records reads
// back the same once written again.
//
// Input: the first byte picks the number of outputs per record (0-7); the
// rest is offered as a task, as a hello and as records.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "worker_protocol.h"

using namespace studies;
using namespace studies::protocol;

namespace {

bool sameTask(const Task &a, const Task &b) {
    return a.sheet == b.sheet && a.inputs == b.inputs && a.outputs == b.outputs &&
           a.hook.name == b.hook.name && a.hook.settings == b.hook.settings;
}

void task(const std::string &bytes) {
    Task t;
    if (!readTask(bytes, &t)) return;
    Task again;
    if (!readTask(encodeTask(t), &again) || !sameTask(t, again))
        fuzz::fail("a task read back differently", fuzz::hex(bytes));
}

void hello(std::string bytes) {
    Hello h;
    const size_t before = bytes.size();
    const int taken = takeHello(bytes, &h);
    if (taken != 1 && bytes.size() != before) fuzz::fail("an incomplete hello was consumed");
}

struct Point {
    long index;
    std::vector<Value> values;
    bool failed;
    Status status;
};

std::vector<Point> records(std::string bytes, size_t outputs) {
    std::vector<Point> got;
    takeRecords(
        bytes, outputs, [&](long i, const std::vector<Value> &v) { got.push_back({i, v, false, {}}); },
        [&](const Status &s) { got.push_back({0, {}, true, s}); });
    return got;
}

void recordStream(const std::string &bytes, size_t outputs) {
    const std::vector<Point> first = records(bytes, outputs);
    std::string written;
    for (const Point &p : first) {
        if (p.failed) return;  // a damage report or a failed hook: nothing to write back
        appendRecord(written, p.index, Status(), p.values);
    }
    const std::vector<Point> second = records(written, outputs);
    if (second.size() != first.size()) fuzz::fail("records read back a different number");
    for (size_t i = 0; i < first.size(); ++i) {
        if (second[i].index != first[i].index) fuzz::fail("a record's index changed");
        for (size_t k = 0; k < outputs; ++k)
            if (second[i].values[k].kind != first[i].values[k].kind ||
                std::memcmp(&second[i].values[k].number, &first[i].values[k].number, sizeof(double)) != 0)
                fuzz::fail("a record's value changed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const size_t outputs = data[0] % 8;
    const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    task(std::string(kTaskMagic, sizeof kTaskMagic) + bytes);
    task(bytes);
    hello(std::string(kHelloMagic, sizeof kHelloMagic) + bytes);
    recordStream(bytes, outputs);
    return 0;
}
