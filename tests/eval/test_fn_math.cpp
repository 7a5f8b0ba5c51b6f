// Mathematical and logical functions through whole formulas.
#include <cmath>
#include <set>
#include <vector>

#include "eval/stack.h"
#include "postfix.h"

using MathFunctions = EvalTest;

// Fixture row 1: A1 blank, B1 'abc, C1 2, D1 ERR, E1 NA, H1 5.
const double kPi = 3.141592653589793;

// Operands stand before the function, so a row reads in stack order. A blank counts as 0 here,
// which gives 0 for @SQRT and 1 for @COS but ERR for @LN and @LOG, as 0 has no logarithm.
TEST_F(MathFunctions, OneArgument) {
    // The @INT rows past 2147483647 catch a conversion through a 32-bit integer, which could not
    // hold 3000000000. The product 1.0e308 times 10 exceeds the largest double, so it is ERR
    // before @INT sees it. The double 1.5707963267948966 lies just below half of pi, so its
    // tangent is huge but finite.
    const Row rows[] = {
        {"sqrt", "4 @SQRT", num(2)},
        {"sqrt of zero", "0 @SQRT", num(0)},
        {"sqrt of a blank", "A1 @SQRT", num(0)},
        {"sqrt of a negative", "-1 @SQRT", errResult()},
        {"ln of a blank", "A1 @LN", errResult()},
        {"log of a blank", "A1 @LOG", errResult()},
        {"log", "100 @LOG", num(2)},
        {"ln", "1 @LN", num(0)},
        {"cos of a blank", "A1 @COS", num(1)},
        {"sin", "0 @SIN", num(0)},
        {"tan", "0 @TAN", num(0)},
        {"atan", "1 @ATAN", num(kPi / 4)},
        {"exp overflowing is ERR", "1000 @EXP", errResult()},
        {"abs", "-3 @ABS", num(3)},
        {"abs of a label", "B1 @ABS", errResult()},
        {"sin of a string", "\"x\" @SIN", errResult()},
        {"int of a string", "\"x\" @INT", errResult()},
        {"int toward zero", "-2.7 @INT", num(-2)},
        {"int beyond 32 bits", "3000000000.0 @INT", num(3000000000.0)},
        {"int beyond 32 bits, fraction", "3000000000.75 @INT", num(3000000000.0)},
        {"int of a huge negative", "-1.0e20 @INT", num(-1E20)},
        {"int just past the 32-bit end", "-2147483649.5 @INT", num(-2147483649.0)},
        {"int of a small negative", "-0.5 @INT", num(0)},
        {"int of an overflow", "1.0e308 10 * @INT", errResult()},
        {"int of a NaN", "-8 1.0 3 / ^ @INT", errResult()},
        {"asin beyond 1", "1.0000001 @ASIN", errResult()},
        {"asin of 1", "1 @ASIN", num(kPi / 2)},
        {"acos of -1", "-1 @ACOS", num(kPi)},
        {"acos below -1", "-1.5 @ACOS", errResult()},
        // What would be a NaN is ERR already, and passes through as ERR.
        {"sqrt of a NaN", "-8 1.0 3 / ^ @SQRT", errResult()},
        {"ln of a NaN", "-8 1.0 3 / ^ @LN", errResult()},
        {"log of a NaN", "-8 1.0 3 / ^ @LOG", errResult()},
        {"asin of a NaN", "-8 1.0 3 / ^ @ASIN", errResult()},
        {"acos of a NaN", "-8 1.0 3 / ^ @ACOS", errResult()},
        {"tan near its pole stays a number", "1.5707963267948966 @TAN", num(16331239353195370.0)},
        {"NA passes through", "na @SQRT", naResult()},
        {"ERR cell passes through", "D1 @ABS", errResult()},
        {"one-cell range is its cell", "C1..C1 @ABS", num(2)},
        {"larger range fails", "C1..H1 @SIN", fails()},
    };
    run(rows);
}

// @MOD takes the sign of its divisor: -7 is 3 * -3 + 2, giving 2, and 7 is -3 * -3 - 2, giving -2.
// @ATAN2 takes x first and y second, the reverse of the C function, so "0 1" points straight up.
// @ROUND scales, adds a half and goes down: 1234.5 with -2 becomes 12.345, then 12, then 1200. A
// fractional n is used as it is, not truncated.
TEST_F(MathFunctions, TwoArguments) {
    // In the last rows @MOD must leave 1, 7, ERR for @IF, which then picks 7. If one argument
    // stayed behind, @IF would see 7, na, ERR and give NA instead.
    const Row rows[] = {
        {"mod", "-7 3 @MOD", num(2)},
        {"mod takes the sign of y", "7 -3 @MOD", num(-2)},
        {"mod by zero", "7 0 @MOD", errResult()},
        {"mod of NA is ERR", "na 2 @MOD", errResult()},
        {"mod of a blank", "A1 2 @MOD", errResult()},
        {"mod of a text", "2 \"x\" @MOD", errResult()},
        {"mod of a one-cell range", "C1..C1 2 @MOD", errResult()},
        {"mod of a number cell", "7 C1 @MOD", num(1)},
        {"atan2 diagonal", "1 1 @ATAN2", num(kPi / 4)},
        {"atan2 up", "0 1 @ATAN2", num(kPi / 2)},
        {"atan2 left", "-1 0 @ATAN2", num(kPi)},
        {"atan2 with x + y = 0", "1 -1 @ATAN2", num(-kPi / 4)},
        {"atan2 with x + y = 0, second quadrant", "-1 1 @ATAN2", num(3 * kPi / 4)},
        {"atan2 on the negative y axis", "0 -2 @ATAN2", num(-kPi / 2)},
        {"atan2 of the origin", "0 0 @ATAN2", errResult()},
        {"atan2 of the origin, negative zero", "0 -0.0 @ATAN2", errResult()},
        {"atan2 at the origin", "0 0 @ATAN2", errResult()},
        {"round half up", "2.5 0 @ROUND", num(3)},
        {"round half toward +infinity", "-2.5 0 @ROUND", num(-2)},
        {"round to hundreds", "1234.5 -2 @ROUND", num(1200)},
        {"round zero", "0 5 @ROUND", num(0)},
        {"round with a fractional n", "2.567 1.5 @ROUND", num(81 * std::pow(10.0, -1.5))},
        {"round of ERR", "err 1 @ROUND", errResult()},
        // An inner failure still takes both arguments off: the outer @IF
        // finds its own three.
        {"mod consumes on ERR", "1 7 na 2 @MOD @IF", num(7)},
        {"atan2 consumes on ERR", "1 7 0 0 @ATAN2 @IF", num(7)},
        {"round consumes on ERR", "1 7 A1 2 @ROUND @IF", num(7)},
    };
    run(rows);
}

// The tests answer 1 or 0 even for ERR and NA, which most other functions pass on. A one-cell
// range is read as its cell, but a two-cell range fails the evaluation instead of answering 0.
TEST_F(MathFunctions, ConstantsAndTests) {
    const Row rows[] = {
        {"pi", "@PI", num(kPi)},
        {"true", "@TRUE", num(1)},
        {"false", "@FALSE", num(0)},
        {"a blank is not a number", "A1 @ISNUMBER", num(0)},
        {"a number cell", "C1 @ISNUMBER", num(1)},
        {"a one-cell range is its cell", "H1..H1 @ISNUMBER", num(1)},
        {"a label is a string", "B1 @ISSTRING", num(1)},
        {"a string", "\"x\" @ISSTRING", num(1)},
        {"a number is no string", "1 @ISSTRING", num(0)},
        {"iserr of @ERR", "@ERR @ISERR", num(1)},
        {"iserr of NA", "na @ISERR", num(0)},
        {"isna of an NA cell", "E1 @ISNA", num(1)},
        {"isna of a two-cell range", "C1..H1 @ISNA", fails()},
    };
    run(rows);
}

// All three operands are on the stack before @IF runs, so an ERR in the branch not taken must be
// dropped without a trace. The condition is compared as a double: 0.5 would become 0 as an
// integer, and 65536 would become 0 in 16 bits. A range is a false condition even when its one
// cell holds 5, as H1 does.
TEST_F(MathFunctions, If) {
    const Row rows[] = {
        {"inner @IF consumes on NA", "1 7 @NA 1 2 @IF @IF", num(7)},
        {"true takes then", "1 10 20 @IF", num(10)},
        {"false takes else", "0 10 20 @IF", num(20)},
        {"a label condition is false", "B1 1 2 @IF", num(2)},
        {"a one-cell range condition is false", "H1..H1 1 2 @IF", num(2)},
        {"a blank condition is false", "A1 1 2 @IF", num(2)},
        {"a NaN condition is ERR", "-8 1.0 3 / ^ 1 2 @IF", errResult()},
        {"a fraction is true", "0.5 1 2 @IF", num(1)},
        {"a negative fraction is true", "-0.25 1 2 @IF", num(1)},
        {"65536 is true", "65536.0 1 2 @IF", num(1)},
        {"text loses one prefix", "1 \"^abc\" 0 @IF", text("abc")},
        {"text without a prefix", "1 \"abc\" 0 @IF", text("abc")},
        {"a label result", "0 0 B1 @IF", text("abc")},
        {"ERR condition", "@ERR 1 2 @IF", errResult()},
        {"NA condition", "E1 1 2 @IF", naResult()},
        {"ERR not taken", "0 @ERR 2 @IF", num(2)},
        {"ERR taken", "1 @ERR 2 @IF", errResult()},
        {"NA cell taken", "0 1 E1 @IF", naResult()},
        {"a blank result is 0", "1 A1 2 @IF", num(0)},
        {"a range result is 0", "1 C1..H1 2 @IF", num(0)},
    };
    run(rows);
}

// With 32768 possible steps, 2000 even draws give about 1940 different values, so the bound of
// 1500 leaves wide room for chance but still catches a generator that sticks or has a short cycle.
TEST_F(MathFunctions, RandomNumbersLieBetweenZeroAndOne) {
    std::set<double> seen;
    for (int i = 0; i < 2000; ++i) {
        Outcome o = evaluate(q, "@RAND");
        ASSERT_EQ(o.ret, 0);
        ASSERT_GE(o.value, 0.0);
        // The upper end is included, because step 32767 divided by 32767 is exactly 1.
        ASSERT_LE(o.value, 1.0);
        double steps = o.value * 32767.0;
        // Multiplying back can miss the whole number by a rounding error, hence the small
        // tolerance instead of equality.
        ASSERT_NEAR(steps, std::round(steps), 1e-6) << "a multiple of 1/32767";
        seen.insert(o.value);
    }
    EXPECT_GT(seen.size(), 1500u);
}

// Called directly, the handlers that check their count refuse a wrong one.
TEST_F(MathFunctions, WrongArgumentCountsAreUnusable) {
    // A valid number is pushed, so a refusal can only come from the count and not from the kind of
    // argument.
    auto push = [&](unsigned char *st, short *top) { evalstack::pushInteger(q, st, top, 1); };
    // Each count is one off the handler's own: @ABS takes one argument and is told 2, @IF takes
    // three and is told 2.
    expectCountsRefused(q,
                        {
                            {"ABS", &CQuire::ssAtABS, 2},   {"PI", &CQuire::ssAtPI, 1},
                            {"RAND", &CQuire::ssAtRAND, 1}, {"MOD", &CQuire::ssAtMOD, 3},
                            {"ATAN2", &CQuire::ssAtATAN2, 1}, {"ROUND", &CQuire::ssAtROUND, 3},
                            {"IF", &CQuire::ssAtIF, 2},
                        },
                        3, push);
}
