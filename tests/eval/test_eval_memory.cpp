// Running out of memory during an evaluation: the failing routine is named,
// the evaluation reports its failure value, nothing leaks, and the next
// evaluation works.
#include <set>
#include <string>
#include <vector>

#include "engine/alloc.h"
#include "eval/stack.h"
#include "postfix.h"

namespace {

// Each program is evaluated with its allocations made to fail one after another, and the return
// value, the routine reported and the number of live blocks are checked. The allocation count
// steers that loop and must be exact: too low, and a real failure is taken for the success run;
// too high, and a failure is expected that does not happen.
struct Program {
    const char *postfix;
    int allocations;  // the stack, one result buffer per call, one per string compared
    Expect want;
};

// For example, comparing "a" with "b" takes the stack and a copy of each string, which makes 3.
const Program kPrograms[] = {
    {"C1 1 + 2 *", 0, num(6)},  // arithmetic of plain operands needs no stack
    {"C1 1 + 2 = 1 *", 1, num(0)},
    {"2 @SQRT 1 2 @MOD +", 3, num(1.4142135623730951 + 1)},
    {"\"a\" \"b\" <", 3, num(1)},
    {"1 \"abc\" B1 = 0 @IF", 3, num(1)},
};

}  // namespace

class EvalMemory : public EvalTest {
protected:
    void TearDown() override {
        // Disarms the failure before the base class cleans up, since a test may end with it still
        // set.
        quireAllocFailAt(0, 0);
        EvalTest::TearDown();
    }
};

TEST_F(EvalMemory, StackAllocationFailure) {
    MemErrRecorder memErrs;
    char text[256] = "untouched";
    // Neither marker is a normal result, so a write to the type would show.
    ResultType r{0xEE, -1.0, text};
    std::string code = postfix::program("1");
    long live = quireAllocLive();
    quireAllocFailAt(1, 0);
    EXPECT_EQ(q.ssEvalForm(0, 0, code.data(), &r), -1);
    EXPECT_EQ(r.type, 0xEE) << "the type is not touched";
    EXPECT_EQ(memErrs.names, std::vector<std::string>{"ssEvalForm"});
    EXPECT_EQ(quireAllocLive(), live);
}

// Each allocation of each program fails in turn, once and from then on.
TEST_F(EvalMemory, EveryAllocationFailsCleanly) {
    for (const Program &p : kPrograms) {
        std::string code = postfix::program(p.postfix);
        for (int persistent = 0; persistent < 2; ++persistent) {
            // The last round is one past the count: nothing fails, and the normal result is
            // expected.
            for (int n = 1; n <= p.allocations + 1; ++n) {
                SCOPED_TRACE(std::string(p.postfix) + " failing allocation " + std::to_string(n) +
                             (persistent ? " and after" : ""));
                MemErrRecorder memErrs;
                long live = quireAllocLive();
                quireAllocFailAt(n, persistent);
                Outcome o = evaluateCode(q, code);
                // Must come before the repeat evaluation below, which would otherwise fail too in
                // the persistent rounds.
                quireAllocFailAt(0, 0);
                EXPECT_EQ(quireAllocLive(), live);
                if (n > p.allocations) {
                    expectOutcome(o, p.want, "no allocation failed");
                    EXPECT_TRUE(memErrs.names.empty());
                    continue;
                }
                // The first allocation is the stack, without which evaluation cannot start: -1.
                // Later failures end a running evaluation with 1.
                EXPECT_EQ(o.ret, n == 1 ? -1 : 1);
                // One report even when all later allocations fail too, so evaluation stops at the
                // first. The ASSERT also guards names[0].
                ASSERT_EQ(memErrs.names.size(), 1u);
                const std::set<std::string> allowed = {"ssEvalForm", "ssFileEvalFunc",
                                                       "ssFileLogical"};
                EXPECT_TRUE(allowed.count(memErrs.names[0])) << memErrs.names[0];
                expectOutcome(evaluateCode(q, code), p.want, "afterwards");
            }
        }
    }
}

TEST_F(EvalMemory, DirectCallsReturnTheirFailureValue) {
    using namespace evalstack;
    MemErrRecorder memErrs;
    std::vector<unsigned char> stack(kSize);
    long live = quireAllocLive();
    {
        short top = kEmptyTop;
        pushString(q, stack.data(), &top, "a", 1);
        pushString(q, stack.data(), &top, "b", 1);
        // Armed after the pushes, so that counting starts inside ssFileLogical. The first string's
        // copy succeeds and has to be released, which the final live count checks.
        quireAllocFailAt(2, 0);  // the second string's copy
        EXPECT_EQ(q.ssFileLogical(stack.data(), &top, 0x0E), -1);
    }
    {
        short top = kEmptyTop;
        quireAllocFailAt(1, 0);
        EXPECT_EQ(q.ssFileEvalFunc(0, 0, stack.data(), &top, 0x26, 0), -1);
        // No argument was pushed, and the failed call must leave no result behind.
        EXPECT_EQ(top, kEmptyTop);
    }
    quireAllocFailAt(0, 0);
    // The recorder spans both blocks, so the order of the calls is checked as well.
    EXPECT_EQ(memErrs.names, (std::vector<std::string>{"ssFileLogical", "ssFileEvalFunc"}));
    EXPECT_EQ(quireAllocLive(), live);
}
