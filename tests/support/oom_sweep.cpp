/*
 * Runs an operation again and again, making a different memory allocation fail each time, and
 * checks that it copes. A first run without failures gives the allocation count; then the n-th
 * allocation fails, once alone and once with all later ones, until n is past what the operation
 * asks for. Each run uses a new engine and checks the result, the reported routine names, that the
 * engine still works and that no memory is left over. The failure setting is shared state, so it
 * is switched on just around the operation.
 */
#include "oom_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/alloc.h"
#include "quire_test.h"

namespace {

// Far from the cells the operations use.
const short kCol = 250, kRow = 8100;
const long kMostAllocations = 200000;  // a runaway loop, not an operation

bool isFailure(const OomOperation &op, long result) {
    return std::find(op.failures.begin(), op.failures.end(), result) != op.failures.end();
}

// One run with the n-th allocation failing (n = 0: none). Returns the
// number of allocations it asked for.
long runOnce(const OomOperation &op, long n, bool persistent, OomSweepResult &out) {
    // Taken before the engine exists and compared after the inner block has destroyed it, so
    // whatever the engine or the recorder still holds counts as a leak.
    long baseline = quireAllocLive();
    long asked;
    {
        MemErrRecorder memErr;
        CQuire q;
        op.prepare(q);
        quireAllocFailAt(n, persistent);
        long result = op.run(q);
        // The count includes the failed request, so reaching n means that the failure took place.
        // It is switched off before the checks, which allocate memory themselves.
        asked = quireAllocCount();
        quireAllocFailAt(0, 0);
        bool failed = n > 0 && asked >= n;
        out.namesSeen.insert(memErr.names.begin(), memErr.names.end());
        if (!failed) {
            EXPECT_FALSE(isFailure(op, result)) << "fails without a failed allocation: " << result;
            EXPECT_TRUE(memErr.names.empty()) << "reports " << memErr.names.front();
        } else if (op.mayRecover && !isFailure(op, result)) {
            EXPECT_TRUE(memErr.names.empty()) << "recovered but reported " << memErr.names.front();
        } else {
            EXPECT_TRUE(isFailure(op, result)) << "result " << result << " is no failure value";
            EXPECT_FALSE(memErr.names.empty()) << "no routine name reported";
            EXPECT_EQ(memErr.messages, int(memErr.names.size()));
        }
        for (const std::string &name : memErr.names)
            EXPECT_TRUE(op.names.count(name)) << "unexpected routine name " << name;
        if (failed) {
            if (op.verify)
                op.verify(q);
            else
                expectEngineWorks(q);
        }
        if (op.finish) op.finish(q);
        q.sslib_close();
    }
    EXPECT_EQ(quireAllocLive(), baseline) << "leaked";
    return asked;
}

}  // namespace

// Puts a number, a label and a formula into far cells and recalculates: 2.5 * 2 must give 5. A
// sheet is created first if the failed operation left none.
void expectEngineWorks(CQuire &q) {
    if (!q.sheet) {
        ASSERT_NE(q.sslib_new(), nullptr);
    }
    ASSERT_EQ(q.ssPutValue(kCol, kRow, 2.5), 1);
    ASSERT_EQ(q.ssPutLabel(kCol + 1, kRow, "ok"), 1);
    std::string code = Bytecode().cell(kCol, kRow).integer(2).op(0x0B).code();  // cell * 2
    ASSERT_EQ(q.ssPutCellFormulaBin(kCol + 2, kRow, code.data()), 1);
    q.ssRecalc(1);
    EXPECT_EQ(q.ssGetValue(kCol + 2, kRow), 5.0);
    char label[256];
    ASSERT_EQ(q.ssGetCellLabel(kCol + 1, kRow, label), 1);
    EXPECT_STREQ(label, "'ok");
}

namespace {
// Counts the failed checks of the running test, so that the sweep can notice new ones; outside a
// test it is 0.
int failuresSoFar() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return 0;
    const ::testing::TestResult *result = info->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) ++failed;
    return failed;
}
}  // namespace

OomSweepResult oomSweep(const OomOperation &op) {
    OomSweepResult out;
    int failedBefore = failuresSoFar();
    {
        SCOPED_TRACE(op.label + ", no allocation failing");
        out.allocations = runOnce(op, 0, false, out);
    }
    for (long n = 1; n <= kMostAllocations; ++n) {
        bool reached = false;
        for (int persistent = 0; persistent <= 1; ++persistent) {
            SCOPED_TRACE(op.label + ", allocation " + std::to_string(n) +
                         (persistent ? " and after" : " once"));
            // The value kept is from the second, persistent run.
            reached = runOnce(op, n, persistent != 0, out) >= n;
            if (::testing::Test::HasFatalFailure()) return out;
        }
        // The operation finished before its n-th allocation, so larger values of n would fail
        // nothing either.
        if (!reached) break;
        if (failuresSoFar() > failedBefore) break;  // the first failing allocation is enough
    }
    return out;
}
