// Monte Carlo: the generator, the distributions' transforms, the
// statistics, and a run on a sheet whose output is a known function of its
// inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "study_fixtures.h"
#include "studies/studies.h"

namespace {

using namespace study_test;

// The published first output of SplitMix64 seeded with 0, and uniforms
// that must never change: a seed's numbers are part of a study's record.
TEST(Draws, AreTheDocumentedGenerator) {
    EXPECT_EQ(studies::splitmix64(0), 0xE220A8397B1DCDAFull);
    // Computed independently from the formula in draws.h.
    const double u = studies::uniformDraw(7, 0, 0);
    // Compared exactly, with no tolerance, so a change in even the last digit of a draw fails.
    EXPECT_EQ(u, 0.8272724219886995);
    EXPECT_EQ(studies::uniformDraw(7, 123456, 3), 0.19749477141502952);
    // Changing any one of the three arguments alone must give a different number.
    EXPECT_NE(u, studies::uniformDraw(7, 1, 0));
    EXPECT_NE(u, studies::uniformDraw(7, 0, 1));
    EXPECT_NE(u, studies::uniformDraw(8, 0, 0));
    double lo = 1, hi = 0, sum = 0;
    for (uint64_t i = 0; i < 100000; ++i) {
        const double x = studies::uniformDraw(3, i, 2);
        lo = std::min(lo, x), hi = std::max(hi, x), sum += x;
    }
    // Both bounds are strict: at exactly 0 or 1 the quantile of an unbounded distribution such as
    // the normal would be infinite.
    EXPECT_GT(lo, 0.0);
    EXPECT_LT(hi, 1.0);
    // A uniform on 0 to 1 has variance 1/12, so the mean of 100000 draws has standard error
    // 0.00091; four of them allow about 0.0037.
    EXPECT_NEAR(sum / 100000, 0.5, 4 * std::sqrt(1.0 / 12 / 100000));
}

// Each distribution's mean and standard deviation, from its quantile
// function taken at evenly spaced probabilities.
TEST(Distributions, TransformsHaveTheirMoments) {
    struct Case {
        const char *text;
        double mean, sd;
    };
    // Expected moments come from closed forms. For discrete(1:1, 2:2, 4:1) the weights add up to
    // 4, so the mean is (1 + 4 + 4) / 4 = 2.25 and the mean square 25 / 4. The lognormal's
    // parameters are the mean and deviation of the variable itself, not of its logarithm. Bounds
    // in brackets cut the range and rescale what is left: uniform(0,10)[2,4] behaves as
    // uniform(2,4), and normal(0,1)[0,100] is practically a half-normal.
    const Case cases[] = {
        {"uniform(2,6)", 4, 4 / std::sqrt(12.0)},
        {"triangular(0,1,5)", 2, std::sqrt((0 + 1 + 25 - 0 - 0 - 5) / 18.0)},
        {"PERT(0,1,5)", 1.5, std::sqrt(1.5 * 3.5 / 7)},  // (mean - min)(max - mean) / 7
        {"normal(10,2)", 10, 2},
        {"lognormal(5,1)", 5, 1},
        {"discrete(1:1, 2:2, 4:1)", 2.25, std::sqrt((1 + 8 + 16) / 4.0 - 2.25 * 2.25)},
        {"uniform(0,10)[2,4]", 3, 2 / std::sqrt(12.0)},
        {"normal(0,1)[0,100]", std::sqrt(2 / 3.14159265358979), std::sqrt(1 - 2 / 3.14159265358979)},
    };
    const int n = 200000;
    for (const Case &c : cases) {
        studies::Distribution d;
        std::string why;
        ASSERT_TRUE(studies::parseDistribution(c.text, &d, &why)) << c.text << ": " << why;
        double sum = 0, squares = 0;
        for (int i = 0; i < n; ++i) {
            // Midpoints of n equal slices, from 0.0000025 to 0.9999975, keep clear of 0 and 1,
            // where the normal has no finite quantile.
            const double x = studies::quantile(d, (i + 0.5) / n);
            if (d.truncated) {
                ASSERT_GE(x, d.lower) << c.text;
                ASSERT_LE(x, d.upper) << c.text;
            }
            sum += x;
            squares += x * x;
        }
        const double mean = sum / n, sd = std::sqrt(squares / n - mean * mean);
        // The tolerance is relative above 1 and absolute below it: 0.02 for a mean of 10, 0.002
        // for the half-normal's 0.8.
        EXPECT_NEAR(mean, c.mean, 2e-3 * std::max(1.0, std::fabs(c.mean))) << c.text;
        EXPECT_NEAR(sd, c.sd, 5e-3 * std::max(1.0, c.sd)) << c.text;
    }
    EXPECT_NEAR(studies::normalQuantile(0.975), 1.959963984540054, 1e-8);
    EXPECT_NEAR(studies::normalQuantile(0.001), -3.090232306167814, 1e-8);
    EXPECT_EQ(studies::normalQuantile(0.5), 0.0);
}

TEST(Distributions, RefuseBadParameters) {
    // Covers parameters out of order, a negative deviation, weights that are missing or add up to
    // zero, an unknown name, a wrong count, text for a number, reversed bounds, bounds outside the
    // range, and trailing characters.
    const char *const bad[] = {
        "triangular(3,2,1)", "triangular(0,5,4)", "pert(2,1,0)", "uniform(2,1)",
        "normal(0,-1)",      "lognormal(-1,1)",   "lognormal(5,-1)", "discrete(1:0)",
        "discrete()",        "discrete(1,2)",     "gamma(1,2)",    "normal(1)",
        "normal(a,1)",       "normal(0,1)[5,1]",  "uniform(0,1)[2,3]", "normal(0,1)x",
        "normal",
    };
    for (const char *text : bad) {
        studies::Distribution d;
        std::string why;
        EXPECT_FALSE(studies::parseDistribution(text, &d, &why)) << text;
        // A refusal must also give its reason.
        EXPECT_FALSE(why.empty()) << text;
    }
    studies::McInput in;
    std::string why;
    EXPECT_FALSE(studies::parseMcInput("B223", &in, &why));
    EXPECT_TRUE(studies::parseMcInput("B223=normal(1,0.1)", &in, &why)) << why;
    EXPECT_EQ(in.input, "B223");
}

TEST(Statistics, PercentilesAndRankCorrelation) {
    const std::vector<double> sorted{1, 2, 3, 4, 5};
    EXPECT_EQ(studies::percentile(sorted, 0), 1);
    EXPECT_EQ(studies::percentile(sorted, 0.5), 3);
    // Interpolates between neighbours: 0.1 of the way along five values is position 0.1 * 4 = 0.4,
    // so 1.4.
    EXPECT_DOUBLE_EQ(studies::percentile(sorted, 0.1), 1.4);
    EXPECT_EQ(studies::percentile(sorted, 1), 5);
    // Only the order counts, so the steeply curved second series still correlates perfectly.
    EXPECT_DOUBLE_EQ(studies::rankCorrelation({1, 2, 3, 4}, {10, 100, 1000, 1e6}), 1);
    EXPECT_DOUBLE_EQ(studies::rankCorrelation({1, 2, 3, 4}, {4, 3, 2, 1}), -1);
    // A constant series has no spread in its ranks; the result is defined as 0 instead of dividing
    // by zero.
    EXPECT_EQ(studies::rankCorrelation({1, 1, 1}, {1, 2, 3}), 0);
    // Ties take their mean rank: ranks 1.5 1.5 3 4 against 1 2 3 4.
    EXPECT_NEAR(studies::rankCorrelation({5, 5, 6, 7}, {1, 2, 3, 4}), 0.9486832980505138, 1e-12);

    using studies::Value;
    using studies::ValueKind;
    const std::vector<Value> outputs{{ValueKind::Number, 3}, {ValueKind::Err, 0}, {ValueKind::Number, -1},
                                     {ValueKind::Na, 0},     {ValueKind::Number, 2}};
    const studies::Threshold zero{"X", 0};
    // The 1 and 0 are the number of outputs per iteration and the index of the one summarised.
    const studies::OutputStats s =
        studies::summarise(outputs, 1, 0, {{3}, {0}, {-1}, {0}, {2}}, &zero);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.errCount, 1);
    EXPECT_EQ(s.naCount, 1);
    // Only 3, -1 and 2 enter the mean; counting the ERR and NA entries as zeros would give 4 / 5.
    EXPECT_DOUBLE_EQ(s.mean, 4.0 / 3);
    EXPECT_DOUBLE_EQ(s.probBelow, 1.0 / 3);
    EXPECT_EQ(s.min, -1);
    EXPECT_EQ(s.max, 3);
    EXPECT_DOUBLE_EQ(s.rankCorrelation[0], 1);
}

// C1 = A1 + B1 with A1 ~ U(0,1) and B1 ~ U(0,2): mean 1.5, variance 5/12,
// P(C1 < 0.5) = 1/16; C2 = @SQRT(A1 - 0.5) is ERR for about half the draws.
class SumOfUniforms : public ::testing::TestWithParam<bool> {};

TEST_P(SumOfUniforms, StatisticsWithinTheirSamplingError) {
    ScratchDir dir;
    const std::string path = dir.path("sum.qsf");
    writeSheet(path, {{"A1", "0.5"}, {"B1", "1"}, {"C1", "+A1+B1"}, {"C2", "@SQRT(A1-0.5)"}});
    studies::Study study;
    ASSERT_TRUE(study.load(path).ok());
    // The order of these calls fixes the output indices used below: C1 is 0 and C2 is 1.
    ASSERT_TRUE(study.addOutput("C1").ok());
    ASSERT_TRUE(study.addOutput("C2").ok());
    studies::McSpec spec;
    std::string why;
    spec.inputs.resize(2);
    ASSERT_TRUE(studies::parseMcInput("A1=uniform(0,1)", &spec.inputs[0], &why));
    ASSERT_TRUE(studies::parseMcInput("B1=uniform(0,2)", &spec.inputs[1], &why));
    spec.iterations = 20000;
    spec.seed = 42;
    spec.latinHypercube = GetParam();
    studies::RunOptions options;
    options.jobs = 3;
    studies::McRun run;
    ASSERT_TRUE(studies::runMonteCarlo(study, spec, options, &run).ok());
    const studies::Threshold below{"C1", 0.5};
    const studies::OutputStats s = studies::summarise(run.table.values, 2, 0, run.inputs, &below);
    const double n = double(spec.iterations), sd = std::sqrt(5.0 / 12);
    EXPECT_EQ(s.count, spec.iterations);
    EXPECT_NEAR(s.mean, 1.5, 4 * sd / std::sqrt(n));
    EXPECT_NEAR(s.sd, sd, 4 * sd / std::sqrt(2 * n));
    // A proportion p has standard error sqrt(p(1 - p) / n), here 0.0017, so the margin is about
    // 0.007.
    EXPECT_NEAR(s.probBelow, 1.0 / 16, 4 * std::sqrt(1.0 / 16 * 15 / 16 / n));
    EXPECT_NEAR(s.p50, 1.5, 0.03);
    // B1 has the larger spread, so the larger rank correlation.
    EXPECT_GT(s.rankCorrelation[1], s.rankCorrelation[0]);
    // The plain correlation of A1 with C1 is sqrt((1/12) / (5/12)), about 0.45, which leaves room
    // above 0.3.
    EXPECT_GT(s.rankCorrelation[0], 0.3);
    // Every drawn input is the sheet's: C1 is their sum.
    for (long r = 0; r < 50; ++r)
        EXPECT_DOUBLE_EQ(run.table.at(r, 0).number, run.inputs[size_t(r)][0] + run.inputs[size_t(r)][1]);
    const studies::OutputStats err = studies::summarise(run.table.values, 2, 1, run.inputs, nullptr);
    EXPECT_EQ(err.count + err.errCount + err.naCount, spec.iterations) << "no iteration dropped";
    EXPECT_NEAR(double(err.errCount) / n, 0.5, 4 * 0.5 / std::sqrt(n));
    if (GetParam()) {
        // Latin hypercube: exactly one draw of A1 in each of the n strata.
        std::vector<int> strata(size_t(spec.iterations), 0);
        for (const auto &in : run.inputs) ++strata[size_t(in[0] * n)];
        // There are as many draws as strata, so a minimum of 1 leaves no stratum with two.
        EXPECT_EQ(*std::min_element(strata.begin(), strata.end()), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Sampling, SumOfUniforms, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "LatinHypercube" : "Random"; });

}  // namespace
