// Serial dates and times: conversions both ways, the texts, the clock.
#include "quire_test.h"

#include <cmath>
#include <ctime>
#include <string>

namespace {

// The result counts from 1900 in local time, so 2026 gives 126. That is the base on which
// ssStrToDMY and ssStrToYear store a year, so tests can compare the two directly.
short currentYearSince1900() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return short(parts.tm_year);
}

// Shared by the date and the time table. An empty text means that the code renders nothing,
// although the call still returns 0.
struct DateText {
    double serial;
    short code;
    const char *text;
};

// Serial 60 renders as 29 February 1900, a day the Gregorian calendar lacks, and serial 61 as 1
// March. The year has two digits up to 31-Dec-99 (36525) and four from 01-Jan-2000 (36526) on. The
// time of day is dropped and not rounded, so 34704.99 is still 05-Jan-95.
TEST_F(EngineTest, DateRendering) {
    const DateText cases[] = {
        {60, 2, "29-Feb-00"},       {61, 2, "01-Mar-00"},       {0, 2, "00-Jan-00"},
        {36525, 2, "31-Dec-99"},    {36526, 2, "01-Jan-2000"},  {73050, 2, "31-Dec-2099"},
        {73051, 2, "01-Jan-2100"},  {34704, 2, "05-Jan-95"},    {34704, 3, "05-Jan"},
        {34704, 4, "Jan-95"},       {34704, 9, "01/05/95"},     {34704, 10, "01/05"},
        {34704.99, 2, "05-Jan-95"}, {46378, 9, "12/22/2026"},   {34704, 7, ""},
        {34704, 5, ""},
    };
    for (const DateText &c : cases) {
        // The buffer starts as junk so that an expected empty text proves that the call wrote the
        // terminator itself.
        char out[16] = "junk";
        EXPECT_EQ(q.ssToDate(c.serial, c.code, out), 0) << c.serial;
        EXPECT_STREQ(out, c.text) << c.serial << " code " << c.code;
    }
    // A refused serial still clears the text. -0.5 is in the list because cutting off its fraction
    // first would turn it into the valid serial 0.
    for (double bad : {73052.0, -1.0, -0.5, std::nan(""), double(INFINITY)}) {
        char out[16] = "junk";
        EXPECT_EQ(q.ssToDate(bad, 2, out), 1) << bad;
        EXPECT_STREQ(out, "");
    }
}

// Only the fraction of the serial counts, so 34704.25 is 06:00. Seconds are rounded: 0.999999 of a
// day is 86399.9 seconds, which becomes 86400 and shows as 24:00:00 without wrapping to midnight.
TEST_F(EngineTest, TimeRendering) {
    const DateText cases[] = {
        {0.75, 7, "06:00:00 PM"}, {0.75, 8, "06:00 PM"},     {0.75, 11, "18:00:00"},
        {0.75, 12, "18:00"},      {0.0, 7, "12:00:00 AM"},   {0.5, 7, "12:00:00 PM"},
        {0.5 + 1.0 / 86400, 11, "12:00:01"}, {34704.25, 12, "06:00"},
        {0.999999, 11, "24:00:00"}, {0.0, 9, ""}, {0.0, 6, ""}, {0.0, 13, ""},
    };
    for (const DateText &c : cases) {
        char out[16] = "junk";
        EXPECT_EQ(q.ssToTime(c.serial, c.code, out), 0) << c.serial;
        EXPECT_STREQ(out, c.text) << c.serial << " code " << c.code;
    }
    char out[16] = "junk";
    // A negative serial is refused here, whereas ssSecMinHour splits the same -0.25 into 18:00:00.
    EXPECT_EQ(q.ssToTime(-0.25, 11, out), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(q.ssToTime(std::nan(""), 11, out), 1);
}

// The year counts from 1900, so 126 stands for 2026.
struct Dmy {
    short day, month, year;
    double serial;  // < 0: refused
};

// Years 0 to 199 are accepted. Year 200 is refused, although ssToDate still renders serial 73051
// as 01-Jan-2100. 29 February is taken in year 0, in keeping with serial 60, and in 96 and 100,
// but not in 95 or 101.
TEST_F(EngineTest, DateNumbersFromDayMonthYear) {
    const Dmy cases[] = {
        {1, 1, 0, 1},          {29, 2, 0, 60},      {1, 3, 0, 61},      {5, 1, 95, 34704},
        {31, 12, 99, 36525},   {1, 1, 100, 36526},  {29, 2, 100, 36585}, {22, 12, 126, 46378},
        {31, 12, 199, 73050},  {1, 1, 200, -1},     {29, 2, 95, -1},    {1, 13, 95, -1},
        {0, 1, 95, -1},        {32, 1, 95, -1},     {1, 0, 95, -1},     {1, 1, -1, -1},
        {29, 2, 96, 35124},    {29, 2, 101, -1},
    };
    for (const Dmy &c : cases) {
        double out = -99;
        short rc = q.ssToDateNumber(c.day, c.month, c.year, &out);
        if (c.serial < 0) {
            EXPECT_EQ(rc, 1) << c.day << "/" << c.month << "/" << c.year;
        } else {
            EXPECT_EQ(rc, 0) << c.day << "/" << c.month << "/" << c.year;
            EXPECT_EQ(out, c.serial) << c.day << "/" << c.month << "/" << c.year;
        }
    }
}

// Every serial the builder can make splits back into the same date.
TEST_F(EngineTest, SplittingInvertsBuilding) {
    // 73050 is 31 December 2099, the last date the builder takes. The added 0.3 checks that a time
    // of day does not disturb the split. The splitter returns the full year while the builder
    // wants it counted from 1900, hence the subtraction.
    for (int serial = 1; serial <= 73050; ++serial) {
        short d, m, y;
        ASSERT_EQ(q.ssDayMonthYear(serial + 0.3, &d, &m, &y), 0);
        double back = 0;
        ASSERT_EQ(q.ssToDateNumber(d, m, short(y - 1900), &back), 0) << serial;
        ASSERT_EQ(back, serial);
    }
    short d, m, y;
    // Serial 0 splits into day 0 of January 1900, which the builder refuses, so the round trip
    // above starts at 1.
    EXPECT_EQ(q.ssDayMonthYear(0, &d, &m, &y), 0);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(y, 1900);
    EXPECT_EQ(q.ssDayMonthYear(73051, &d, &m, &y), 0);
    EXPECT_EQ(y, 2100);
    // 73051 is accepted but 73051.5 is not, so the upper limit applies to the serial with its
    // fraction. The same holds at the lower end for -0.1.
    EXPECT_EQ(q.ssDayMonthYear(73051.5, &d, &m, &y), 1);
    EXPECT_EQ(q.ssDayMonthYear(-0.1, &d, &m, &y), 1);
    EXPECT_EQ(q.ssDayMonthYear(std::nan(""), &d, &m, &y), 1);
}

TEST_F(EngineTest, TimeFractionsAndTheirParts) {
    double out = -1;
    EXPECT_EQ(q.ssToTimeFraction(12, 0, 0, &out), 0);
    EXPECT_EQ(out, 0.5);
    // Each part is checked against its own limit and the sum is not, so 24:60:60 gives 90060 /
    // 86400, a little over one whole day.
    EXPECT_EQ(q.ssToTimeFraction(24, 60, 60, &out), 0);  // the limits are allowed
    EXPECT_DOUBLE_EQ(out, (24 * 3600 + 3600 + 60) / 86400.0);
    EXPECT_EQ(q.ssToTimeFraction(25, 0, 0, &out), 1);
    EXPECT_EQ(q.ssToTimeFraction(0, 61, 0, &out), 1);
    EXPECT_EQ(q.ssToTimeFraction(0, 0, 61, &out), 1);
    EXPECT_EQ(q.ssToTimeFraction(-1, 0, 0, &out), 1);

    // The fraction is measured upwards from the whole day below, so -0.25 lies 0.75 into its day
    // and gives 18:00. Rounding carries into the minutes: 59.6 seconds after 18:00 become
    // 18:01:00. Infinity gives zeros.
    struct {
        double serial;
        short h, m, s;
    } parts[] = {{0.999999, 24, 0, 0}, {-0.25, 18, 0, 0}, {1.0 / 86400, 0, 0, 1},
                 {0.75 + 59.6 / 86400, 18, 1, 0}, {12345.5, 12, 0, 0}, {INFINITY, 0, 0, 0},
                 {-1e-20, 24, 0, 0}};  // its fraction is a whole day, not none
    for (const auto &p : parts) {
        short s = -1, m = -1, h = -1;
        // The outputs go from seconds to hours, the reverse of the table's order. All three are
        // shorts, so a swap would compile unnoticed.
        q.ssSecMinHour(p.serial, &s, &m, &h);
        EXPECT_EQ(h, p.h) << p.serial;
        EXPECT_EQ(m, p.m) << p.serial;
        EXPECT_EQ(s, p.s) << p.serial;
    }
}

struct DateParse {
    const char *text;
    short day, month, year;  // year -1: the current year; day -1: refused
};

// With numbers only, the month comes before the day, so 1/5/95 is 5 January; a leading four-digit
// year switches to year, month, day. A month name followed by a year means the first of that
// month. Full years run from 1900 to 2099 and are stored counted from 1900.
TEST_F(EngineTest, DateTexts) {
    const DateParse cases[] = {
        {"05-Jan-95", 5, 1, 95}, {"1/5/95", 5, 1, 95},  {"05.Jan.95", 5, 1, 95},
        {"5/Jan/95", 5, 1, 95},  {"Jan-95", 1, 1, 95},  {"05-Jan", 5, 1, -1},
        {"01.05", 5, 1, -1},     {"12:31:99", 31, 12, 99}, {"Dec/99", 1, 12, 99},
        {"05-Jan-", 5, 1, -1},   {"jan-95", -1, 0, 0},  {"05-Jan-1995", 5, 1, 95},
        {"5 Jan 95", -1, 0, 0},  {"05-Jan-95-1", -1, 0, 0}, {"", -1, 0, 0},
        {"05", -1, 0, 0},        {"32-Jan-95", -1, 0, 0}, {"13/1/95", -1, 0, 0},
        {"Jan-95-1", -1, 0, 0},  {"123456-Jan-95", -1, 0, 0}, {"05-Janua-95", -1, 0, 0},
        {"05-June-95", -1, 0, 0},
        // Full years and ISO dates, as people type them.
        {"22-Dec-2026", 22, 12, 126}, {"12/22/2026", 22, 12, 126}, {"2026-12-22", 22, 12, 126},
        {"2026-Dec-22", 22, 12, 126}, {"Dec-2026", 1, 12, 126},    {"1900-01-01", 1, 1, 0},
        {"2099-12-31", 31, 12, 199},  {"1899-12-31", -1, 0, 0},    {"2100-01-01", -1, 0, 0},
        {"05-Jan-195", -1, 0, 0},     {"2026-12", -1, 0, 0},       {"2026-13-01", -1, 0, 0},
        {"2026-12-32", -1, 0, 0},     {"05-Jan-02026", -1, 0, 0},
    };
    const short thisYear = currentYearSince1900();
    for (const DateParse &c : cases) {
        short d = -9, m = -9, y = -9;
        short rc = q.ssStrToDMY(c.text, &d, &m, &y);
        // For a refused text only the return code is checked; the outputs are left open.
        if (c.day < 0) {
            EXPECT_EQ(rc, 1) << c.text;
            continue;
        }
        EXPECT_EQ(rc, 0) << c.text;
        EXPECT_EQ(d, c.day) << c.text;
        EXPECT_EQ(m, c.month) << c.text;
        EXPECT_EQ(y, c.year < 0 ? thisYear : c.year) << c.text;
    }
}

// A date text without a year means this year, and the builder takes it.
TEST_F(EngineTest, DateTextWithoutYearBuildsInTheCurrentYear) {
    short d, m, y;
    ASSERT_EQ(q.ssStrToDMY("05-Jan", &d, &m, &y), 0);
    double serial = 0;
    ASSERT_EQ(q.ssToDateNumber(d, m, y, &serial), 0);
    char text[16];
    ASSERT_EQ(q.ssToDate(serial, 2, text), 0);
    ssdate today;
    q.ssGetDate(&today);
    char expected[16];
    // Date code 2 writes two year digits before 2000 and four from then on, so the expected text
    // has to follow the same split.
    if (today.year < 2000)
        std::snprintf(expected, sizeof expected, "05-Jan-%02d", today.year - 1900);
    else
        std::snprintf(expected, sizeof expected, "05-Jan-%04d", today.year);
    EXPECT_STREQ(text, expected);
}

struct TimeParse {
    const char *text;
    short hour, minute, second;  // hour -1: refused
};

// A separator is required, so 18 alone is refused, and an AM or PM mark needs a space before it.
// In "12:30 AM Pst" the AM rule turns 12 into 0, then the P of Pst adds 12 again, which gives
// 12:30.
TEST_F(EngineTest, TimeTexts) {
    const TimeParse cases[] = {
        {"14:30", 14, 30, 0},      {"14:30:15", 14, 30, 15}, {"2:30 PM", 14, 30, 0},
        {"02:30:15 pm", 14, 30, 15}, {"12:05 AM", 0, 5, 0},  {"14.30", 14, 30, 0},
        {"14-30", 14, 30, 0},      {"14h", 14, 0, 0},        {"14h30", 14, 30, 0},
        {"14h30m15s", 14, 30, 15}, {"14h30m", 14, 30, 0},    {"9:", 9, 0, 0},
        {"12:00 AM", 0, 0, 0},     {"12:00 PM", 12, 0, 0},   {"6:00 PM", 18, 0, 0},
        {"24:00", 24, 0, 0},       {"12:00:00 am", 0, 0, 0}, {"18", -1, 0, 0},
        {"6:00PM", -1, 0, 0},      {"25:00", -1, 0, 0},      {"12:61", -1, 0, 0},
        {"12:30:61", -1, 0, 0},    {"", -1, 0, 0},           {"123:00", -1, 0, 0},
        {"1234567:00", -1, 0, 0},  {"12:345678", -1, 0, 0},
        // Each mark counts wherever it appears after the space, so a text
        // holding both applies both rules, the AM one first.
        {"2:30 PM (local)", 14, 30, 0}, {"12:30 PM Pacific", 12, 30, 0},
        {"12:30 AM Pst", 12, 30, 0},    {"9:15 am", 9, 15, 0},
    };
    for (const TimeParse &c : cases) {
        short h = -9, m = -9, s = -9;
        short rc = q.ssStrToHMS(c.text, &s, &m, &h);
        if (c.hour < 0) {
            EXPECT_EQ(rc, 1) << c.text;
            continue;
        }
        EXPECT_EQ(rc, 0) << c.text;
        EXPECT_EQ(h, c.hour) << c.text;
        EXPECT_EQ(m, c.minute) << c.text;
        EXPECT_EQ(s, c.second) << c.text;
    }
}

// The field parsers answer 1 for valid, the other way round from the rest.
TEST_F(EngineTest, FieldParsers) {
    short v = -9;
    EXPECT_EQ(q.ssStrToDay("31", &v), 1);
    EXPECT_EQ(v, 31);
    EXPECT_EQ(q.ssStrToDay("32", &v), 0);
    EXPECT_EQ(q.ssStrToDay("x", &v), 1);  // no digits read as 0
    EXPECT_EQ(v, 0);
    EXPECT_EQ(q.ssStrToDay("123", &v), 0);

    EXPECT_EQ(q.ssStrToMonth("Jan", &v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(q.ssStrToMonth("Dec", &v), 1);
    EXPECT_EQ(v, 12);
    // The output is reset before each refused month to show what a refusal leaves behind: 0 for an
    // unknown name, 13 for a number out of range, the old value for a text that is too long. The
    // output therefore means nothing until the return value has been checked.
    v = -9;
    EXPECT_EQ(q.ssStrToMonth("jan", &v), 0);  // exact case only, but 0 is stored
    EXPECT_EQ(v, 0);
    v = -9;
    EXPECT_EQ(q.ssStrToMonth("13", &v), 0);
    EXPECT_EQ(v, 13);
    v = -9;
    EXPECT_EQ(q.ssStrToMonth("June", &v), 0);  // too long: nothing stored
    EXPECT_EQ(v, -9);
    EXPECT_EQ(q.ssStrToMonth("12", &v), 1);

    // An empty year is valid and means the current one, which is how "05-Jan-" gets its year.
    EXPECT_EQ(q.ssStrToYear("", &v), 1);
    EXPECT_EQ(v, currentYearSince1900());
    EXPECT_EQ(q.ssStrToYear("99", &v), 1);
    EXPECT_EQ(v, 99);
    EXPECT_EQ(q.ssStrToYear("100", &v), 0);

    // The upper limits themselves are valid, matching ssToTimeFraction, which also takes 24, 60
    // and 60.
    EXPECT_EQ(q.ssStrToHour("24", &v), 1);
    EXPECT_EQ(q.ssStrToHour("25", &v), 0);
    EXPECT_EQ(q.ssStrToMinute("60", &v), 1);
    EXPECT_EQ(q.ssStrToMinute("61", &v), 0);
    EXPECT_EQ(q.ssStrToSecond("60", &v), 1);
    EXPECT_EQ(q.ssStrToSecond("61", &v), 0);
    EXPECT_EQ(q.ssStrToSecond("100", &v), 0);
}

TEST_F(EngineTest, ClockReadsLocalTime) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    ssdate date{};
    q.ssGetDate(&date);
    EXPECT_EQ(date.year, parts.tm_year + 1900);
    EXPECT_EQ(date.month, parts.tm_mon + 1);
    // The day is checked only for its range, since midnight may pass between the two clock
    // readings.
    EXPECT_GE(date.day, 1);
    EXPECT_LE(date.day, 31);
    sstime time{};
    // Set to a nonzero value so that the final check shows that ssGetTime clears the field.
    time.reserved = 9;
    q.ssGetTime(&time);
    EXPECT_LE(time.hour, 23);
    EXPECT_LE(time.minute, 59);
    // 60 is allowed because the C library's seconds field can hold a leap second.
    EXPECT_LE(time.second, 60);
    EXPECT_EQ(time.reserved, 0);
}

}  // namespace
