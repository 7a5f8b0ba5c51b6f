// Workers started as programs, the way a run goes on Windows, asked for
// here on every system: the quire program's study-worker serves them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "run_program.h"
#include "scratch_dir.h"
#include "study_fixtures.h"
#include "studies/studies.h"

namespace {

using study_test::plantPath;

// The failure test below starts the same program with --version instead, to have one that runs but
// is no worker.
studies::WorkerProgram quireWorker() {
    return studies::WorkerProgram{buildProgram("cli", "quire"), {"study-worker"}, true};
}

void openPlant(studies::Study &s, const std::string &path) {
    ASSERT_TRUE(s.load(path).ok()) << path;
    for (const char *in : {"B223", "B24", "B47"}) ASSERT_TRUE(s.addInput(in).ok()) << in;
    for (const char *out : {"B14", "B15", "B16"}) ASSERT_TRUE(s.addOutput(out).ok()) << out;
}

// Far apart points, drawn from their index: every evaluation moves every input.
studies::PointFn spread(const studies::Study &s) {
    // The lambda refers to the study, so the study must outlive it. A draw of 0.5 gives 0.7 + 0.3
    // = 1.0, the base value itself. The draw is asked for by point and input index, so a point has
    // the same inputs in each run.
    return [&s](long i, double *v) {
        for (size_t j = 0; j < s.inputs().size(); ++j)
            v[j] = s.baseInput(int(j)) * (0.7 + 0.6 * studies::uniformDraw(5, uint64_t(i), uint32_t(j)));
    };
}

// The point count is fixed at 301 so that tables from different jobs and shards can be compared.
// 301 divides by neither 4 nor 3, so the shares cannot all be equal. Each call overwrites *status.
studies::PointTable runWith(studies::Study &s, int jobs, studies::Shard shard, studies::Status *status,
                            const studies::ProgressFn &progress = studies::ProgressFn()) {
    studies::RunOptions o;
    o.jobs = jobs;
    o.shard = shard;
    o.workers = quireWorker();
    o.progress = progress;
    studies::PointTable t;
    *status = s.run(301, spread(s), o, &t);
    return t;
}

void expectSameRows(const studies::PointTable &part, const studies::PointTable &whole) {
    for (long r = 0; r < part.rows(); ++r) {
        // A row not done has no result to compare. A table with none done would pass here
        // unchecked, so the callers also check how many points were completed.
        if (!part.done[size_t(r)]) continue;
        for (int o = 0; o < part.outputs; ++o) {
            // Row r of the part is point part.first + r. The whole must start at point 0, since
            // that number is used as its row: row 5 of a shard that starts at 100 is held against
            // row 105.
            const studies::Value &a = part.at(r, o), &b = whole.at(part.first + r, o);
            EXPECT_EQ(a.kind, b.kind) << "point " << part.first + r << " output " << o;
            EXPECT_EQ(a.number, b.number) << "point " << part.first + r << " output " << o;
        }
    }
}

TEST(StartedWorkers, GiveTheTableOfOneProcess) {
    studies::Study s;
    openPlant(s, plantPath());
    studies::Status st;
    const studies::PointTable here = runWith(s, 1, {}, &st);
    ASSERT_TRUE(st.ok()) << st.message;
    // With one job no program is started, although the options name one: this table is the
    // reference made in this process.
    EXPECT_EQ(here.workerProcesses, 0);

    const studies::PointTable four = runWith(s, 4, {}, &st);
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(four.completed, 301);
    EXPECT_EQ(four.workerProcesses, 4) << "every worker started evaluates points";
    expectSameRows(four, here);

    const studies::PointTable shard = runWith(s, 3, {2, 3}, &st);
    ASSERT_TRUE(st.ok()) << st.message;
    // The first of the three shards ends at 100, so this one has points 100 to 199 and the third
    // is left with 101.
    EXPECT_EQ(shard.first, 100);
    EXPECT_EQ(shard.completed, 100);
    expectSameRows(shard, here);
}

// A stop asked for part way: the points done are those of one process,
// the rest are not there.
TEST(StartedWorkers, StopPartWayWithWholePoints) {
    studies::Study s;
    openPlant(s, plantPath());
    studies::Status st;
    const studies::PointTable here = runWith(s, 1, {}, &st);
    // The callback returns false from 40 points on, which asks for the stop. More points may be
    // finished by then, so the count is bounded from both sides and not fixed.
    const studies::PointTable stopped = runWith(s, 2, {}, &st, [](long done, long) { return done < 40; });
    EXPECT_EQ(st.code, studies::kCancelled) << st.message;
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_GE(stopped.completed, 40);
    EXPECT_LT(stopped.completed, 301);
    expectSameRows(stopped, here);
}

// What goes wrong in starting workers is named, and nothing runs here in
// their place.
TEST(StartedWorkers, FailuresToStartThemAreNamed) {
    ScratchDir dir;
    // One case renames the sheet, so the test works on a copy and leaves the plant where other
    // tests read it.
    const std::string copy = dir.path("plant.qsf");
    std::filesystem::copy_file(plantPath(), copy);
    struct Case {
        const char *what;
        studies::WorkerProgram program;
        bool sheetGone;
        int code;
        const char *message;
    };
    const Case cases[] = {
        {"no such program", {dir.path("no-such-worker"), {}, true}, false, 74, "cannot start the worker program"},
        {"not a worker", {buildProgram("cli", "quire"), {"--version"}, true}, false, 74,
         "does not answer as a study worker"},
        {"sheet gone before the workers open it", quireWorker(), true, 66, "cannot open the worksheet"},
    };
    for (const Case &c : cases) {
        studies::Study s;
        openPlant(s, copy);
        // The rename must follow the load: this process then has its sheet, and it is the workers
        // that find none. The file is put back at the end of the case, so a case added after this
        // one can load it.
        if (c.sheetGone) std::filesystem::rename(copy, copy + ".away");
        studies::RunOptions o;
        o.jobs = 2;
        o.workers = c.program;
        studies::PointTable t;
        const studies::Status st = s.run(20, spread(s), o, &t);
        EXPECT_EQ(st.code, c.code) << c.what << ": " << st.message;
        EXPECT_NE(st.message.find(c.message), std::string::npos) << c.what << ": " << st.message;
        EXPECT_EQ(t.completed, 0) << c.what;
        if (c.sheetGone) std::filesystem::rename(copy + ".away", copy);
    }
}

}  // namespace
