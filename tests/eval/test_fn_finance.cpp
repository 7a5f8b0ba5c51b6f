// Financial functions through whole formulas, the Newton iteration of @IRR,
// and the value-array support.
#include <cmath>
#include <vector>

#include "engine/alloc.h"
#include "eval/finance.h"
#include "eval/stack.h"
#include "postfix.h"

namespace {

// Figures are checked to ten decimal places.
constexpr double kTenPlaces = 5e-11;

// One table row for check(). The program is postfix, arguments first and the function after them;
// value is compared only when err is false.
struct Figure {
    const char *name;
    const char *program;
    bool err;
    double value;
};

Figure is(const char *name, const char *program, double value) {
    return {name, program, false, value};
}
Figure isErr(const char *name, const char *program) { return {name, program, true, 0}; }

}  // namespace

// Fixture row 1 (EvalTest): A1 blank, B1 'abc, C1 2, D1 ERR, E1 NA, H1 5.
// Cash flows, one per column from K on, rows 1 down:
//   K 110, 121          L -1000, 300, 400, 500      M -100, 110
//   N 1, 0, 1           O 100, 100                  P blank, 121
//   Q -100, label, ERR, 121         R -100, blank, 121
//   S -100, label, 121              T -100, NA, 121
//   U -100, NA, ERR
// and along rows 10 and 11: A10 110, B10 121; A11 -110, B11 121.
class Finance : public EvalTest {
protected:
    // Columns and rows are counted from 0, so column 10 is K and (16, 3) is Q4. Several tests
    // depend on these exact flows, so a changed figure here also changes the expected results
    // below.
    void SetUp() override {
        EvalTest::SetUp();
        column(10, {110, 121});
        column(11, {-1000, 300, 400, 500});
        column(12, {-100, 110});
        column(13, {1, 0, 1});
        column(14, {100, 100});
        // P1 is deliberately not written. @NPV has to discount the 121 in P2 over two periods, 121
        // / 1.21 = 100, which shows that a blank keeps its place.
        q.ssPutValue(15, 1, 121);
        q.ssPutValue(16, 0, -100);
        q.ssPutLabel(16, 1, "'x");
        q.ssPutCellFlag(16, 2, CELL_ERR);
        q.ssPutValue(16, 3, 121);
        q.ssPutValue(17, 0, -100);
        q.ssPutValue(17, 2, 121);
        q.ssPutValue(0, 9, 110);
        q.ssPutValue(1, 9, 121);
        q.ssPutValue(0, 10, -110);
        q.ssPutValue(1, 10, 121);
        // The 0 in the second row is a placeholder for the label put there next; columns T and U
        // use the same pattern for their NA and ERR cells.
        column(18, {-100, 0, 121});
        q.ssPutLabel(18, 1, "'y");
        column(19, {-100, 0, 121});
        q.ssPutCellFlag(19, 1, CELL_NA);
        column(20, {-100, 0, 0});
        q.ssPutCellFlag(20, 1, CELL_NA);
        q.ssPutCellFlag(20, 2, CELL_ERR);
    }
    void column(short col, std::vector<double> values) {
        for (size_t i = 0; i < values.size(); ++i) q.ssPutValue(col, short(i), values[i]);
    }
    // N is deduced from the table, so rows can be added without keeping a count.
    template <size_t N>
    void check(const Figure (&rows)[N]) {
        for (const Figure &f : rows) {
            // The assertions below are shared by all rows, so the trace is what tells which
            // formula failed.
            SCOPED_TRACE(std::string(f.name) + ": " + f.program);
            Outcome o = evaluate(q, f.program);
            // A fatal assertion leaves check() at once: the remaining rows are skipped, but the
            // calling test goes on after its call.
            ASSERT_EQ(o.ret, 0);
            // Through evaluate() an ERR arrives as type 1 and a number as type 128. A handler
            // called directly reports ERR as 254, as the allocation test below expects.
            if (f.err) {
                EXPECT_EQ(int(o.type), 1);
            } else {
                ASSERT_EQ(int(o.type), 128);
                // Infinity minus infinity is NaN, which no tolerance accepts, so an infinite
                // figure needs exact comparison.
                if (std::isinf(f.value))
                    EXPECT_EQ(o.value, f.value);
                else
                    EXPECT_NEAR(o.value, f.value, kTenPlaces);
            }
        }
    }
};

// Argument order decides these figures. @PMT takes principal, rate, periods: 1000 x 0.1 / (1 -
// 1.1^-10) = 162.745. @RATE takes future value, present value, periods: 2^(1/10) - 1. @TERM takes
// payment, rate, future value and @CTERM rate, future value, present value; both rows come to ln 2
// / ln 1.1 = 7.27, since 1 + 1000 x 0.1 / 100 and 2000 / 1000 are both 2.
TEST_F(Finance, Annuities) {
    const Figure rows[] = {
        is("payment", "1000 0.1 10 @PMT", 162.7453948825),
        is("payment at no interest", "1000 0 10 @PMT", 100),
        isErr("payment over no periods", "1000 0.1 0 @PMT"),
        // 1 + 1e-17 is 1: the discount vanishes and so would the divisor.
        isErr("payment at a rate too small to show", "1000 1e-17 10 @PMT"),
        // An infinite payment is no number.
        isErr("payment over no periods at no interest", "1000 0 0 @PMT"),
        isErr("a negative principal over no periods", "-500 0 0 @PMT"),
        is("present value", "100 0.1 10 @PV", 614.4567105705),
        // At no interest both annuities are their limit, payment x periods.
        is("present value at no interest", "100 0 10 @PV", 1000),
        is("present value at no interest over a fraction", "100 0 2.5 @PV", 250),
        is("present value at no interest, no periods", "100 0 0 @PV", 0),
        is("future value", "100 0.1 10 @FV", 1593.7424601000),
        is("future value at no interest", "100 0 10 @FV", 1000),
        is("future value at no interest, negative payment", "-100 0 10 @FV", -1000),

        is("rate", "2000 1000 10 @RATE", 0.0717734625),
        isErr("rate from nothing", "2000 0 10 @RATE"),
        isErr("rate over no periods", "2000 1000 0 @RATE"),
        is("term", "100 0.1 1000 @TERM", 7.2725408973),
        isErr("term at no interest", "100 0 1000 @TERM"),
        isErr("term at a negative rate", "100 -0.1 1000 @TERM"),
        isErr("term of no payment", "0 0.1 1000 @TERM"),
        is("compound term", "0.1 2000 1000 @CTERM", 7.2725408973),
        isErr("compound term from nothing", "0.1 2000 0 @CTERM"),
        isErr("compound term at no interest", "0 2000 1000 @CTERM"),
    };
    check(rows);
}

// Arguments are cost, salvage, life, period. @SYD gives 900 x 5/15 = 300 first and 900 x 1/15 = 60
// last. @DDB takes 2/5 of the book value: 400, 240, 144, 86.4, leaving 129.6; the last period is
// cut from 51.84 to 29.6 to stop at 100. With life 10 the book value is still 107.4 at the end, so
// nothing is capped. A period of 5.00005 passes for life 5, while 5.001 is refused.
TEST_F(Finance, Depreciation) {
    const Figure rows[] = {
        is("straight line", "1000 100 5 @SLN", 180),
        isErr("straight line over no life", "1000 100 0 @SLN"),
        is("sum of years, first", "1000 100 5 1 @SYD", 300),
        is("sum of years, last", "1000 100 5 5 @SYD", 60),
        isErr("sum of years past the life", "1000 100 5 6 @SYD"),
        isErr("sum of years over no life", "1000 100 0 1 @SYD"),
        is("declining, period 1", "1000 100 5 1 @DDB", 400),
        is("declining, period 2", "1000 100 5 2 @DDB", 240),
        is("declining, period 3", "1000 100 5 3 @DDB", 144),
        is("declining, period 4", "1000 100 5 4 @DDB", 86.4),
        is("declining, period 5 writes down to salvage", "1000 100 5 5 @DDB", 29.6),
        // Between whole periods the rule would take the book value below
        // salvage: the cap keeps it there.
        is("declining, half the correction", "1000 100 5 4.845 @DDB",
           1000 * std::pow(0.6, 3.845) - 100),
        is("declining, within the overrun", "1000 100 5 5.00005 @DDB",
           1000 * std::pow(0.6, 4.00005) - 100),
        isErr("declining, past the overrun", "1000 100 5 5.001 @DDB"),
        isErr("declining, period 0", "1000 100 5 0 @DDB"),
        isErr("declining over no life", "1000 100 0 1 @DDB"),
        is("declining, long life has no correction", "1000 100 10 10 @DDB", 26.8435456),
    };
    check(rows);
}

// Short whole lives write exactly cost - salvage off over their periods.
TEST_F(Finance, DecliningBalanceAddsUpForShortLives) {
    // The sum is exact because these lives reach salvage in time: uncapped, life 6 would end at
    // 1000 x (2/3)^6 = 87.8, below 100. Life 10 ends at 107.4 and would add up to less than 900,
    // so the bound cannot be raised freely.
    for (int life = 1; life <= 6; ++life) {
        double sum = 0;
        for (int p = 1; p <= life; ++p) {
            Outcome o = evaluate(q, "1000 100 " + std::to_string(life) + " " + std::to_string(p) +
                                        " @DDB");
            ASSERT_EQ(o.type, 128) << life << " " << p;
            sum += o.value;
        }
        EXPECT_NEAR(sum, 900, 1e-9) << "life " << life;
    }
}

// The book value never falls below salvage: each period is capped at what
// is left above it, and the periods of any life, fractional ones included,
// add up to at most cost - salvage.
TEST_F(Finance, DecliningBalanceNeverGoesBelowSalvage) {
    // The expected periods follow from rate 2/life and the cap. For 1000, 500, 10 the book value
    // goes 800, 640, 512, then 12 is left above salvage and 0 after that. For life 2.5 the rate is
    // 0.8: 800 first, then 160 capped to 100.
    struct Schedule {
        double cost, salvage, life;
        std::vector<double> periods;  // expected, for p = 1, 2, ...; empty: only the sum
    } cases[] = {
        {1000, 900, 5, {100, 0, 0, 0, 0}},
        {1000, 500, 10, {200, 160, 128, 12, 0, 0, 0, 0, 0, 0}},
        {1000, 100, 2.5, {800, 100}},
        {1000, 100, 7.3, {}},
        {1000, 0, 40, {}},
        {1000, 990, 3, {10, 0, 0}},
        {1000, 1200, 4, {0, 0, 0, 0}},  // salvage above cost: nothing to write off
        {-1000, 0, 5, {0, 0, 0, 0, 0}},  // never a negative depreciation
    };
    for (const Schedule &c : cases) {
        SCOPED_TRACE(std::to_string(c.cost) + " " + std::to_string(c.salvage) + " " +
                     std::to_string(c.life));
        double sum = 0;
        // Runs over the whole periods within the life, so 2.5 gives two and 7.3 seven. A non-empty
        // periods list must hold at least that many entries, since it is indexed by p - 1.
        for (int p = 1; p <= int(c.life + 0.0001); ++p) {
            char program[96];
            // %g keeps six significant digits. The present cases survive that unchanged; a longer
            // figure would reach the formula rounded.
            std::snprintf(program, sizeof program, "%g %g %g %d @DDB", c.cost, c.salvage, c.life, p);
            Outcome o = evaluate(q, program);
            ASSERT_EQ(int(o.type), 128) << "period " << p;
            EXPECT_GE(o.value, 0) << "period " << p;
            if (!c.periods.empty()) {
                EXPECT_NEAR(o.value, c.periods[size_t(p - 1)], 1e-9) << "period " << p;
            }
            sum += o.value;
        }
        // With salvage above cost, or a negative cost, the difference is below zero while the
        // depreciation adds up to 0, so the bound is held at 0.
        EXPECT_LE(sum, std::max(0.0, c.cost - c.salvage) + 1e-9);
    }
    // A long life between whole periods stays on the balance too.
    const Figure rows[] = {
        is("long life, fractional period", "1000 0 200 150.5 @DDB",
           1000 * std::pow(0.99, 149.5) * 0.01),
        is("long life, salvage reached", "1000 900 200 150 @DDB", 0),
    };
    // Life 200 means a rate of 0.01. In the second row the uncapped book value before period 150
    // would be about 224, far below the salvage of 900, so nothing is left to write off.
    check(rows);
}

// In the @IF rows the failing call supplies the third operand: 1 7 ERR @IF picks 7. An argument
// left behind would shift the operands, and @IF would take the wrong one as its condition.
TEST_F(Finance, ArgumentsMustBePlainNumbers) {
    const Figure rows[] = {
        is("a number cell", "1000 0.1 C1 @PMT", 576.1904761905),
        isErr("a blank cell", "A1 0.1 10 @PMT"),
        isErr("a label", "B1 0.1 10 @PV"),
        isErr("a string", "100 \"x\" 10 @FV"),
        isErr("an ERR cell", "1000 100 D1 @SLN"),
        isErr("NA is ERR", "1000 100 5 na @SYD"),
        isErr("NA cell is ERR", "E1 100 5 1 @DDB"),
        isErr("a one-cell range", "1000 0.1 C1..C1 @PMT"),
        isErr("a range as the rate", "K1..K2 0.1 1000 @TERM"),
        // A failing call still takes all its arguments off: @IF finds its own.
        is("ERR consumes three", "1 7 1000 0.1 0 @PMT @IF", 7),
        is("ERR consumes four", "1 7 1000 100 5 6 @SYD @IF", 7),
        is("ERR consumes the range", "1 7 0.1 K1 @NPV @IF", 7),
        is("ERR consumes the range of @IRR", "1 7 0 A1..B2 @IRR @IF", 7),
    };
    check(rows);
}

// The first flow is already discounted by one period: 110 / 1.1 + 121 / 1.21 = 200. The label row
// shows the same counting, with its third flow divided by 1.1^3 = 1.331.
TEST_F(Finance, NetPresentValue) {
    const Figure rows[] = {
        is("column", "0.1 K1..K2 @NPV", 200),
        is("row", "0.1 A10..B10 @NPV", 200),
        is("corners written backwards", "0.1 K2..K1 @NPV", 200),
        is("one cell, one period", "0.1 K1..K1 @NPV", 100),
        is("a blank counts as 0 and keeps its period", "0.1 P1..P2 @NPV", 100),
        is("labels count as 0", "0.1 S1..S3 @NPV", -100 / 1.1 + 121 / 1.331),
        isErr("an ERR cell among the flows", "0.1 Q1..Q4 @NPV"),
        isErr("two columns", "0.1 A1..B2 @NPV"),
        isErr("a plain cell reference", "0.1 K1 @NPV"),
        isErr("an ERR rate", "D1 K1..K2 @NPV"),
        isErr("a text rate", "\"x\" K1..K2 @NPV"),
    };
    check(rows);
}

// A broken row of flows is no row of zeros: ERR among the flows gives ERR,
// NA (and no ERR) gives NA, in @NPV and @IRR alike.
TEST_F(Finance, ErrorsInCashFlowsAreErrors) {
    // These rows use Row rather than Figure because they must tell NA from ERR. For the label
    // rows, S1..S3 count as -100, 0, 121: their sum is 21 at rate 0, and 121 after two periods
    // gives a rate of 0.1.
    const Row rows[] = {
        {"NPV, ERR cell", "0.1 Q1..Q4 @NPV", errResult()},
        {"NPV, NA cell", "0.1 T1..T3 @NPV", naResult()},
        {"NPV, ERR after NA", "0.1 U1..U3 @NPV", errResult()},
        {"IRR, ERR cell", "0.1 Q1..Q4 @IRR", errResult()},
        {"IRR, NA cell", "0.1 T1..T3 @IRR", naResult()},
        {"IRR, ERR after NA", "0.1 U1..U3 @IRR", errResult()},
        {"NPV, labels still count as 0", "0 S1..S3 @NPV", num(21)},
        {"IRR, labels still count as 0", "0 S1..S3 @IRR", num(0.1)},
        {"NPV, ISERR sees it", "0.1 Q1..Q4 @NPV @ISERR", num(1)},
        {"NPV at -100 % divides by zero", "-1 K1..K2 @NPV", errResult()},
    };
    run(rows);
}

// The guess comes first, then the range. If the blank in R2 were dropped, 121 would fall one
// period after -100 and the rate would be 0.21 instead of 0.1.
TEST_F(Finance, InternalRateOfReturn) {
    const Figure rows[] = {
        is("two flows", "0 M1..M2 @IRR", 0.1),
        is("four flows", "0.1 L1..L4 @IRR", 0.0889633947),
        is("a guess of -1 starts from -1.1", "-1 M1..M2 @IRR", 0.1),
        is("a blank flow keeps its time", "0 R1..R3 @IRR", 0.1),
        isErr("flows that never fall", "0 O1..O2 @IRR"),
        isErr("row of flows that never fall", "0 A10..B10 @IRR"),
        is("row, read left to right", "0 A11..B11 @IRR", 0.1),
        isErr("the derivative vanishes", "0 N1..N3 @IRR"),
        is("converges in the last iteration", "-0.998 L1..L4 @IRR", 0.0889633947),
        // Where the iteration gives up, a bracketed root is taken instead.
        is("needs one iteration too many", "-0.9985 L1..L4 @IRR", 0.0889633947),
        is("a guess typed as a percentage", "10 L1..L4 @IRR", 0.0889633947),
        is("a guess far below -100 %", "-50 L1..L4 @IRR", 0.0889633947),
        isErr("two columns", "0 A1..B2 @IRR"),
        isErr("a plain cell reference", "0 M1 @IRR"),
        isErr("an NA guess", "na M1..M2 @IRR"),
    };
    check(rows);
    // The result for a single flow is a text, which Figure cannot express, so it is checked apart
    // from the table.
    expectOutcome(evaluate(q, "5 M1..M1 @IRR"), text(" "), "one flow gives one blank");
}

// The iteration itself: its result and the iteration that ends it.
TEST(IrrNewton, IterationCounts) {
    // Newton works on x = 1 / (1 + rate). Two flows are linear in x, so one step lands on the root
    // and a second confirms it. For 1, 0, 1 the function is 1 + x^2: from x = 1 the step goes to x
    // = 0, where the derivative is 0. For 100, 100 the root x = -1 counts as found here with rate
    // -2, though @IRR gives ERR for the same flows in O1..O2.
    struct Case {
        const char *name;
        std::vector<double> flows;
        double guess;
        bool found;
        double rate;
        int iterations;
    } cases[] = {
        {"two flows from 0", {-100, 110}, 0, true, 0.1, 2},
        {"an exact guess is checked after one step", {-100, 110}, 0.1, true, 0.1, 1},
        {"-1 is taken as -1.1", {-100, 110}, -1, true, 0.1, 2},
        {"four flows", {-1000, 300, 400, 500}, 0.1, true, 0.0889633947, 4},
        {"four flows from far", {-1000, 300, 400, 500}, -0.99, true, 0.0889633947, 16},
        {"the twentieth iteration still counts", {-1000, 300, 400, 500}, -0.998, true,
         0.0889633947, 20},
        {"no convergence in twenty", {-1000, 300, 400, 500}, -0.9985, false, 0, 20},
        {"the derivative becomes exactly 0", {1, 0, 1}, 0, false, 0, 2},
        {"a root at x = -1", {100, 100}, 0, true, -2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The arrays start at 99 rather than 0, so that an iteration relying on zeroed memory
        // would show up in the results.
        std::vector<double> b(c.flows.size() + 1, 99), cc(c.flows.size() + 1, 99);
        finance::IrrSolution s =
            finance::irrNewton(c.flows.data(), int(c.flows.size()), c.guess, b.data(), cc.data());
        EXPECT_EQ(s.found, c.found);
        // Counts are compared exactly, so a change to the stopping test or the starting point
        // shows here even when the rate stays the same.
        EXPECT_EQ(s.iterations, c.iterations);
        if (c.found) {
            EXPECT_NEAR(s.rate, c.rate, kTenPlaces);
        }
    }
}

// Called directly, every handler refuses a count other than its own.
TEST_F(Finance, WrongArgumentCountsAreUnusable) {
    auto push = [&](unsigned char *st, short *top) { evalstack::pushInteger(q, st, top, 1); };
    // Each count is one off the number the handler takes in a formula, some below and some above.
    expectCountsRefused(q,
                        {
                            {"PMT", &CQuire::ssAtPMT, 2},     {"PV", &CQuire::ssAtPV, 4},
                            {"FV", &CQuire::ssAtFV, 2},       {"RATE", &CQuire::ssAtRATE, 4},
                            {"TERM", &CQuire::ssAtTERM, 2},   {"CTERM", &CQuire::ssAtCTERM, 4},
                            {"SLN", &CQuire::ssAtSLN, 2},     {"SYD", &CQuire::ssAtSYD, 3},
                            {"DDB", &CQuire::ssAtDDB, 3},     {"NPV", &CQuire::ssAtNPV, 3},
                            {"IRR", &CQuire::ssAtIRR, 1},
                        },
                        4, push);
}

class FinanceMemory : public Finance {
protected:
    void TearDown() override {
        // Disarms the simulated failure before the base class cleans up, however the test ended.
        quireAllocFailAt(0, 0);
        Finance::TearDown();
    }
};

// The value array, then B, then C: each failure is named, gives ERR, frees
// what was taken, and consumes the arguments.
TEST_F(FinanceMemory, IrrArraysThatCannotBeAllocated) {
    // Listed in the order the arrays are allocated: entry n - 1 is the one that fails when the nth
    // allocation is refused.
    const char *names[] = {"ssMakeValArray::ValArray", "ssAtIRR::Barray", "ssAtIRR::Crray"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(names[n - 1]);
        MemErrRecorder memErrs;
        std::vector<unsigned char> stack(evalstack::kSize);
        short top = evalstack::kEmptyTop;
        evalstack::pushNumber(q, stack.data(), &top, 0.1);
        evalstack::pushRange(q, stack.data(), &top, 11, 0, 11, 3);
        char text[256];
        ResultType result{0, 0, text};
        // Taken after the stack is filled and just before the failure is armed, so both the live
        // count and the nth allocation concern ssAtIRR alone.
        long live = quireAllocLive();
        quireAllocFailAt(n, 0);
        q.ssAtIRR(stack.data(), &top, 2, &result);
        // Disarmed before the checks, so that nothing they allocate can fail.
        quireAllocFailAt(0, 0);
        EXPECT_EQ(result.type, 254);
        // Both the guess and the range must be gone from the stack, although the call failed.
        EXPECT_EQ(top, evalstack::kEmptyTop);
        EXPECT_EQ(memErrs.names, std::vector<std::string>{names[n - 1]});
        EXPECT_EQ(quireAllocLive(), live);
    }
    // And the engine goes on.
    Outcome o = evaluate(q, "0.1 L1..L4 @IRR");
    EXPECT_NEAR(o.value, 0.0889633947, kTenPlaces);
}

// The status is 0, 254 for ERR or 253 for NA. The range reads column, row, column, row. The last
// case spans 65536 rows, more than the short count can express, and must be refused rather than
// wrap.
TEST_F(Finance, ValueArrays) {
    struct Case {
        const char *name;
        RangeType range;
        short status;
        std::vector<double> values;
    } cases[] = {
        {"column", {11, 0, 11, 3}, 0, {-1000, 300, 400, 500}},
        {"row", {0, 9, 2, 9}, 0, {110, 121, 0}},
        {"corners backwards", {11, 3, 11, 0}, 0, {-1000, 300, 400, 500}},
        {"one cell is a row of one", {10, 1, 10, 1}, 0, {121}},
        {"labels and blanks read as 0", {18, 0, 18, 3}, 0, {-100, 0, 121, 0}},
        {"an ERR cell makes the array ERR", {16, 0, 16, 4}, 254, {}},
        {"an NA cell makes it NA", {19, 0, 19, 2}, 253, {}},
        {"ERR outranks an earlier NA", {20, 0, 20, 2}, 254, {}},
        {"outside the grid reads as 0", {11, -2, 11, 0}, 0, {0, 0, -1000}},
        {"two columns", {10, 0, 11, 1}, 254, {}},
        {"more cells than a count holds", {0, -32768, 0, 32767}, 254, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RangeType r = c.range;
        // Neither starting value is a valid result, so the null pointer and zero count expected on
        // failure must have been written by the call.
        double *values = reinterpret_cast<double *>(1);
        short count = -1;
        long live = quireAllocLive();
        // Fatal on purpose: with an unexpected status the pointer could not be relied on below.
        ASSERT_EQ(q.ssMakeValArray(&r, &values, &count), c.status);
        if (c.status != 0) {
            EXPECT_EQ(values, nullptr);
            EXPECT_EQ(count, 0);
            EXPECT_EQ(quireAllocLive(), live);
            continue;
        }
        EXPECT_EQ(std::vector<double>(values, values + count), c.values);
        // On success the caller owns the array and must release it with quireFree; the live count
        // then returns to where it was.
        quireFree(values);
        EXPECT_EQ(quireAllocLive(), live);
    }
}

TEST_F(Finance, NetPresentValueRefusesTwoDimensions) {
    RangeType r{10, 0, 11, 1};
    // Starts at 5 so that the 0 expected after the refusal proves the output is cleared.
    double npv = 5;
    EXPECT_EQ(q.ssGetNPV(0.1, &r, &npv), 254);
    EXPECT_EQ(npv, 0.0);
    RangeType backwards{10, 1, 10, 0};
    EXPECT_EQ(q.ssGetNPV(0.1, &backwards, &npv), 0);
    EXPECT_NEAR(npv, 200, 1e-12);
}
