// Many publishers at once, as a case study runs them: processes publishing
// their own cases and the same case side by side, and publishers killed at
// random moments. Afterwards every case holds one whole publication, its
// rows complete and in order, and its record agrees with them.
//
// The publishers are this program itself, started with --publish (see
// main at the end), so that each is a process of its own with its own
// connection, as a case study's workers are.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "outside_check.h"
#include "results_rows.h"
#include "resultslink.h"
#include "run_program.h"

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace {

// One publication of a case: kRows W rows and, for each, a W_Results row of
// kItems items, every text carrying the publisher's tag and the row's
// number, so that a reader sees whose rows a case holds and in which order.
constexpr int kRows = 12;
constexpr int kItems = 4;

std::string rowText(const std::string &tag, int row) { return tag + " row " + std::to_string(row); }

// Publishes case `caseNo` once; false when the publication failed.
bool publishCase(int project, int caseNo, const std::string &tag, int pauseMs) {
    const char *const tables[] = {"dbo.W", "dbo.W_Results", nullptr};
    ResultsDbDescribe("CASHFLOW.TXT", tag.c_str(), "load test", 0);
    if (!OpenResultsDb(tables, project, caseNo)) return false;
    for (int r = 0; r < kRows; ++r) {
        const std::string text = rowText(tag, r);
        UpdateW(text.c_str(), "kUSD", tag.c_str(), std::to_string(r).c_str());
        std::vector<std::string> items;
        for (int i = 0; i < kItems; ++i) items.push_back(text + " item " + std::to_string(i));
        std::vector<const char *> pointers;
        for (const std::string &item : items) pointers.push_back(item.c_str());
        UpdateW_Results("Sales", text.c_str(), "kUSD", pointers.data(), kItems);
        if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    CloseResultsDb();
    return ResultsDbLastPublication(nullptr, 0) >= 0;
}

// The publisher process: --publish PROJECT FIRST COUNT ROUNDS TAG PAUSE_MS
// publishes cases FIRST .. FIRST+COUNT-1, ROUNDS times over, each round's
// texts tagged TAG.round; exits 0 when every publication succeeded.
int publisherMain(char **argv) {
    const int project = std::atoi(argv[2]), first = std::atoi(argv[3]),
              count = std::atoi(argv[4]), rounds = std::atoi(argv[5]);
    const std::string tag = argv[6];
    const int pauseMs = std::atoi(argv[7]);
    int failed = 0;
    for (int round = 0; round < rounds; ++round)
        for (int c = first; c < first + count; ++c)
            if (!publishCase(project, c, tag + "." + std::to_string(round), pauseMs)) ++failed;
    return failed == 0 ? 0 : 2;
}

// What a case holds: the tag of its rows when they are one whole
// publication, else a description of what is wrong.
struct CaseState {
    std::string tag;
    std::string fault;
};

CaseState readCase(const ScopedResultsDb &db, int project, int caseNo) {
    const std::vector<ResultRow> w = db.rows("W", project, caseNo);
    const std::vector<ResultRow> results = db.rows("W_Results", project, caseNo);
    const std::vector<ResultRow> record = db.rows("Publication", project, caseNo);
    if (w.size() != size_t(kRows) || results.size() != size_t(kRows * kItems))
        return {"", std::to_string(w.size()) + " W rows and " + std::to_string(results.size()) +
                        " W_Results rows"};
    const std::string tag = w[0].at(2);
    for (int r = 0; r < kRows; ++r) {
        if (w[r] != ResultRow{rowText(tag, r), "kUSD", tag, std::to_string(r)})
            return {"", "W row " + std::to_string(r) + " is " + w[r].at(0) + " of " + w[r].at(2)};
        for (int i = 0; i < kItems; ++i) {
            const ResultRow &item = results[r * kItems + i];
            if (item.at(1) != rowText(tag, r) || item.at(3) != std::to_string(i))
                return {"", "W_Results row " + std::to_string(r * kItems + i) + " is " +
                                item.at(1) + " item " + item.at(3)};
        }
    }
    // report, published_at, source, engine_version, then the rows per table
    // (Y, Y_CapitalSummary, V, W, W_Results, X).
    if (record.size() != 1 || record[0].at(2) != tag || record[0].at(7) != std::to_string(kRows) ||
        record[0].at(8) != std::to_string(kRows * kItems))
        return {"", "the publication record does not describe the rows of " + tag};
    return {tag, ""};
}

// A publisher started in the background; one still running when the test
// ends is killed.
class Publisher {
public:
    Publisher(int project, int first, int count, int rounds, const std::string &tag, int pauseMs) {
        const std::string self = buildProgram("tests", "resultslink_test_load");
        std::vector<std::string> args = {self,
                                         "--publish",
                                         std::to_string(project),
                                         std::to_string(first),
                                         std::to_string(count),
                                         std::to_string(rounds),
                                         tag,
                                         std::to_string(pauseMs)};
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        start(self, argv.data());
    }
    Publisher(const Publisher &) = delete;
    Publisher &operator=(const Publisher &) = delete;
    ~Publisher() {
        if (running_) {
            kill();
            wait();
        }
    }
    bool started() const { return running_; }
    // The exit code, or -1 when it was killed or never started.
    int wait() {
        if (!running_) return -1;
        running_ = false;
        const int code = collect();
        return killed_ ? -1 : code;
    }

#ifdef _WIN32
    void kill() {
        killed_ = true;
        TerminateProcess(reinterpret_cast<HANDLE>(process_), 9);
    }

private:
    // The arguments hold no blanks, so they need no quoting.
    void start(const std::string &self, char **argv) {
        process_ = _spawnv(_P_NOWAIT, self.c_str(), argv);
        running_ = process_ != -1;
    }
    int collect() {
        int status = 0;
        return _cwait(&status, process_, 0) == -1 ? -1 : status;
    }
    intptr_t process_ = -1;
#else
    void kill() {
        killed_ = true;
        ::kill(pid_, SIGKILL);
    }

private:
    void start(const std::string &self, char **argv) {
        running_ = posix_spawn(&pid_, self.c_str(), nullptr, nullptr, argv, environ) == 0;
    }
    int collect() {
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid_ = -1;
#endif
    bool running_ = false;
    bool killed_ = false;
};

class LoadTest : public ::testing::TestWithParam<ResultsDbKind> {
protected:
    void SetUp() override {
        if (!ResultsDbAvailable()) GTEST_SKIP() << "this build has no results database";
        // The publishers inherit the setting and the folder, and so reach
        // the same database.
        db.emplace(GetParam());
        if (!db->available()) QUIRE_SKIP_OUTSIDE_CI(db->why());
    }

    std::optional<ScopedResultsDb> db;
    const int project = testProject();
};

// 16 processes publish 20 cases each, while 4 more publish one shared case
// over and over: every process succeeds, every case ends whole, and the
// shared case holds one publisher's rows, not a mix.
TEST_P(LoadTest, ConcurrentPublishersEachLeaveWholeCases) {
    constexpr int kPublishers = 16, kCasesEach = 20, kSameCase = 4, kSharedCase = 1;
    constexpr int kSharedRounds = 10;
    std::vector<std::unique_ptr<Publisher>> publishers;
    for (int p = 0; p < kPublishers; ++p)
        publishers.push_back(std::make_unique<Publisher>(project, 100 + p * kCasesEach,
                                                         kCasesEach, 1, "own" + std::to_string(p), 0));
    for (int p = 0; p < kSameCase; ++p)
        publishers.push_back(std::make_unique<Publisher>(
            project, kSharedCase, 1, kSharedRounds, "shared" + std::to_string(p), 0));
    for (size_t p = 0; p < publishers.size(); ++p) {
        ASSERT_TRUE(publishers[p]->started()) << "publisher " << p;
    }
    for (size_t p = 0; p < publishers.size(); ++p)
        EXPECT_EQ(publishers[p]->wait(), 0) << "publisher " << p;

    for (int p = 0; p < kPublishers; ++p)
        for (int c = 0; c < kCasesEach; ++c) {
            const int caseNo = 100 + p * kCasesEach + c;
            CaseState state = readCase(*db, project, caseNo);
            EXPECT_EQ(state.fault, "") << "case " << caseNo;
            EXPECT_EQ(state.tag, "own" + std::to_string(p) + ".0") << "case " << caseNo;
        }
    CaseState shared = readCase(*db, project, kSharedCase);
    EXPECT_EQ(shared.fault, "");
    EXPECT_EQ(shared.tag.compare(0, 6, "shared"), 0) << shared.tag;
}

// Publishers killed at random moments, in the middle of their rows or of
// their commit: each case holds its previous publication or a later one,
// always whole, and the database takes the next publication at once.
TEST_P(LoadTest, KilledPublishersLeaveOnlyWholePublications) {
    constexpr int kPublishers = 8, kRounds = 1000000;  // until killed
    for (int c = 0; c < kPublishers; ++c) ASSERT_TRUE(publishCase(project, 200 + c, "base", 0));
    std::mt19937 random(static_cast<unsigned>(project));
    std::vector<std::unique_ptr<Publisher>> publishers;
    for (int p = 0; p < kPublishers; ++p)
        publishers.push_back(std::make_unique<Publisher>(
            project, 200 + p, 1, kRounds, "killed" + std::to_string(p), int(random() % 3)));
    for (auto &p : publishers) {
        ASSERT_TRUE(p->started());
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 300));
        p->kill();
    }
    for (auto &p : publishers) EXPECT_EQ(p->wait(), -1) << "killed before it finished";

    for (int c = 0; c < kPublishers; ++c) {
        CaseState state = readCase(*db, project, 200 + c);
        EXPECT_EQ(state.fault, "") << "case " << 200 + c;
        EXPECT_TRUE(state.tag == "base" || state.tag.compare(0, 6, "killed") == 0) << state.tag;
        EXPECT_TRUE(publishCase(project, 200 + c, "after", 0)) << "case " << 200 + c;
        EXPECT_EQ(readCase(*db, project, 200 + c).tag, "after");
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, LoadTest,
                         ::testing::Values(ResultsDbKind::SQLite, ResultsDbKind::PostgreSQL),
                         [](const auto &info) { return resultsDbName(info.param); });

}  // namespace

int main(int argc, char **argv) {
    if (argc == 8 && std::strcmp(argv[1], "--publish") == 0) return publisherMain(argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
