// The rate of @IRR as the solver finds it: only rates above -100 %, none
// for flows of one sign, and for flows with one change of sign the same
// rate from every guess.
#include <cmath>
#include <random>
#include <vector>

#include "eval/finance.h"
#include "quire_test.h"

namespace {

finance::IrrSolution solve(const std::vector<double> &flows, double guess) {
    std::vector<double> b(flows.size() + 1), c(flows.size() + 1);
    return finance::irrRate(flows.data(), int(flows.size()), guess, b.data(), c.data());
}

// The present value of the flows at `rate`, the first flow undiscounted,
// relative to the largest flow.
double relativeValue(const std::vector<double> &flows, double rate) {
    double sum = 0, largest = 0;
    for (size_t i = 0; i < flows.size(); ++i) {
        sum += flows[i] / std::pow(1 + rate, double(i));
        largest = std::max(largest, std::fabs(flows[i]));
    }
    return sum / largest;
}

const double kGuesses[] = {-0.9, -0.5, 0, 0.1, 0.5, 1, 3, 10};

}  // namespace

TEST(IrrRate, OneRateWhateverTheGuess) {
    struct Case {
        const char *name;
        std::vector<double> flows;
        bool found;
        double rate;
    } cases[] = {
        {"a plant's flows: 14.3 %", {-500, 100, 200, 300, 100}, true, 0.1430611803575},
        {"two flows", {-100, 110}, true, 0.1},
        {"a loan, signs the other way round", {1000, -300, -400, -500}, true, 0.0889633947},
        {"a rate near -100 %", {-100, 0.01}, true, -0.9999},
        {"a rate of 1000 %", {-100, 1100}, true, 10},
        {"zeros before and after", {0, -100, 0, 121, 0}, true, 0.1},
        {"flows that never fall", {100, 100}, false, 0},
        {"flows that never rise", {-100, -10, -5}, false, 0},
        {"nothing but zeros", {0, 0, 0}, false, 0},
        {"one sign with zeros", {0, 5, 0, 7}, false, 0},
    };
    for (const Case &c : cases) {
        for (double guess : kGuesses) {
            SCOPED_TRACE(std::string(c.name) + ", guess " + std::to_string(guess));
            const finance::IrrSolution s = solve(c.flows, guess);
            ASSERT_EQ(s.found, c.found);
            if (!c.found) continue;
            EXPECT_NEAR(s.rate, c.rate, 1e-9);
            EXPECT_GT(s.rate, -1);
        }
    }
}

// Several changes of sign may give several rates: the one nearest the guess
// is taken, never one at or below -100 %.
TEST(IrrRate, SeveralRatesTakeTheNearest) {
    // -100 + 230 x^-1 - 132 x^-2: rates of 10 % and 20 %.
    const std::vector<double> flows = {-100, 230, -132};
    EXPECT_NEAR(solve(flows, 0.05).rate, 0.1, 1e-9);
    EXPECT_NEAR(solve(flows, 0.3).rate, 0.2, 1e-9);
    for (double guess : kGuesses) {
        const finance::IrrSolution s = solve(flows, guess);
        ASSERT_TRUE(s.found);
        EXPECT_TRUE(std::fabs(s.rate - 0.1) < 1e-9 || std::fabs(s.rate - 0.2) < 1e-9) << s.rate;
    }
    // 100 + 100 x^-1 has its only root at -200 %: no rate.
    EXPECT_FALSE(solve({100, 100, 0}, 0).found);
}

// Random conventional flows (an outlay, then returns; one change of sign)
// of 2 to 40 periods, built around a known rate from -50 % to 200 %: every
// guess finds that rate. Flows of one sign never give one.
TEST(IrrRate, RandomFlows) {
    std::mt19937_64 random(20270101);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 2000; ++trial) {
        const int periods = 2 + int(unit(random) * 39);  // 2..40 flows
        const double rate = -0.5 + 2.5 * unit(random);
        std::vector<double> flows(static_cast<size_t>(periods));
        double present = 0;
        for (int i = 1; i < periods; ++i) {
            flows[size_t(i)] = 1 + 999 * unit(random);
            present += flows[size_t(i)] / std::pow(1 + rate, double(i));
        }
        flows[0] = -present;
        const double guesses[] = {-0.9, 0, 0.1, 1, 10};
        for (double guess : guesses) {
            const finance::IrrSolution s = solve(flows, guess);
            ASSERT_TRUE(s.found) << "trial " << trial << ", guess " << guess;
            ASSERT_NEAR(s.rate, rate, 1e-9) << "trial " << trial << ", guess " << guess;
            ASSERT_NEAR(relativeValue(flows, s.rate), 0, 1e-9) << "trial " << trial;
        }
    }
    for (int trial = 0; trial < 500; ++trial) {
        const int periods = 2 + int(unit(random) * 39);
        const double sign = trial % 2 ? 1 : -1;
        std::vector<double> flows(static_cast<size_t>(periods));
        for (double &f : flows) f = sign * 1000 * unit(random);
        ASSERT_FALSE(solve(flows, 0.1).found) << "trial " << trial;
    }
}
