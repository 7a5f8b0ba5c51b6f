// The date and time @functions in whole formulas.
#include "quire_test.h"

#include <cmath>
#include <ctime>
#include <string>

#include "eval/special_values.h"

namespace {

// Each test builds a small postfix program with Bytecode: arguments are pushed left to right, then
// one of these bytes is appended through fn(). The engine evaluates the program as if it stood in
// a cell, and the result's type and value are compared with a table row. Serials count days from 1
// January 1900 as 1, and the time of day is the fraction. The later tests check stack use rather
// than values, two of them by calling the engine directly.
constexpr unsigned char DATE = 0x36, NOW = 0x37, DAY = 0x3C, MONTH = 0x3D, YEAR = 0x3E,
                        TIME = 0x40, HOUR = 0x41, MINUTE = 0x42, SECOND = 0x43,
                        DATEVALUE = 0x4D, TIMEVALUE = 0x4E;
constexpr unsigned char kPush = 0xFE;  // ERR opcode
// Like kPush, this goes in through byte() and puts an error value on the stack where an argument
// would be.
constexpr unsigned char kPushNa = 0xFD;

enum Kind { NUM, ERR, NA };

// The value is compared for NUM alone, so the 0 in kErr and kNa carries no meaning.
struct Outcome {
    Kind kind;
    double value;
};

Outcome num(double v) { return {NUM, v}; }
const Outcome kErr{ERR, 0}, kNa{NA, 0};

// Fixture: A1 the label 05-Jan-95, B1 34704, C1 blank, D1 ERR.
class DateFunctions : public EngineTest {
protected:
    // Coordinates are column first, then row, both from 0. A1 and B1 name the same day, once as
    // text and once as serial, so a test can tell whether a function reads labels, numbers or
    // both.
    void SetUp() override {
        EngineTest::SetUp();
        q.ssPutLabel(0, 0, "05-Jan-95");
        q.ssPutValue(1, 0, 34704);
        q.ssPutValue(3, 0, 0);
        q.ssPutCellFlag(3, 0, CELL_ERR);
    }

    // Evaluates at F6, clear of the fixture cells. A failed ASSERT leaves this helper alone, so
    // the remaining rows of a table still run.
    void expect(const std::string &what, const Bytecode &program, Outcome want) {
        std::string code = program.code();
        char text[256];
        ResultType r{0, 0.0, text};
        ASSERT_EQ(q.ssEvalForm(5, 5, code.data(), &r), 0) << what;
        switch (want.kind) {
        case NUM:
            EXPECT_EQ(r.type, TYPE_NUMBER) << what;
            // The tolerance is in days: 1e-9 of a day is under a tenth of a millisecond, so an
            // error of one second still fails.
            EXPECT_NEAR(r.value, want.value, 1e-9) << what;
            break;
        case ERR: EXPECT_EQ(r.type, TYPE_ERR_RESULT) << what; break;
        case NA: EXPECT_EQ(r.type, TYPE_NA_RESULT) << what; break;
        }
    }
};


// Pushes with number() rather than integer(), so that fractions such as 95.9 reach @DATE uncut.
Bytecode dateOf(double y, double m, double d) {
    return Bytecode().number(y).number(m).number(d).fn(DATE);
}

// Years 0 to 199 count from 1900 and 1900 to 2099 stand for themselves; the gap between them is
// ERR. Fractions are cut toward zero, so -0.5 is year 0 while -1 is ERR. The numbering has a 29
// February 1900: 31 + 29 = 60. Year 65631 is 65536 + 95 and must not wrap round to 95.
TEST_F(DateFunctions, Date) {
    struct {
        double y, m, d;
        Outcome want;
    } cases[] = {
        {0, 1, 1, num(1)},          {0, 2, 29, num(60)},        {95, 1, 5, num(34704)},
        {99, 12, 31, num(36525)},   {100, 1, 1, num(36526)},    {126, 12, 22, num(46378)},
        {199, 12, 31, num(73050)},  {200, 1, 1, kErr},          {95, 2, 29, kErr},
        {95, 13, 1, kErr},          {95, 1, 0, kErr},           {95.9, 1.7, 5.2, num(34704)},
        {-0.5, 1, 1, num(1)},       {65631, 1, 5, kErr},        {-1, 1, 1, kErr},
        // A full year is taken as typed.
        {2026, 12, 22, num(46378)}, {1900, 1, 1, num(1)},       {2099, 12, 31, num(73050)},
        {1995.7, 1, 5, num(34704)}, {1899, 12, 31, kErr},       {2100, 1, 1, kErr},
        {1000, 1, 1, kErr},         {2024, 2, 29, num(45351)},  {2100, 2, 29, kErr},
    };
    for (const auto &c : cases)
        expect("@DATE(" + std::to_string(c.y) + "," + std::to_string(c.m) + "," +
                   std::to_string(c.d) + ")",
               dateOf(c.y, c.m, c.d), c.want);

    expect("ERR year", Bytecode().byte(kPush).integer(1).integer(1).fn(DATE), kErr);
    expect("ERR cell day", Bytecode().integer(95).integer(1).cell(3, 0).fn(DATE), kErr);
    expect("NA month", Bytecode().integer(95).byte(kPushNa).integer(1).fn(DATE), kNa);
    // NA is the first argument and ERR the last, so the kind of error decides, not its position.
    expect("ERR wins over NA", Bytecode().byte(kPushNa).integer(1).byte(kPush).fn(DATE), kErr);
    // Text is not converted, even when it spells a valid day.
    expect("text day", Bytecode().integer(95).integer(1).string("5").fn(DATE), kErr);
    expect("label cell", Bytecode().cell(0, 0).integer(1).integer(1).fn(DATE), kErr);
    expect("range", Bytecode().range(1, 0, 1, 0).integer(1).integer(1).fn(DATE), kErr);
    expect("blank year is 0", Bytecode().cell(2, 0).integer(1).integer(1).fn(DATE), num(1));
}

// Without a day the first of the month is meant: Jan-95 is 34700, four days before 5 January.
// Month names are case-sensitive here, spaces are no separator, and a day the month lacks is ERR
// instead of rolling over.
TEST_F(DateFunctions, DateValue) {
    struct {
        const char *text;
        Outcome want;
    } cases[] = {
        {"05-Jan-95", num(34704)}, {"1/5/95", num(34704)}, {"05.Jan.95", num(34704)},
        {"Jan-95", num(34700)},    {"31-Dec-99", num(36525)}, {"jan-95", kErr},
        {"05-Jan-1995", num(34704)},
        {"22-Dec-2026", num(46378)}, {"12/22/2026", num(46378)},  {"2026-12-22", num(46378)},
        {"29-Feb-2024", num(45351)}, {"29-Feb-2100", kErr},      {"2026-02-30", kErr},     {"5 Jan 95", kErr},      {"05-Jan-95-1", kErr},
        {"29-Feb-95", kErr},       {"", kErr},
    };
    for (const auto &c : cases)
        expect(std::string("@DATEVALUE(") + c.text + ")",
               Bytecode().string(c.text).fn(DATEVALUE), c.want);
    expect("label cell", Bytecode().cell(0, 0).fn(DATEVALUE), num(34704));
    // B1 already holds the right serial, yet only text is accepted.
    expect("number", Bytecode().cell(1, 0).fn(DATEVALUE), kErr);
    // A blank cell is ERR here, whereas @DATE takes it as 0.
    expect("blank", Bytecode().cell(2, 0).fn(DATEVALUE), kErr);
}

// A date text without a year is in the current year, also after 1999.
TEST_F(DateFunctions, DateValueWithoutYear) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    double jan5;
    // The order is day, month, year. tm_year already counts from 1900, as the serial functions do,
    // so 2026 is passed as 126. The ASSERT also keeps an unset jan5 from being used below.
    ASSERT_EQ(q.ssToDateNumber(5, 1, short(parts.tm_year), &jan5), 0);
    expect("05-Jan", Bytecode().string("05-Jan").fn(DATEVALUE), num(jan5));
    // All-numeric text is month first: 01.05 is 5 January, not 1 May.
    expect("01.05", Bytecode().string("01.05").fn(DATEVALUE), num(jan5));
}

// The time fraction is ignored, and years come back counted from 1900, so 36526 gives 100. The
// upper limit is 73051, one day past the last date @DATE can build. A serial of -0.5 is ERR, not
// cut to 0.
TEST_F(DateFunctions, DayMonthYear) {
    struct {
        unsigned char fn;
        double serial;
        Outcome want;
    } cases[] = {
        {DAY, 31.5, num(31)},     {MONTH, 31.5, num(1)},   {YEAR, 31.5, num(0)},
        {DAY, 60, num(29)},       {MONTH, 60, num(2)},     {YEAR, 36526, num(100)},
        {YEAR, 46378, num(126)},  {YEAR, 73051, num(200)}, {DAY, 73051, num(1)},
        {DAY, 0, num(0)},         {DAY, 73052, kErr},      {MONTH, -1, kErr},
        {YEAR, -0.5, kErr},
    };
    for (const auto &c : cases)
        expect("fn " + std::to_string(c.fn) + " of " + std::to_string(c.serial),
               Bytecode().number(c.serial).fn(c.fn), c.want);
    // These three answer ERR for NA as well, where @DATE passes NA on.
    for (unsigned char fn : {DAY, MONTH, YEAR}) {
        expect("text", Bytecode().string("34704").fn(fn), kErr);
        expect("blank", Bytecode().cell(2, 0).fn(fn), kErr);
        expect("ERR", Bytecode().cell(3, 0).fn(fn), kErr);
        expect("NA", Bytecode().byte(kPushNa).fn(fn), kErr);
        expect("number cell", Bytecode().cell(1, 0).fn(fn),
               num(fn == DAY ? 5 : fn == MONTH ? 1 : 95));
    }
}

TEST_F(DateFunctions, Time) {
    struct {
        double h, m, s;
        Outcome want;
    } cases[] = {
        {24, 0, 0, num(1)},       {25, 0, 0, kErr},        {12, 30, 0, num(0.5208333333333334)},
        {0, 60, 60, num(3660.0 / 86400)}, {0, 61, 0, kErr}, {-1, 0, 0, kErr},
        {6.9, 0.5, 0, num(0.25)}, {40000, 0, 0, kErr},
    };
    for (const auto &c : cases)
        expect("@TIME(" + std::to_string(c.h) + "," + std::to_string(c.m) + "," +
                   std::to_string(c.s) + ")",
               Bytecode().number(c.h).number(c.m).number(c.s).fn(TIME), c.want);
    expect("text gives 0", Bytecode().string("x").integer(0).integer(0).fn(TIME), num(0));
    // Hour 25 alone would give ERR, so the blank minute decides before the range does.
    expect("blank gives 0", Bytecode().integer(25).cell(2, 0).integer(0).fn(TIME), num(0));
    expect("ERR gives 0", Bytecode().integer(1).integer(0).byte(kPush).fn(TIME), num(0));
}

// AM and PM need a space before them, and a bare hour is no time. 24:00 is a whole day, 1, rather
// than 0.
TEST_F(DateFunctions, TimeValue) {
    struct {
        const char *text;
        Outcome want;
    } cases[] = {
        {"12:00 AM", num(0)}, {"12:00 PM", num(0.5)}, {"6:00 PM", num(0.75)},
        {"24:00", num(1)},    {"14h30m15s", num((14 * 3600 + 30 * 60 + 15) / 86400.0)},
        {"18", kErr},         {"6:00PM", kErr},       {"25:00", kErr},
    };
    for (const auto &c : cases)
        expect(std::string("@TIMEVALUE(") + c.text + ")",
               Bytecode().string(c.text).fn(TIMEVALUE), c.want);
    expect("number", Bytecode().number(0.5).fn(TIMEVALUE), kErr);
}

// Hour 24 is possible: 0.999999 is 86399.91 seconds, which rounds up to a full day and does not
// wrap to 0. A negative serial counts from the midnight before it, so -0.25 is 18:00.
TEST_F(DateFunctions, HourMinuteSecond) {
    struct {
        unsigned char fn;
        double serial;
        Outcome want;
    } cases[] = {
        {HOUR, 0.999999, num(24)},     {HOUR, -0.25, num(18)},   {SECOND, 1.0 / 86400, num(1)},
        {MINUTE, 0.75 + 90.0 / 86400, num(1)}, {SECOND, 0.75 + 90.0 / 86400, num(30)},
        {HOUR, 34704.75, num(18)},     {MINUTE, 0, num(0)},
    };
    for (const auto &c : cases)
        expect("fn " + std::to_string(c.fn) + " of " + std::to_string(c.serial),
               Bytecode().number(c.serial).fn(c.fn), c.want);
    for (unsigned char fn : {HOUR, MINUTE, SECOND}) {
        // Time text has to go through @TIMEVALUE first.
        expect("text", Bytecode().string("12:00").fn(fn), kErr);
        expect("blank", Bytecode().cell(2, 0).fn(fn), kErr);
    }
}

// Days from 1 January 1970 of a civil date, to check @NOW independently.
long daysFromCivil(long y, unsigned m, unsigned d) {
    // Counts January and February to the year before, which puts the leap day at the end of the
    // year.
    y -= m <= 2;
    // Division cuts toward zero, so negative years are shifted by 399 to round down.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Months run from March as 0. The -3 wraps in unsigned arithmetic and still gives 0 for March.
    // 1 January is (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1 January 1970, era 4 gives 584388 and doe is 135080; together they are 719468, so the
    // result is 0.
    return era * 146097 + long(doe) - 719468;
}

TEST_F(DateFunctions, NowIsTodaysSerial) {
    std::string code = Bytecode().fn(NOW).code();
    char text[256];
    ResultType r{0, 0.0, text};
    // Clock readings on both sides of the evaluation bracket @NOW, so no exact second is assumed.
    std::time_t before = std::time(nullptr);
    ASSERT_EQ(q.ssEvalForm(0, 0, code.data(), &r), 0);
    std::time_t after = std::time(nullptr);
    ASSERT_EQ(r.type, TYPE_NUMBER);
    std::tm a{}, b{};
    localtime_r(&before, &a);
    localtime_r(&after, &b);
    // 25569 is 1 January 1970 in the serial numbering.
    double dayA = 25569 + daysFromCivil(a.tm_year + 1900, unsigned(a.tm_mon + 1), unsigned(a.tm_mday));
    // The second reading gets its own day, since midnight may pass between the two.
    double dayB = 25569 + daysFromCivil(b.tm_year + 1900, unsigned(b.tm_mon + 1), unsigned(b.tm_mday));
    EXPECT_GE(r.value, dayA + (a.tm_hour * 3600 + a.tm_min * 60 + a.tm_sec) / 86400.0 - 1e-9);
    EXPECT_LE(r.value, dayB + (b.tm_hour * 3600 + b.tm_min * 60 + b.tm_sec) / 86400.0 + 1e-9);
    EXPECT_GT(r.value, 36526);  // after 1999, a real date
}

// Each function takes exactly its own arguments off the stack, also when it
// answers ERR: the number pushed before them is still there to add.
TEST_F(DateFunctions, ArgumentsAreConsumed) {
    // 34704 - 34700. The second @DATE must leave the first one's result below it.
    expect("date difference",
           Bytecode().number(95).number(1).number(5).fn(DATE).number(95).number(1).number(1)
               .fn(DATE).op(0x0A),
           num(4));
    // The ERR becomes 1, and 9 + 1 is 10. Had @DATE taken only two arguments, 200 would be added
    // instead of 9.
    expect("ERR from @DATE in place of its arguments",
           Bytecode().integer(9).integer(200).integer(1).integer(1).fn(DATE).fn(0x32).op(0x09),
           num(10));
    expect("0 from @TIME in place of its arguments",
           Bytecode().integer(9).string("x").integer(1).integer(1).fn(TIME).op(0x09), num(9));
    expect("ERR from @TIMEVALUE",
           Bytecode().integer(9).string("x").fn(TIMEVALUE).fn(0x32).op(0x09), num(10));
    // The 9 lies directly below the first @NOW, so a handler that popped anything would lose it.
    expect("@NOW takes nothing", Bytecode().integer(9).fn(NOW).op(0x0B).integer(9).op(0x0C).fn(NOW)
               .op(0x0A).fn(0x22), num(0));
}

// Called directly with the wrong count, every handler reports unusable
// without touching the stack.
TEST_F(DateFunctions, WrongArgumentCounts) {
    using Handler = short (CQuire::*)(unsigned char *, short *, short, ResultType *);
    struct {
        Handler h;
        short wrong;
    } cases[] = {{&CQuire::ssAtDATE, 2},     {&CQuire::ssAtNOW, 1},      {&CQuire::ssAtDAY, 0},
                 {&CQuire::ssAtMONTH, 2},    {&CQuire::ssAtYEAR, 3},     {&CQuire::ssAtTIME, 4},
                 {&CQuire::ssAtHOUR, 2},     {&CQuire::ssAtMINUTE, 0},   {&CQuire::ssAtSECOND, 2},
                 {&CQuire::ssAtDATEVALUE, 2}, {&CQuire::ssAtTIMEVALUE, 0}};
    unsigned char stack[1024] = {};
    for (const auto &c : cases) {
        // 1023 is the top of an empty stack, so the handler has to refuse the count before it
        // reads an argument.
        short top = 1023;
        char text[256];
        ResultType r{0, 0.0, text};
        (q.*c.h)(stack, &top, c.wrong, &r);
        EXPECT_EQ(r.type, TYPE_UNUSABLE);
        EXPECT_EQ(top, 1023);
    }
}

}  // namespace
