// The quire program as a user runs it: output, messages and exit codes.
#include "quire_test.h"
#include "run_program.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Tests run in <build>/tests; the program is built beside them.
const std::string kProgram = buildProgram("cli", "quire");

std::string sourceDir() {
    std::string here = __FILE__;  // <source>/tests/cli/test_cli.cpp
    for (int i = 0; i < 3; ++i) here = here.substr(0, here.find_last_of('/'));
    return here;
}

struct Outcome {
    int code;
    std::string out, err;
};

// Runs the program with `args` (words quoted as for the shell).
Outcome quire(const std::string &args, const std::string &input = "") {
    ProgramRun run = runProgram(kProgram, splitWords(args), input);
    return Outcome{run.code, run.out, run.err};
}

std::string writeTemp(const std::string &name, const std::string &text) {
    std::string path = scratchPath(name);
    std::ofstream(path) << text;
    return path;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::ifstream(kProgram).good()) FAIL() << "no program at " << kProgram;
    }
};

TEST_F(Cli, HelpAndUsage) {
    Outcome help = quire("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("eval FORMULA"), std::string::npos);
    EXPECT_NE(help.out.find("sheet [FILE]"), std::string::npos);
    for (const char *cmd : {"eval --help", "sheet --help"}) {
        Outcome r = quire(cmd);
        EXPECT_EQ(r.code, 0) << cmd;
        EXPECT_NE(r.out.find("usage: quire"), std::string::npos) << cmd;
    }
    Outcome none = quire("");
    EXPECT_EQ(none.code, 2);
    EXPECT_NE(none.err.find("usage"), std::string::npos);
    Outcome unknown = quire("frobnicate");
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("unknown command 'frobnicate'"), std::string::npos);
}

TEST_F(Cli, Eval) {
    struct {
        const char *args;
        const char *out;
    } cases[] = {
        {"'+3*4'", "12.00\n"},
        {"'@SUM(1,2,3)'", "6.00\n"},
        {"--decimals 0 '@SUM(1,2,3)'", "6\n"},
        {"'2*3'", "6.00\n"},  // a formula even without + or @
        {"'+1/0'", "ERR\n"},
        {"'+\"ab\"&\"cd\"'", "abcd\n"},
        {"'+A1*2'", "0.00\n"},  // the sheet is empty
        {"--decimals 4 '+1/3'", "0.3333\n"},
        {"'@DATE(126,12,22)'", "46378.00\n"},  // years since 1900 run past 1999
        {"'@DATE(200,1,1)'", "ERR\n"},
        {"'@DATEVALUE(\"31-Dec-99\")'", "36525.00\n"},
    };
    for (const auto &c : cases) {
        Outcome r = quire(std::string("eval ") + c.args);
        EXPECT_EQ(r.code, 0) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, "") << c.args;
    }
}

TEST_F(Cli, EvalRefusals) {
    struct {
        const char *args;
        int code;
        const char *message;
    } cases[] = {
        {"", 2, "no formula given"},
        {"''", 2, "no formula given"},
        {"'+' ", 1, "not a valid formula: +"},
        {"'@NOSUCH(1)'", 1, "not a valid formula"},
        {"1 2", 2, "one formula only"},
        {"--decimals", 2, "--decimals needs a number"},
        {"--decimals 16 1", 2, "--decimals needs a number"},
        {"--decimals x 1", 2, "--decimals needs a number"},
    };
    for (const auto &c : cases) {
        Outcome r = quire(std::string("eval ") + c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

const char kSmallSheet[] =
    "# prices\n"
    "A1\tItem\n"
    "B1\t\"Price\n"
    "A2\tBolts\n"
    "B2\t2.5\n"
    "A3 Nuts\n"
    "B3   +B2*2\n"
    "\n"
    "A4\tTotal\n"
    "B4\t@SUM(B2..B3)\n";

TEST_F(Cli, SheetPrintsTheRecalculatedGrid) {
    std::string path = writeTemp("small_sheet.txt", kSmallSheet);
    Outcome r = quire("sheet " + path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "     A      B\n"
              "1  Item   Price\n"
              "2  Bolts   2.50\n"
              "3  Nuts    5.00\n"
              "4  Total   7.50\n");

    Outcome f = quire("sheet --formulas -", kSmallSheet);
    EXPECT_EQ(f.code, 0) << f.err;
    EXPECT_EQ(f.out,
              "     A         B\n"
              "1  Item          Price\n"
              "2  Bolts          2.50\n"
              "3  Nuts   +B2*2\n"
              "4  Total  @SUM(B2..B3)\n");
}

// Later cells are put after earlier ones, but the grid shows values after a
// full recalculation, whatever the order of the lines.
TEST_F(Cli, SheetRecalculatesForwardReferences) {
    Outcome r = quire("sheet", "A1\t+A2*10\nA2\t4\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "     A\n1  40.00\n2   4.00\n");
}

TEST_F(Cli, SheetReportsBadLinesAndGoesOn) {
    Outcome r = quire("sheet",
                  "A1\t1\n"
                  "X\t2\n"
                  "IW1\t3\n"
                  "A2..A3\t4\n"
                  "A2\t+(\n"
                  "B2\t5\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("<stdin>:2: 'X' is not a cell address"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("<stdin>:3: 'IW1' is not a cell address"), std::string::npos);
    EXPECT_NE(r.err.find("<stdin>:4: 'A2..A3' is not a cell address"), std::string::npos);
    EXPECT_NE(r.err.find("<stdin>:5: A2: not a valid formula: +("), std::string::npos);
    EXPECT_EQ(r.out,
              "    A     B\n"
              "1  1.00\n"
              "2        5.00\n");
}

TEST_F(Cli, SheetRefusals) {
    Outcome missing = quire("sheet /nonexistent/cells.txt");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot open /nonexistent/cells.txt"), std::string::npos);
    Outcome option = quire("sheet --wide");
    EXPECT_EQ(option.code, 2);
    EXPECT_NE(option.err.find("unknown option '--wide'"), std::string::npos);
    Outcome two = quire("sheet a b");
    EXPECT_EQ(two.code, 2);
    Outcome empty = quire("sheet", "# nothing\n\n");
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.out, "");
    std::string longText(2048, 'x');
    Outcome tooLong = quire("sheet", "A1\t" + longText + "\nA2\tok\n");
    EXPECT_EQ(tooLong.code, 1);
    EXPECT_NE(tooLong.err.find("<stdin>:1: A1: the text is longer than 2047"), std::string::npos);
    EXPECT_NE(tooLong.out.find("ok"), std::string::npos);
}

// Input that cannot be read, or output that cannot be written, is a
// failure, never an empty success.
TEST_F(Cli, ReadAndWriteErrorsAreFailures) {
    Outcome dir = quire("sheet " + ::testing::TempDir());
    EXPECT_EQ(dir.code, 1);
    // Windows refuses to open a folder as a file; elsewhere the read fails.
    EXPECT_TRUE(dir.err.find("cannot read") != std::string::npos ||
                dir.err.find("cannot open") != std::string::npos)
        << dir.err;
    EXPECT_EQ(dir.out, "");

    if (!std::ifstream("/dev/full").good()) GTEST_SKIP() << "no /dev/full here";
    const std::string input = writeTemp("full_in.txt", "A1\t5\n");
    for (const std::string &args : {std::string("eval '+1'"), "sheet " + input}) {
        EXPECT_EQ(runProgram(kProgram, splitWords(args), "", "/dev/full").code, 1) << args;
    }
}

// The example a newcomer runs first: the loan is paid off in its last year.
TEST_F(Cli, LoanExample) {
    Outcome r = quire("sheet " + sourceDir() + "/examples/loan_schedule.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Payment        25045.65"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("12       5         23190.41     1855.23      23190.41        0.00"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Total          95000.00"), std::string::npos) << r.out;
}

}  // namespace
