// A study over a worksheet: inputs, outputs, the update evaluation against
// a full recalculation, workers and shards.
#include <gtest/gtest.h>

#include <cmath>

#include "study_fixtures.h"
#include "studies/studies.h"

namespace {

using namespace study_test;
using studies::Study;

// The order matters: openPlant adds the inputs in this order, so index j here, in s.inputs() and
// in a point's vector is the same cell. The tests rely on it when they turn a point into a map of
// cell names.
const char *const kPlantInputs[] = {"B223", "B24", "B37", "B46", "B47", "B42"};
const char *const kPlantOutputs[] = {"B14", "B15", "B16"};

// A failing ASSERT ends this helper and not the test that called it, which goes on with the
// failure recorded.
void openPlant(Study &s) {
    ASSERT_TRUE(s.load(plantPath()).ok());
    for (const char *in : kPlantInputs) ASSERT_TRUE(s.addInput(in).ok()) << in;
    for (const char *out : kPlantOutputs) ASSERT_TRUE(s.addOutput(out).ok()) << out;
}

// Points spread over the inputs, each one far from the last, so that every
// evaluation must undo what the one before it changed.
std::vector<double> pointOf(const Study &s, long i) {
    std::vector<double> v;
    for (size_t j = 0; j < s.inputs().size(); ++j) {
        // The draw depends on the seed 99, the point and the input, not on earlier calls, so point
        // i can be made again anywhere. A draw of 0 gives 0.7 times the base value, 0.5 the base
        // value itself.
        const double u = studies::uniformDraw(99, uint64_t(i), uint32_t(j));
        v.push_back(s.baseInput(int(j)) * (0.7 + 0.6 * u));
    }
    return v;
}

TEST(Study, UpdateEvaluationAgreesWithAFullRecalculation) {
    Study s;
    openPlant(s);
    std::vector<studies::Value> out;
    for (long i = 0; i < 12; ++i) {
        // Every third point changes one input only, so that the update path
        // with few changed cells is taken too.
        std::vector<double> v = pointOf(s, i);
        // Points 2, 5, 8 and 11 keep their draw for B223 (j = 0) and have the other five inputs at
        // their base values.
        if (i % 3 == 2)
            for (size_t j = 1; j < v.size(); ++j) v[j] = s.baseInput(int(j));
        s.evaluate(v, &out);
        // The reference run knows nothing of the study's input order, so it gets the same values
        // under their cell names.
        std::map<std::string, double> inputs;
        for (size_t j = 0; j < v.size(); ++j) inputs[kPlantInputs[j]] = v[j];
        for (size_t o = 0; o < 3; ++o) {
            const double want = bruteForce(plantPath(), inputs, kPlantOutputs[o]);
            // The reference is NaN where the cell holds no number. NaN equals nothing, itself
            // included, so this case is checked by kind instead of by value.
            if (std::isnan(want)) {
                EXPECT_FALSE(out[o].isNumber()) << "point " << i << " " << kPlantOutputs[o];
            } else {
                // An ASSERT, because the number compared next has a meaning only when the kind is
                // a number.
                ASSERT_TRUE(out[o].isNumber()) << "point " << i << " " << kPlantOutputs[o];
                EXPECT_DOUBLE_EQ(out[o].number, want) << "point " << i << " " << kPlantOutputs[o];
            }
        }
    }
    // Back at the base values, the base outputs.
    std::vector<double> base;
    // Twelve evaluations have moved the inputs by now. Setting them back must give the output
    // found at the start, which fails if an update left a cell behind.
    for (size_t j = 0; j < s.inputs().size(); ++j) base.push_back(s.baseInput(int(j)));
    s.evaluate(base, &out);
    EXPECT_DOUBLE_EQ(out[0].number, s.baseOutputs()[0].number);
}

// An evaluation of the outputs only leaves the cells they do not read
// behind (the summary's sales, B17, is no output's precedent); the next
// evaluation of the whole sheet brings them up to date even when the
// inputs are the same.
TEST(Study, WholeSheetEvaluationCatchesUpAfterOutputsOnly) {
    Study s;
    openPlant(s);
    std::vector<studies::Value> out;
    const std::vector<double> v = pointOf(s, 3);
    std::map<std::string, double> inputs;
    for (size_t j = 0; j < v.size(); ++j) inputs[kPlantInputs[j]] = v[j];
    const double sales = bruteForce(plantPath(), inputs, "B17");
    // Reads the cell from the engine itself, since B17 is not an output of the study and so is not
    // in the evaluated values. Column and row count from zero: column 1 is B and row 16 is the
    // sheet's row 17.
    auto b17 = [&] {
        double value;
        char *text;
        s.engine().ssGetCellValue(1, 16, &value, &text);
        return value;
    };
    // Must be read before the first evaluation: it is the value at the base inputs, which the
    // evaluation of the outputs has to leave as it is.
    const double before = b17();
    s.evaluate(v, &out, Study::Scope::Outputs);
    EXPECT_DOUBLE_EQ(out[0].number, bruteForce(plantPath(), inputs, "B14"));
    // Exact equality is right here, because the cell is expected not to be recalculated at all,
    // while the comparisons with a fresh recalculation allow for rounding in the last places.
    EXPECT_EQ(b17(), before) << "B17 is outside what the outputs read";
    s.evaluate(v, &out, Study::Scope::WholeSheet);
    EXPECT_DOUBLE_EQ(b17(), sales);
}

TEST(Study, ResultsDoNotDependOnWorkersOrShards) {
    Study s;
    openPlant(s);
    // The run hands over room for one value per input, and the point's vector has just that many,
    // in the same order. The lambda refers to the study, which must outlive it.
    const studies::PointFn point = [&](long i, double *v) {
        const std::vector<double> p = pointOf(s, i);
        std::copy(p.begin(), p.end(), v);
    };
    auto runWith = [&](int jobs, studies::Shard shard) {
        studies::RunOptions o;
        o.jobs = jobs;
        o.shard = shard;
        studies::PointTable t;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns
        // the table.
        EXPECT_TRUE(s.run(101, point, o, &t).ok());
        return t;
    };
    const studies::PointTable one = runWith(1, {});
    EXPECT_EQ(one.completed, 101);
    const studies::PointTable four = runWith(4, {});
    // The sizes must agree before the loop, which takes its bound from one table and indexes both.
    ASSERT_EQ(four.values.size(), one.values.size());
    for (size_t k = 0; k < one.values.size(); ++k) {
        EXPECT_EQ(one.values[k].kind, four.values[k].kind) << k;
        // Compared exactly: the same point must give the same bits whichever worker evaluates it
        // and whatever that worker evaluated before.
        EXPECT_EQ(one.values[k].number, four.values[k].number) << k;
    }
    // The point where the next shard has to start. Each shard must begin where the last one ended,
    // and the last must end at 101, so a gap or an overlap between shards fails here.
    long covered = 0;
    for (int k = 1; k <= 3; ++k) {
        // Two jobs within a shard, so that both ways of dividing the points are in use at once.
        const studies::PointTable part = runWith(2, {k, 3});
        EXPECT_EQ(part.first, covered);
        for (long r = 0; r < part.rows(); ++r)
            for (int o = 0; o < part.outputs; ++o)
                EXPECT_EQ(part.at(r, o).number, one.at(part.first + r, o).number);
        covered += part.rows();
    }
    EXPECT_EQ(covered, 101);
}

TEST(Study, HookFailureAndCancelStopTheRun) {
    Study s;
    openPlant(s);
    // The index is ignored and each point is the base case, so the sheet gives no reason to stop:
    // what ends the run is the hook or the cancel flag.
    const studies::PointFn point = [&](long, double *v) {
        for (size_t j = 0; j < s.inputs().size(); ++j) v[j] = s.baseInput(int(j));
    };
    for (int jobs : {1, 3}) {
        studies::RunOptions o;
        o.jobs = jobs;
        studies::PointTable t;
        // The hook is called with an engine and the point's index. Its failure must come back as
        // the run's own status, code and message unchanged, and point 20 must not count as done
        // although its inputs are fine.
        const studies::Status failed = s.run(50, point, o, &t, [](CQuire &, long i) {
            return i == 20 ? studies::Status::failure(74, "case 20 failed") : studies::Status();
        });
        EXPECT_EQ(failed.code, 74) << jobs;
        EXPECT_EQ(failed.message, "case 20 failed");
        EXPECT_FALSE(t.done[20]);

        // The flag is set before the run starts, so the outcome does not hang on timing. The
        // options keep a pointer to it, so it has to live until the run returns. No hook is passed
        // this time.
        std::atomic<bool> stop{true};
        o.cancel = &stop;
        const studies::Status cancelled = s.run(50, point, o, &t);
        EXPECT_EQ(cancelled.code, studies::kCancelled) << jobs;
        EXPECT_TRUE(t.cancelled);
    }
}

TEST(Study, RefusesInputsAndOutputsItCannotUse) {
    ScratchDir dir;
    const std::string path = dir.path("small.qsf");
    // Two separate chains: A2 reads A1, and A4 reads A3. With A1 as the one input, A4 is an output
    // that no input can move.
    writeSheet(path, {{"A1", "5"}, {"A2", "+A1*2"}, {"A3", "7"}, {"A4", "+A3+1"}});
    Study s;
    ASSERT_TRUE(s.load(path).ok());
    struct Case {
        const char *ref;
        bool input;
        int code;
    };
    // Code 64 is for a reference that cannot be read as one, 65 for a cell that is read but does
    // not serve. IW is column 9 * 26 + 23 = 257, one past IV.
    const Case refusals[] = {
        {"A2", true, 65},      // a formula
        {"C9", true, 65},      // an empty cell
        {"NONAME", true, 64},  // neither address nor name
        {"Z99", false, 65},    // an output that is not there
        {"IW1", false, 64},    // past the last column
    };
    for (const Case &c : refusals) {
        const studies::Status st = c.input ? s.addInput(c.ref) : s.addOutput(c.ref);
        EXPECT_EQ(st.code, c.code) << c.ref;
        EXPECT_NE(st.message.find(c.ref), std::string::npos) << st.message;
    }
    // The refusals above must have left the study usable: the same object now takes its input and
    // outputs.
    ASSERT_TRUE(s.addInput("A1").ok());
    ASSERT_TRUE(s.addOutput("A2").ok());
    ASSERT_TRUE(s.addOutput("A4").ok());
    const std::vector<std::string> warnings = s.dependencyWarnings();
    // One warning and not two: A2 follows A1, while A4 reads A3, which is not an input. It is a
    // warning, as addOutput accepted A4.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'A4'"), std::string::npos);

    EXPECT_EQ(Study().load(dir.path("missing.qsf")).code, 66);
    EXPECT_EQ(Study().load(dir.path("sheet.xyz")).code, 66);
}

TEST(Study, ShardSlicesCoverEveryPointOnce) {
    struct Case {
        const char *text;
        bool ok;
    };
    // A shard is written K/N with K from 1 to N, so 0/4 and 5/4 are refused although both are well
    // formed.
    for (const Case &c : {Case{"1/1", true}, Case{"3/8", true}, Case{"0/4", false}, Case{"5/4", false},
                          Case{"2", false}, Case{"a/b", false}, Case{"1/", false}}) {
        studies::Shard s;
        EXPECT_EQ(studies::parseShard(c.text, &s), c.ok) << c.text;
    }
    // The totals include 0 and values below the number of shards, where some slices have to be
    // empty.
    for (long total : {0L, 1L, 7L, 100L})
        for (int n : {1, 3, 8}) {
            long expect = 0;
            for (int k = 1; k <= n; ++k) {
                long a, b;
                studies::shardSlice(total, {k, n}, &a, &b);
                // Slices are half open: the end b of one is the start a of the next. With the
                // first at 0 and the last ending at the total, no point is left out or given
                // twice.
                EXPECT_EQ(a, expect);
                expect = b;
            }
            EXPECT_EQ(expect, total);
        }
}

}  // namespace

namespace {

// The plant as a worksheet file, as WK1 and as a text sheet: one study.
TEST(Study, OpensEveryKindOfWorksheet) {
    ScratchDir dir;
    const std::string wk1 = dir.path("plant.wk1");
    {
        CQuire e;
        const std::string plant = plantPath();
        // The engine takes the name as a writable char pointer, so the path is copied to a buffer
        // of its own, with the ending zero added by hand.
        std::vector<char> name(plant.begin(), plant.end());
        name.push_back('\0');
        ASSERT_NE(e.sslib_open(name.data(), nullptr), nullptr);
        ASSERT_EQ(e.sslib_export_to_WK1(wk1.c_str()), 0);
        e.sslib_close();
    }
    const std::string text = sourceDir() + "/examples/plant/plant.qst";
    // NaN stands for no reference yet. The first sheet in the list sets it, and the other two are
    // compared with it.
    double npv = NAN;
    for (const std::string &path : {plantPath(), wk1, text}) {
        studies::Study s;
        ASSERT_TRUE(s.load(path).ok()) << path;
        ASSERT_TRUE(s.addInput("B223").ok()) << path;
        ASSERT_TRUE(s.addOutput("B14").ok()) << path;
        std::vector<studies::Value> out;
        s.evaluate({1.2}, &out);
        ASSERT_TRUE(out[0].isNumber()) << path;
        if (std::isnan(npv)) npv = out[0].number;
        // The margin is one part in a million of the value, wider than elsewhere, since the three
        // files need not hold each number to the last bit.
        EXPECT_NEAR(out[0].number, npv, 1e-6 * std::fabs(npv)) << path;
    }
    const std::string broken = dir.path("broken.qst");
    // The second line has a closing bracket without an opening one. The refusal must name the file
    // and that line, with code 65, where a file that is not there gives 66.
    ScratchDir::write(broken, "A1\t5\nA2\t+A1+)\n");
    const studies::Status refused = studies::Study().load(broken);
    EXPECT_EQ(refused.code, 65);
    EXPECT_NE(refused.message.find("broken.qst:2"), std::string::npos) << refused.message;
}

}  // namespace

namespace {

// Small sheets for the paths an evaluation can take: dependents through
// ranges and chains (the study's own plan), a run-time reference (the
// engine's update recalculation), an input no formula reads.
TEST(Study, EvaluationMatchesAFullRecalculationOnEverySheetShape) {
    struct Shape {
        const char *name;
        std::map<std::string, std::string> cells;
        std::vector<std::string> inputs, outputs;
    };
    // In the first sheet C1 comes to 6 * A1 + A2, and C2 is a number only when that is above 10.
    // D1 reads C1 but stays at 5, so a dependent that never changes is covered too. In the second,
    // B1 finds A2 through a text, which no list of references in the formula shows.
    const Shape shapes[] = {
        {"ranges", {{"A1", "1"}, {"A2", "2"}, {"B1", "+A1*3"}, {"B2", "+B1+A2"}, {"C1", "@SUM(B1..B2)"},
                    {"C2", "@IF(C1>10,@NPV(0.1,B1..B2),@NA)"}, {"D1", "+C1*0+5"}},
         {"A1", "A2"}, {"C1", "C2", "D1"}},
        {"indirect", {{"A1", "1"}, {"A2", "+A1*2"}, {"B1", "@@(\"A2\")+1"}, {"B2", "+B1*A1"}},
         {"A1"}, {"A2", "B1", "B2"}},
        {"unread", {{"A1", "1"}, {"A2", "4"}, {"B1", "+A2*2"}}, {"A1"}, {"B1"}},
    };
    for (const Shape &shape : shapes) {
        ScratchDir dir;
        const std::string path = dir.path(std::string(shape.name) + ".qsf");
        writeSheet(path, shape.cells);
        studies::Study s;
        ASSERT_TRUE(s.load(path).ok()) << shape.name;
        for (const std::string &in : shape.inputs) ASSERT_TRUE(s.addInput(in).ok()) << shape.name << in;
        for (const std::string &out : shape.outputs) ASSERT_TRUE(s.addOutput(out).ok()) << shape.name << out;
        std::vector<studies::Value> out;
        for (int i = 0; i < 6; ++i) {
            std::vector<double> v;
            std::map<std::string, double> set;
            for (size_t j = 0; j < shape.inputs.size(); ++j) {
                // Values from -1 to 3 that jump about from point to point. In the first sheet
                // point 0 is A1 = -1, A2 = 2, so C1 is -4 and C2 is NA; point 2 is 3 and 1, so C1
                // is 19 and C2 a number. C2 thus changes kind both ways.
                v.push_back(double((i * 7 + int(j) * 3) % 5) - 1);
                set[shape.inputs[j]] = v.back();
            }
            // Both scopes, one after the other: the outputs agree either way.
            s.evaluate(v, &out, i % 2 ? Study::Scope::Outputs : Study::Scope::WholeSheet);
            for (size_t o = 0; o < shape.outputs.size(); ++o) {
                const double want = bruteForce(path, set, shape.outputs[o]);
                // NaN means ERR or NA in the reference, which the study must show as a value that
                // is not a number.
                if (std::isnan(want))
                    EXPECT_FALSE(out[o].isNumber()) << shape.name << " " << shape.outputs[o] << " point " << i;
                else
                    EXPECT_EQ(out[o].number, want) << shape.name << " " << shape.outputs[o] << " point " << i;
            }
        }
    }
}

}  // namespace
