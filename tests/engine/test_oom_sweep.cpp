// The out-of-memory sweep over every public operation of the in-memory
// engine that allocates: each is run failing its 1st, 2nd, ... allocation,
// once and from then on, until it completes (see oom_sweep.h).
#include <cstdio>
#include <string>
#include <vector>

#include "oom_sweep.h"
#include "quire_test.h"

namespace {

const std::set<std::string> kCellNames = {"sslib_alloc_one_block", "sslib_alloc_one_row",
                                          "sslib_alloc_one_cell"};

std::set<std::string> withCells(std::set<std::string> names) {
    names.insert(kCellNames.begin(), kCellNames.end());
    return names;
}

void newSheet(CQuire &q) { ASSERT_NE(q.sslib_new(), nullptr); }

void reportSites(const std::vector<OomOperation> &ops) {
    long total = 0;
    for (const OomOperation &op : ops) {
        OomSweepResult r = oomSweep(op);
        total += r.allocations;
        std::printf("  %-40s %4ld allocations, %zu routine names\n", op.label.c_str(),
                    r.allocations, r.namesSeen.size());
    }
    std::printf("  %ld allocation sites reached over %zu operations\n", total, ops.size());
}

}  // namespace

TEST(OutOfMemorySweep, CellEntry) {
    std::vector<OomOperation> ops = {
        {"ssPutValue", newSheet, [](CQuire &q) { return long(q.ssPutValue(3, 4, 1.5)); }, {0},
         kCellNames},
        {"ssPutLabel", newSheet, [](CQuire &q) { return long(q.ssPutLabel(3, 4, "'text")); },
         {0, -1}, withCells({"ssPutLabel"})},
        {"ssPutCellFormulaStr", newSheet,
         [](CQuire &q) { return long(q.ssPutCellFormulaStr(3, 4, 2, "@SUM(A1..B3)*2")); }, {0},
         withCells({"ssStrToFormula", "ssCalcForm", "ssAddToFormTbl", "sslib_alloc_recalc_tab",
                    "ssEvalForm", "ssFileEvalFunc"})},
    };
    reportSites(ops);
}
