// The records and tasks started workers exchange with their caller, read
// from bytes that arrive in pieces or damaged: whole records are taken and
// the rest waits; a damaged record stops the reading with 74 and gives no
// point; a task whose lengths the bytes do not back is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "worker_protocol.h"

namespace {

using namespace studies;
using namespace studies::protocol;

struct Taken {
    std::vector<long> points;
    std::vector<int> failures;
};

Taken take(std::string &bytes, size_t outputs) {
    Taken t;
    takeRecords(
        bytes, outputs, [&](long i, const std::vector<Value> &) { t.points.push_back(i); },
        [&](const Status &s) { t.failures.push_back(s.code); });
    return t;
}

std::string twoRecords() {
    std::string bytes;
    appendRecord(bytes, 4, Status(), {Value{ValueKind::Number, 1.5}});
    appendRecord(bytes, 5, Status(), {Value{ValueKind::Na, 0}});
    return bytes;
}

TEST(WorkerProtocol, WholeRecordsAreTakenAndAPartOneWaits) {
    std::string bytes = twoRecords();
    const std::string whole = bytes;
    bytes += whole.substr(0, 7);  // the start of a third
    Taken t = take(bytes, 1);
    EXPECT_EQ(t.points, (std::vector<long>{4, 5}));
    EXPECT_TRUE(t.failures.empty());
    EXPECT_EQ(bytes, whole.substr(0, 7));
}

TEST(WorkerProtocol, ADamagedRecordStopsTheReading) {
    const size_t kindAt = 16;  // index (8), status (4), message length (4), then the first kind
    struct Damage {
        const char *what;
        size_t at;
        char byte;
    } damages[] = {
        {"a kind that is no value", kindAt, char(9)},
        {"a negative message length", 15, char(0x80)},
    };
    for (const Damage &d : damages) {
        std::string bytes = twoRecords();
        bytes[d.at] = d.byte;
        Taken t = take(bytes, 1);
        EXPECT_TRUE(t.points.empty()) << d.what;
        EXPECT_EQ(t.failures, std::vector<int>{74}) << d.what;
        EXPECT_TRUE(bytes.empty()) << d.what;
    }
}

TEST(WorkerProtocol, ATaskReadsBackAndACutOneIsRefused) {
    Task task;
    task.sheet = "plant.qsf";
    task.inputs = {{1, 23}};
    task.outputs = {{1, 13}, {1, 14}};
    task.hook.name = "case-output";
    task.hook.settings = {{"reports", "PROJSUM.TXT"}};
    const std::string bytes = encodeTask(task);
    Task back;
    ASSERT_TRUE(readTask(bytes, &back));
    EXPECT_EQ(back.sheet, task.sheet);
    EXPECT_EQ(back.outputs, task.outputs);
    EXPECT_EQ(back.hook.settings, task.hook.settings);
    EXPECT_FALSE(readTask(bytes + "x", &back)) << "more than a task";
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(readTask(bytes.substr(0, cut), &back)) << "cut at " << cut;
}

}  // namespace
