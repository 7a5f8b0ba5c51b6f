// Every allocation of the engine's storing operations, failed in turn: once,
// and from then on. Each time the routine's name reaches sslib_mem_err, the
// operation returns its failure value, nothing leaks, and the engine still
// works afterwards.
#include <functional>
#include <set>
#include <string>

#include "engine/alloc.h"
#include "quire_test.h"

namespace {

// Both functions work on one engine, made anew for every failure tried. Failures are armed after
// prepare, so its allocations are not among those failed.
struct Operation {
    const char *label;
    std::function<void(CQuire &)> prepare;  // state before the operation
    std::function<long(CQuire &)> run;      // the operation's result as a number
    long failure;                           // ... when an allocation failed
    std::set<std::string> names;            // routine names it may report
    // ssPutLabel is the one entry where this differs from failure: 0 and -1 are both accepted,
    // whichever allocation failed.
    long failureOfText;                     // a second failure value, or failure
};

// Stores the programs for the integers 0 to 63, no two alike, to match the 64 places a new sheet's
// formula table starts with. The returned program for -1 is not stored.
std::string fill64(CQuire &q) {
    for (int i = 0; i < 64; ++i) {
        std::string code = Bytecode().integer(int16_t(i)).code();
        q.ssAddToFormTbl(code.data());
    }
    return Bytecode().integer(-1).code();
}

// A1*2 in postfix order: push cell A1, push 2, multiply.
const std::string kCode = Bytecode().cell(0, 0).integer(2).op(0x0B).code();

// The prepared state decides which allocations a call reaches. ssCreateCell(40, 700) on an empty
// sheet may report a block, a row or a cell; with a value already at (41, 700), in the same row,
// it may report just the cell.
std::vector<Operation> operations() {
    return {
        {"sslib_new", [](CQuire &) {},
         [](CQuire &q) { return long(q.sslib_new() != nullptr); }, 0,
         {"sslib_alloc_form_tab", "sslib_alloc_spreadsheet_header",
          "sslib_alloc_recalc_tab::Recalc", "sslib_alloc_recalc_tab::Recalc->CalcTable"},
         0},
        {"ssCreateCell", [](CQuire &q) { q.sslib_new(); },
         [](CQuire &q) { return long(q.ssCreateCell(40, 700) != nullptr); }, 0,
         {"sslib_alloc_one_block", "sslib_alloc_one_row", "sslib_alloc_one_cell"}, 0},
        {"ssCreateCell in a used row", [](CQuire &q) { q.sslib_new(); q.ssPutValue(41, 700, 1); },
         [](CQuire &q) { return long(q.ssCreateCell(40, 700) != nullptr); }, 0,
         {"sslib_alloc_one_cell"}, 0},
        {"ssPutLabel", [](CQuire &q) { q.sslib_new(); },
         [](CQuire &q) { return long(q.ssPutLabel(3, 3, "label text")); }, 0,
         {"sslib_alloc_one_block", "sslib_alloc_one_row", "sslib_alloc_one_cell", "ssPutLabel"},
         -1},
        {"ssAddToFormTbl", [](CQuire &q) { q.sslib_new(); },
         [](CQuire &q) { return long(q.ssAddToFormTbl(kCode.data())); }, -1,
         {"ssAddToFormTbl"}, -1},
        {"ssAddToFormTbl growing the table",
         [](CQuire &q) { q.sslib_new(); fill64(q); },
         [](CQuire &q) {
             // -1 is not among the stored 0 to 63, so this is a 65th program and not a repeat.
             std::string code = Bytecode().integer(-1).code();
             return long(q.ssAddToFormTbl(code.data()));
         },
         -1, {"sslib_alloc_form_tab", "ssAddToFormTbl"}, -1},
        {"ssAddToCalcTbl", [](CQuire &q) { q.sslib_new(); q.ssAddToCalcTbl(0, 0); },
         [](CQuire &q) { return long(q.ssAddToCalcTbl(1, 1)); }, 0, {"sslib_alloc_recalc_tab"},
         0},
        {"ssPutCellFormulaBin", [](CQuire &q) { q.sslib_new(); },
         [](CQuire &q) { return long(q.ssPutCellFormulaBin(2, 2, kCode.data())); }, 0,
         {"sslib_alloc_one_block", "sslib_alloc_one_row", "sslib_alloc_one_cell",
          "ssAddToFormTbl", "sslib_alloc_recalc_tab"},
         0},
    };
}

// The engine works after a failure: a number, a label and a formula go in
// and come out again.
void expectUsable(CQuire &q) {
    // A failed sslib_new can leave the engine without a sheet; the other operations start from one
    // made in prepare.
    if (!q.sheet) {
        ASSERT_NE(q.sslib_new(), nullptr);
    }
    ASSERT_EQ(q.ssPutValue(10, 10, 2.5), 1);
    ASSERT_EQ(q.ssPutLabel(11, 10, "ok"), 1);
    ASSERT_EQ(q.ssPutCellFormulaBin(12, 10, kCode.data()), 1);
    EXPECT_EQ(q.ssGetValue(10, 10), 2.5);
    char label[256];
    ASSERT_EQ(q.ssGetCellLabel(11, 10, label), 1);
    // The label went in without a prefix and comes back with an apostrophe in front.
    EXPECT_STREQ(label, "'ok");
    EXPECT_NE(q.ssGetCellFormulaBin(12, 10), nullptr);
}

}  // namespace

TEST(OutOfMemory, EveryAllocationOfTheStoringOperations) {
    for (const Operation &op : operations()) {
        long allocations;
        {
            // A trial run without failures finds how many allocations the operation makes, which
            // sets the range of n below.
            CQuire q;
            op.prepare(q);
            quireAllocFailAt(0, 0);
            op.run(q);
            allocations = quireAllocCount();
            q.sslib_close();
        }
        // With a count of zero the loops below would do nothing and the test would pass without
        // checking anything.
        ASSERT_GT(allocations, 0) << op.label;
        // An operation with 3 allocations gets 6 runs: n = 1 to 3 failing once, then n = 1 to 3
        // failing from there on.
        for (int persistent = 0; persistent <= 1; ++persistent) {
            for (long n = 1; n <= allocations; ++n) {
                SCOPED_TRACE(std::string(op.label) + " allocation " + std::to_string(n) +
                             (persistent ? " and after" : " once"));
                // Taken before the engine exists and compared after its scope ends, so memory held
                // by the engine object itself counts too.
                long baseline = quireAllocLive();
                {
                    MemErrRecorder memErr;
                    CQuire q;
                    op.prepare(q);
                    quireAllocFailAt(n, persistent);
                    long result = op.run(q);
                    // Has to come before expectUsable, whose own allocations would otherwise fail
                    // in the persistent runs.
                    quireAllocFailAt(0, 0);
                    EXPECT_TRUE(result == op.failure || result == op.failureOfText) << result;
                    ASSERT_FALSE(memErr.names.empty());
                    for (const std::string &name : memErr.names)
                        EXPECT_TRUE(op.names.count(name)) << "unexpected name " << name;
                    EXPECT_EQ(memErr.messages, int(memErr.names.size()));
                    expectUsable(q);
                    q.sslib_close();
                }
                EXPECT_EQ(quireAllocLive(), baseline) << "leaked";
            }
        }
    }
}

TEST(OutOfMemory, FailedCellCreationKeepsNoUnlinkedRow) {
    CQuire q;
    q.sslib_new();
    MemErrRecorder memErr;
    long before = quireAllocLive();
    quireAllocFailAt(3, 0);  // the block succeeds, the row succeeds, the cell fails
    EXPECT_EQ(q.ssCreateCell(100, 100), nullptr);
    quireAllocFailAt(0, 0);
    EXPECT_TRUE(memErr.saw("sslib_alloc_one_cell"));
    EXPECT_EQ(quireAllocLive(), before + 1);  // only the block stays, linked into the sheet
    // The block left by the failed attempt must not hinder a second one at the same position.
    EXPECT_NE(q.ssCreateCell(100, 100), nullptr);
    q.sslib_close();
}
