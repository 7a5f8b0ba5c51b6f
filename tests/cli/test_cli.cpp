// The quire program as a user runs it: parsing, help, exit codes, eval and
// sheet.
#include <filesystem>

#include "cli_run.h"

namespace {

using namespace cli_test;

TEST_F(Cli, HelpVersionAndUsage) {
    Outcome help = quire("--help");
    EXPECT_EQ(help.code, 0);
    for (const char *cmd : {"eval", "sheet", "show", "recalc", "convert", "export", "import", "names"})
        EXPECT_TRUE(contains(help.out, cmd)) << cmd;
    EXPECT_TRUE(contains(help.out, "64 wrong command line")) << help.out;
    EXPECT_EQ(quire("-h").out, help.out);
    for (const char *cmd : {"eval", "sheet", "show", "recalc", "convert", "export", "import", "names"}) {
        Outcome r = quire(std::string(cmd) + " --help");
        EXPECT_EQ(r.code, 0) << cmd;
        EXPECT_TRUE(contains(r.out, "Usage:")) << cmd;
        EXPECT_TRUE(contains(r.out, "Example: quire " + std::string(cmd))) << cmd;
        EXPECT_TRUE(contains(r.out, "66 input missing")) << cmd;
        EXPECT_EQ(quire(std::string("help ") + cmd).out, r.out) << cmd;
    }
    for (const char *v : {"--version", "-V"}) {
        Outcome r = quire(v);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(contains(r.out, "quire 0.")) << r.out;
    }
    Outcome none = quire("");
    EXPECT_EQ(none.code, 64);
    EXPECT_EQ(none.out, "");
    Outcome unknown = quire("frobnicate");
    EXPECT_EQ(unknown.code, 64);
    EXPECT_TRUE(contains(unknown.err, "frobnicate")) << unknown.err;
}

// --opt=value and "--" behave as in other command-line tools.
TEST_F(Cli, OptionSpellings) {
    EXPECT_EQ(quire("eval --decimals=3 '@PI'").out, "3.142\n");
    EXPECT_EQ(quire("eval --decimals 3 -- -1").out, "-1.000\n");
    Outcome r = quire("sheet --format=csv -", "A1\t1\nB1\tx,y\n");
    EXPECT_EQ(r.out, "1.00,\"x,y\"\n");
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
        {"'#NOT#0'", "1.00\n"},  // #NOT# binds more loosely than a leading +
        {"'#NOT#1=2'", "1.00\n"},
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
        {"", 64, "FORMULA is required"},
        {"''", 64, "no formula given"},
        {"'   '", 64, "no formula given"},
        {"'+' ", 65, "not a valid formula: the formula ends too early: +"},
        {"'@NOSUCH(1)'", 65, "not a valid formula: unknown function @NOSUCH"},
        {"1 2", 64, "not expected"},
        {"--decimals", 64, "--decimals"},
        {"--decimals 16 1", 64, "not in range 0 to 15"},
        {"--decimals x 1", 64, "--decimals"},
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
    std::string path = writeTemp("small_sheet.qst", kSmallSheet);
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

// A text sheet reads the same whatever ends its lines.
TEST_F(Cli, SheetLineEnds) {
    for (const char *text : {"A1\t5\nA2\t+A1*2\n", "A1\t5\r\nA2\t+A1*2\r\n", "A1\t5\rA2\t+A1*2\r",
                             "A1\t5\r\n\r\nA2\t+A1*2", "A1\t5\rA2\t+A1*2\n"}) {
        Outcome r = quire("sheet --format list", text);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "A1\t5.00\nA2\t10.00\n") << testing::PrintToString(std::string(text));
    }
    // Line numbers in messages count a CR alone as a line end too.
    EXPECT_TRUE(contains(quire("sheet", "A1\t5\rX\t1\r").err, "<stdin>:2: 'X'"));
}

// A formula may start with an absolute reference; it is neither taken for
// a label nor for a sheet that is full, and the lines after it are read.
TEST_F(Cli, SheetFormulasStartingWithDollar) {
    Outcome r = quire("sheet --format list", "A1\t4\nA2\t$A$1*2\nA3\t$A1+A2\nA4\t+A3+1\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "A1\t4.00\nA2\t8.00\nA3\t12.00\nA4\t13.00\n");
    Outcome bad = quire("sheet --format list", "A1\t$A$1)\nA2\t5\n");
    EXPECT_EQ(bad.code, 65);
    EXPECT_TRUE(contains(bad.err, "<stdin>:1: A1: not a valid formula: unexpected ')' at position 5"))
        << bad.err;
    EXPECT_EQ(bad.out, "A2\t5.00\n");
}

TEST_F(Cli, SheetReportsBadLinesAndGoesOn) {
    Outcome r = quire("sheet",
                  "A1\t1\n"
                  "X\t2\n"
                  "IW1\t3\n"
                  "A2..\t4\n"
                  "A2\t+(\n"
                  "B2\t5\n");
    EXPECT_EQ(r.code, 65);
    EXPECT_NE(r.err.find("<stdin>:2: 'X' is not a cell address"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("<stdin>:3: 'IW1' is not a cell address"), std::string::npos);
    EXPECT_NE(r.err.find("<stdin>:4: 'A2..' is not a cell address"), std::string::npos);
    EXPECT_NE(r.err.find("<stdin>:5: A2: not a valid formula: the formula ends too early: +("), std::string::npos);
    EXPECT_EQ(r.out,
              "    A     B\n"
              "1  1.00\n"
              "2        5.00\n");

    // Without its refused lines the sheet is not saved, over an old file or
    // anywhere else.
    const std::string saved = scratch("bad_lines.qsf");
    std::filesystem::remove(saved);
    Outcome s = quire("sheet --save " + saved + " -", "A1\t1\nX\t2\n");
    EXPECT_EQ(s.code, 65);
    EXPECT_TRUE(contains(s.err, "bad_lines.qsf: not saved: some lines of <stdin> could not be used"))
        << s.err;
    EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST_F(Cli, SheetRefusals) {
    Outcome missing = quire("sheet /nonexistent/cells.txt");
    EXPECT_EQ(missing.code, 66);
    EXPECT_NE(missing.err.find("/nonexistent/cells.txt: cannot open"), std::string::npos);
    Outcome option = quire("sheet --wide");
    EXPECT_EQ(option.code, 64);
    EXPECT_NE(option.err.find("--wide"), std::string::npos);
    Outcome two = quire("sheet a b");
    EXPECT_EQ(two.code, 64);
    Outcome format = quire("sheet --format xml -", "A1\t1\n");
    EXPECT_EQ(format.code, 64);
    // A text without cells is an empty sheet: saved when asked, and then
    // printed only when a format is asked for.
    const std::string saved = scratch("empty.qsf");
    Outcome empty = quire("sheet --save " + saved, "# nothing\n\n");
    EXPECT_EQ(empty.code, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(quire("sheet --format grid --save " + saved, "# nothing\n").out, "   A\n1\n");
    EXPECT_EQ(quire("show --format json " + saved).out, "{\"range\": \"A1..A1\", \"cells\": []}\n");
    EXPECT_EQ(quire("sheet --format json", "").out, "{\"range\": \"A1..A1\", \"cells\": []}\n");
    std::string longText(2048, 'x');
    Outcome tooLong = quire("sheet", "A1\t" + longText + "\nA2\tok\n");
    EXPECT_EQ(tooLong.code, 65);
    EXPECT_NE(tooLong.err.find("<stdin>:1: A1: the text is longer than 2047"), std::string::npos);
    EXPECT_NE(tooLong.out.find("ok"), std::string::npos);
}

// Input that cannot be read, or output that cannot be written, is a
// failure, never an empty success.
TEST_F(Cli, ReadAndWriteErrorsAreFailures) {
    Outcome dir = quire("sheet " + ::testing::TempDir());
    EXPECT_EQ(dir.code, 66) << dir.err;
    EXPECT_TRUE(contains(dir.err, "cannot open: it is a folder, not a file")) << dir.err;
    EXPECT_EQ(dir.out, "");

    if (!std::ifstream("/dev/full").good()) GTEST_SKIP() << "no /dev/full here";
    const std::string input = writeTemp("full_in.qst", "A1\t5\n");
    for (const std::string &args : {std::string("eval '+1'"), "sheet " + input})
        EXPECT_EQ(runProgram(program(), splitWords(args), "", "/dev/full").code, 74) << args;

    // Delimited text and reports are written in place; what a failed write
    // left of them is removed (here the link to the full device).
#if defined(_WIN32)
    GTEST_SKIP() << "no symbolic link to the full device can be made on Windows";
#endif
    const std::string sheet = scratch("full_src.qsf");
    ASSERT_EQ(quire("sheet --save " + sheet + " -", "A1\t5\nA2\t'x\n").code, 0);
    struct {
        std::string args, path;
        int code;
    } writes[] = {
        {"export " + sheet + " ", scratch("full_report.txt"), 74},
        {"convert " + sheet + " ", scratch("full_text.txt"), 73},
    };
    for (const auto &w : writes) {
        std::filesystem::remove(w.path);
        std::filesystem::create_symlink("/dev/full", w.path);
        Outcome r = quire(w.args + w.path);
        EXPECT_EQ(r.code, w.code) << w.args << r.err;
        EXPECT_TRUE(contains(r.err, "could not be written")) << r.err;
        EXPECT_FALSE(std::filesystem::is_symlink(w.path)) << w.args;
    }
}

// The example a newcomer runs first: the loan is paid off in its last year.
TEST_F(Cli, LoanExample) {
    Outcome r = quire("sheet " + sourceDir() + "/examples/loan_schedule.qst");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Payment        25045.65"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("12       5         23190.41     1855.23      23190.41        0.00"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Total          95000.00"), std::string::npos) << r.out;
}

}  // namespace
