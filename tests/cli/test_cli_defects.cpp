// Faults a new user met when first trying the command line, one test each.
#include <algorithm>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include "cli_run.h"

namespace {

using namespace cli_test;

// Text that does not compile was taken as its leading number.
TEST_F(Cli, TextThatDoesNotCompileIsNoFormula) {
    struct {
        const char *formula;
        const char *reason;
    } cases[] = {
        {"1+2)", "unexpected ')' at position 4"},
        {"3**4", "unexpected '*' at position 3"},
        {"1+", "the formula ends too early"},
        {"5 6", "unexpected '6' at position 3"},
        {"2*3,4", "unexpected ',' at position 4"},
        {"@NOSUCH(2)", "unknown function @NOSUCH"},
        {"@ROUND(2.5)", "@ROUND takes 2 arguments, not 1"},
        {"+RATE*2", "unknown range name RATE"},
    };
    for (const auto &c : cases) {
        Outcome r = quire(std::string("eval '") + c.formula + "'");
        EXPECT_EQ(r.code, 65) << c.formula;
        EXPECT_EQ(r.out, "") << c.formula;
        EXPECT_TRUE(contains(r.err, std::string("not a valid formula: ") + c.reason))
            << c.formula << ": " << r.err;
    }
    Outcome sheet = quire("sheet", "A1\t+1+2)\nA2\t7\n");
    EXPECT_EQ(sheet.code, 65);
    EXPECT_TRUE(contains(sheet.err, "<stdin>:1: A1: not a valid formula: unexpected ')'")) << sheet.err;
    EXPECT_EQ(sheet.out, "    A\n1\n2  7.00\n");  // nothing was kept in A1
}

// Infinite, NaN and very wide numbers printed as "inf", "-nan" or 300 digits.
TEST_F(Cli, NumbersShowAsTheDisplayFormatsShowThem) {
    const std::string stars(21, '*');
    struct {
        const char *formula;
        std::string shown;
    } cases[] = {
        {"1E300", stars},        {"-1E300", stars},       {"1E308*10", "ERR"},
        {"(-8)^(1/3)", "ERR"},   {"-0.001", "0.00"},      {"@NA", "NA"},
        {"1/0", "ERR"},          {"1E15", "1000000000000000.00"},
    };
    for (const auto &c : cases) {
        Outcome r = quire(std::string("eval '") + c.formula + "'");
        EXPECT_EQ(r.code, 0) << c.formula;
        EXPECT_EQ(r.out, c.shown + "\n") << c.formula;
    }
    const char sheet[] = "A1\t+1E300\nA2\t+(-8)^(1/3)\nA3\t-0.001\nA4\t@NA\nA5\t+A4*2\n";
    for (const char *format : {"grid", "tsv", "csv", "json", "list"}) {
        Outcome r = quire(std::string("sheet --format ") + format, sheet);
        EXPECT_EQ(r.code, 0) << format;
        for (const char *raw : {"inf", "nan", "-0.00\n", "-0.00\"", "-0.00\t", "-0.00,"})
            EXPECT_FALSE(contains(r.out, raw)) << format << ": " << r.out;
        // JSON carries the number itself beside its display text.
        EXPECT_EQ(contains(r.out, "e+300"), std::string(format) == "json") << format;
        EXPECT_TRUE(contains(r.out, "NA")) << format;
    }
}

TEST_F(Cli, CircularReferencesAreReported) {
    Outcome r = quire("sheet", "A1\t5\nB1\t+B3+A1\nB2\t+B1\nB3\t+B2\nC1\t+A1\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(contains(r.err, "warning: <stdin>: circular reference: the loop runs through B"))
        << r.err;
    Outcome clean = quire("sheet", "A1\t5\nB1\t+A1\n");
    EXPECT_EQ(clean.err, "");
}

// '+A1' was evaluated in A1 and read itself.
TEST_F(Cli, EvalFormulasReadAnEmptySheet) {
    for (const char *f : {"+A1", "@SUM(A1..C3)+1", "@COUNT(A1..A2)"}) {
        Outcome r = quire(std::string("eval '") + f + "'");
        EXPECT_EQ(r.code, 0) << f;
        EXPECT_EQ(r.err, "") << f;
    }
    EXPECT_EQ(quire("eval '+A1'").out, "0.00\n");
    EXPECT_EQ(quire("eval '@SUM(A1..C3)+1'").out, "1.00\n");
}

// Past the last formula cell every line was "not a valid formula". The
// calc table holds 32,766 formula cells, the formula table 32,704 different
// formulas: either limit is said once, on the line that met it.
TEST_F(Cli, TheFormulaLimitIsSaidOnceAndStopsTheReading) {
    struct {
        bool distinct;
        const char *line;
        const char *a1;
    } cases[] = {{false, ":32767: ", "2.00\n"}, {true, ":32705: ", "1.00\n"}};
    for (const auto &c : cases) {
        std::string text;
        for (int i = 0; i < 32800; ++i)
            text += std::string(1, char('A' + i / 8000)) + std::to_string(i % 8000 + 1) + "\t+" +
                    (c.distinct ? std::to_string(i) : "1") + "+1\n";
        const std::string path = writeTemp("many.qst", text);
        Outcome r = quire("sheet --cell A1 " + path);
        EXPECT_EQ(r.code, 65);
        EXPECT_TRUE(contains(r.err, c.line + std::string("the sheet holds at most 32,766 formula"))) << r.err;
        EXPECT_FALSE(contains(r.err, "not a valid formula"));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, c.a1);  // what was read before the limit is kept
    }
}

TEST_F(Cli, BinaryInputAndControlBytes) {
    std::string binary("\x7f" "ELF\x02\x01\x01", 7);
    for (int i = 0; i < 4000; ++i) binary += char((i * 37) % 256);
    Outcome r = quire("sheet " + writeTemp("program.bin", binary));
    EXPECT_EQ(r.code, 65);
    EXPECT_TRUE(contains(r.err, "program.bin: not a text file")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(r.out, "");

    // A stray control byte is escaped in the message.
    std::string stray = "A\x01" "B\t5\n\x1b[2J\t5\n";
    for (int i = 2; i < 12; ++i) stray += "A" + std::to_string(i) + "\tan ordinary line of text\n";
    Outcome escaped = quire("sheet", stray);
    EXPECT_TRUE(contains(escaped.err, "'A\\x01B' is not a cell address")) << escaped.err;
    EXPECT_TRUE(contains(escaped.err, "'\\x1b[2J' is not a cell address")) << escaped.err;
    EXPECT_FALSE(contains(escaped.err, "\x1b"));

    // A flood of bad lines is cut short.
    std::string bad;
    for (int i = 0; i < 50; ++i) bad += "nonsense\t1\n";
    Outcome flood = quire("sheet", bad);
    EXPECT_EQ(flood.code, 65);
    EXPECT_TRUE(contains(flood.err, "30 more errors not shown")) << flood.err;
    EXPECT_EQ(std::count(flood.err.begin(), flood.err.end(), '\n'), 21);
}

// Words of the command line reach messages escaped, like file contents.
TEST_F(Cli, CommandLineWordsAreEscapedInMessages) {
    for (const std::string &args : {std::string("eval 1 \x1b[2Jx"), std::string("\x1b[2Jx"),
                                    std::string("eval --format=\x1b[2Jx 1")}) {
        Outcome r = quire(args);
        EXPECT_EQ(r.code, 64) << r.err;
        EXPECT_TRUE(contains(r.err, "\\x1b[2Jx")) << r.err;
        EXPECT_FALSE(contains(r.err, "\x1b")) << r.err;
    }
}

TEST_F(Cli, ByteOrderMarkAndWideCharacters) {
    Outcome bom = quire("sheet", "\xEF\xBB\xBF" "A1\t5\n");
    EXPECT_EQ(bom.code, 0) << bom.err;
    EXPECT_EQ(bom.out, "    A\n1  5.00\n");
    // Columns are padded by characters: both rows end their first column at
    // the same place on the screen.
    Outcome wide = quire("sheet", "A1\t\xC3\x84pfel\nB1\t1\nA2\tApple\nB2\t2\n");
    EXPECT_EQ(wide.out,
              "     A     B\n"
              "1  \xC3\x84pfel  1.00\n"
              "2  Apple  2.00\n");
}

// JSON is UTF-8 whatever the labels hold: quotes, backslashes and control
// bytes are escaped, UTF-8 passes as it is, and a byte of an older
// single-byte text becomes the character of the same number.
TEST_F(Cli, JsonTextsStayValid) {
    struct {
        const char *label, *json;
    } cases[] = {
        {"say \"hi\"\\", "say \\\"hi\\\"\\\\"},
        {"a\tb", "a\\u0009b"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"caf\xE9", "caf\\u00e9"},
        {"\xC3(", "\\u00c3("},            // a lead byte without its continuation
        {"\xE2\x82", "\\u00e2\\u0082"},  // a sequence cut short at the end
        {"\xC0\xAF", "\\u00c0\\u00af"},  // an overlong form
    };
    for (const auto &c : cases) {
        Outcome r = quire("sheet --format json", std::string("A1\t'") + c.label + "\n");
        EXPECT_EQ(r.code, 0) << c.label << ": " << r.err;
        EXPECT_TRUE(contains(r.out, std::string("\"text\": \"") + c.json + "\"}")) << r.out;
    }
}

// scripts/run hid the build log when the build failed.
TEST_F(Cli, MainJobShowsTheBuildLogWhenTheBuildFails) {
#if defined(_WIN32)
    GTEST_SKIP() << "scripts/run is a shell script of the Linux build";
#else
    const std::string bin = scratch("fakebin");
    mkdir(bin.c_str(), 0755);
    // Configuring works; the compiler's error goes to standard output, as
    // a build tool prints it.
    std::ofstream(bin + "/cmake") << "#!/bin/sh\n[ \"$1\" = --build ] || exit 0\n"
                                     "echo 'fake compiler: error in engine.cpp'\nexit 1\n";
    chmod((bin + "/cmake").c_str(), 0755);
    const std::string cmd = "PATH='" + bin + "':\"$PATH\" '" + sourceDir() + "/scripts/run' > '" +
                            scratch("run.out") + "' 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string out = slurp(scratch("run.out"));
    EXPECT_TRUE(contains(out, "fake compiler: error in engine.cpp")) << out;
#endif
}

}  // namespace
