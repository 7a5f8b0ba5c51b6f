// Text sheets on the command line: one extension, one meaning; inputs from
// the command line; no output over its input; warnings and --strict;
// linked worksheets beside their holder; CSV as other programs write it;
// the list that reads back.
#include <filesystem>

#include "cli_run.h"

namespace {

using namespace cli_test;

// Runs the quire program as a child command and judges it by exit code, output, messages and the
// bytes of the files it leaves. The fixture writes the text sheet below to a fresh folder as
// plan.qst and has quire save it as plan.qsf, so a test can start from either kind. The sheet
// gives B3 = 100*(1+0.5) = 150, with RATE naming B2, and the numbers expected after an input is
// changed follow from that formula. Tests that need loops, links or CSV write their own files in
// the same folder.
const char kPlan[] =
    "@name RATE B2\n"
    "A1\tDeposit\n"
    "B1\t100\n"
    "B2\t0.5\n"
    "B3\t+B1*(1+RATE)\n";

class CliTextSheets : public Cli {
protected:
    // The folder is emptied first because several tests assert that an output does not exist, and
    // a file left from an earlier run would fail them. The order matters after that: plan.qst must
    // be on disk before quire is asked to turn it into plan.qsf.
    void SetUp() override {
        Cli::SetUp();
        dir = scratch("ts");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        plan = dir + "/plan.qst";
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the quire run below reads the whole file.
        std::ofstream(plan, std::ios::binary) << kPlan;
        qsf = dir + "/plan.qsf";
        ASSERT_EQ(quire("sheet " + plan + " --save " + qsf).code, 0);
    }
    std::string dir, plan, qsf;
};

TEST_F(CliTextSheets, ATextSheetUnderATxtNameIsRefusedAndLeftAlone) {
    const std::string txt = dir + "/plan.txt";
    std::ofstream(txt, std::ios::binary) << kPlan;
    for (const std::string &args : {"sheet " + txt, "show " + txt, "recalc " + txt,
                                    "convert " + txt + " " + dir + "/out.qsf"}) {
        Outcome r = quire(args);
        EXPECT_EQ(r.code, 65) << args;
        EXPECT_TRUE(contains(r.err, ".qst")) << args << ": " << r.err;
    }
    // The recalc in the list was given no -o, so it is the one that could have written over the
    // text file.
    EXPECT_EQ(slurp(txt), kPlan);
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.qsf"));
    // A table of data whose first column reads like addresses is still data.
    const std::string quarters = dir + "/quarters.txt";
    std::ofstream(quarters, std::ios::binary) << "Q1\t100\nQ2\t120\n";
    EXPECT_EQ(quire("show " + quarters).code, 0);
}

TEST_F(CliTextSheets, RecalcInPlaceKeepsATextSheetATextSheet) {
    // The final 400.00 shows that the input was saved: 200*(1+1) = 400, where the old B1 of 100
    // would give 200. The B2=1 given to show is applied on top of the saved sheet.
    ASSERT_EQ(quire("recalc " + plan + " --set B1=200").code, 0);
    const std::string after = slurp(plan);
    EXPECT_TRUE(contains(after, "@name RATE B2\n")) << after;
    EXPECT_TRUE(contains(after, "B3\t+B1*(1+RATE)\n")) << after;
    EXPECT_EQ(quire("show " + plan + " --cell B3 --set B2=1").out, "400.00\n");
}

#if !defined(_WIN32)
TEST_F(CliTextSheets, NoOutputOverItsInputInAnotherKind) {
    // The same file under two names of two kinds.
    const std::string alias = dir + "/alias.wk1";
    // A hard link gives one file two unrelated paths, so comparing path names would not reveal
    // that the output is the input. The bytes are compared afterwards because a refusal that came
    // after opening the output could already have emptied it.
    std::filesystem::create_hard_link(qsf, alias);
    const std::string before = slurp(qsf);
    for (const std::string &args : {"convert " + qsf + " " + alias, "recalc " + qsf + " -o " + alias,
                                    "set " + qsf + " B1=5 -o " + alias}) {
        Outcome r = quire(args);
        EXPECT_EQ(r.code, 64) << args << ": " << r.err;
        EXPECT_TRUE(contains(r.err, "is the input")) << r.err;
    }
    EXPECT_EQ(slurp(qsf), before);
}
#endif

TEST_F(CliTextSheets, InputsFromTheCommandLineOnEveryCommand) {
    const std::string out = dir + "/out.qsf", report = dir + "/r.txt";
    // An empty `check` means the command prints B3 itself. From B1 = 100 and B2 = 0.5, RATE=1
    // gives 100*2 = 200, B1=10 gives 10*1.5 = 15, and the formula +B2*400 makes B1 200 and so B3
    // 300.
    struct {
        std::string args, check;  // `check` shows B3 of the result
    } cases[] = {
        {"sheet " + plan + " --set RATE=1 --cell B3", ""},
        {"show " + qsf + " --set B1=10 --cell B3", ""},
        {"recalc " + qsf + " -o " + out + " --set RATE=1", "show " + out + " --cell B3"},
        {"convert " + qsf + " " + out + " --set B1=+B2*400", "show " + out + " --cell B3"},
        {"set " + qsf + " RATE=1 -o " + out, "show " + out + " --cell B3"},
        {"export " + qsf + " " + report + " --set RATE=1", ""},
    };
    // Five results for six cases: the export, at index 5, is checked by its report and leaves the
    // loop before this array is read. A new case put before it must move that index and add a
    // result here.
    const char *const expected[] = {"200.00\n", "15.00\n", "200.00\n", "300.00\n", "200.00\n"};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // Three cases save to the same file, so without this a command that wrote nothing could
        // pass on the result of the one before.
        std::filesystem::remove(out);
        Outcome r = quire(cases[i].args);
        ASSERT_EQ(r.code, 0) << cases[i].args << ": " << r.err;
        if (i == 5) {
            EXPECT_TRUE(contains(slurp(report), "200")) << slurp(report);
            continue;
        }
        const std::string shown = cases[i].check.empty() ? r.out : quire(cases[i].check).out;
        EXPECT_EQ(shown, expected[i]) << cases[i].args;
    }
    EXPECT_EQ(quire("show " + qsf + " --cell B3").out, "150.00\n") << "--set leaves the file alone";
    Outcome bad = quire("show " + qsf + " --set NOWHERE=1");
    EXPECT_EQ(bad.code, 65);
    EXPECT_TRUE(contains(bad.err, "'NOWHERE' is no cell address")) << bad.err;
    EXPECT_EQ(quire("set " + qsf + " B1").code, 65);
    EXPECT_EQ(quire("show " + qsf + " --cell RATE").out, "0.50\n") << "--cell takes a name";
}

TEST_F(CliTextSheets, StrictRefusesWhatIsOnlyWarnedOfOtherwise) {
    const std::string doubtful = dir + "/doubt.qst", saved = dir + "/doubt.qsf";
    std::ofstream(doubtful, std::ios::binary) << "A1\t1,000\nA2\t5\n";
    Outcome lax = quire("sheet " + doubtful + " --save " + saved);
    EXPECT_EQ(lax.code, 0);
    EXPECT_TRUE(contains(lax.err, "warning: " + doubtful + ":1: A1: '1,000' is a label")) << lax.err;
    // The run without --strict has just created this file; it must go, or the check that --strict
    // saves nothing would find the old one.
    std::filesystem::remove(saved);
    Outcome strict = quire("sheet " + doubtful + " --strict --save " + saved);
    EXPECT_EQ(strict.code, 65);
    EXPECT_FALSE(std::filesystem::exists(saved));

    // A loop is reported by every command that recalculates, and refused
    // with --strict.
    const std::string loop = dir + "/loop.qst", out = dir + "/loop.qsf";
    std::ofstream(loop, std::ios::binary) << "A1\t+A2\nA2\t+A1+1\n";
    // Convert is given --recalc and export an input, so that they recalculate too. Each string is
    // run twice, the second time with --strict added at its end.
    for (const std::string &args :
         {"sheet " + loop, "show " + loop, "recalc " + loop + " -o " + out,
          "convert --recalc " + loop + " " + out, "export " + loop + " " + dir + "/l.txt --set B1=1"}) {
        Outcome warned = quire(args);
        EXPECT_EQ(warned.code, 0) << args << ": " << warned.err;
        EXPECT_TRUE(contains(warned.err, "circular reference: the loop runs through A")) << args;
        // The warned run may have written the output, so it is cleared before the strict run is
        // judged. For commands that write elsewhere or nowhere there is nothing to remove.
        std::filesystem::remove(out);
        EXPECT_EQ(quire(args + " --strict").code, 65) << args;
        EXPECT_FALSE(std::filesystem::exists(out)) << args;
    }
}

TEST_F(CliTextSheets, LinkedFilesAreFoundBesideTheirWorksheet) {
    const std::string sub = dir + "/project";
    std::filesystem::create_directories(sub);
    ASSERT_EQ(quire("sheet --save " + sub + "/costs.qsf -", "B7\t42\n").code, 0);
    // The link holds a bare file name, and the sheet is made with its own folder as the working
    // folder, so costs.qsf is found there at this point by either rule. The next step runs from
    // the parent folder, where only a search beside main.qsf succeeds.
    ASSERT_EQ(quire("sheet --save " + sub + "/main.qsf -", "A1\t@@(\"<<costs.qsf>>B7\")\n",
                    sub).code, 0);
    // Recalculated from another folder, the link reads the file beside main.qsf.
    ASSERT_EQ(quire("recalc project/main.qsf", "", dir).code, 0);
    EXPECT_EQ(quire("show project/main.qsf --cell A1", "", dir).out, "42.00\n");
    ASSERT_EQ(quire("convert project/main.qsf project/main.wk1", "", dir).code, 0);

    // A .wk1 shows the values it holds: the link is not read again.
    ASSERT_EQ(quire("sheet --save " + sub + "/costs.qsf -", "B7\t43\n").code, 0);
    EXPECT_EQ(quire("show project/main.wk1 --cell A1", "", dir).out, "42.00\n");
    // B1 has no part in the link; setting it makes show recalculate, which reads costs.qsf again
    // and finds 43.
    EXPECT_EQ(quire("show project/main.qsf --cell A1 --set B1=0", "", dir).out, "43.00\n");

    // A link that cannot be read gives ERR and is named.
    std::filesystem::remove(sub + "/costs.qsf");
    Outcome missing = quire("recalc project/main.qsf", "", dir);
    EXPECT_EQ(missing.code, 0);
    EXPECT_TRUE(contains(missing.err, "links to costs.qsf, which cannot be read (no such file)"))
        << missing.err;
    // The recalc exited with 0 and saved its result, so ERR is now the value of A1.
    EXPECT_EQ(quire("show project/main.qsf --cell A1", "", dir).out, "ERR\n");
    std::ofstream(sub + "/costs.qsf", std::ios::binary) << "no worksheet";
    EXPECT_TRUE(contains(quire("recalc project/main.qsf", "", dir).err, "not a worksheet file"));
    EXPECT_EQ(quire("recalc project/main.qsf --strict", "", dir).code, 65);
}

// What other programs write, read field for field.
TEST_F(CliTextSheets, CsvFollowsRfc4180) {
    // Every case goes through the same in.csv and in.qsf, and the code after the loop reads what
    // the last one left. "empty fields" must therefore stay last, or the list expected from
    // again.csv must change with it.
    struct {
        const char *name, *bytes, *list;
    } cases[] = {
        {"quoted", "a,\"b,c\",\"say \"\"hi\"\"\"\n", "A1\ta\nB1\tb,c\nC1\tsay \"hi\"\n"},
        {"line break", "\"two\nlines\",2\n", "@text A1\ttwo\\nlines\nB1\t2.00\n"},
        {"no final newline", "1,2\n3,4", "A1\t1.00\nB1\t2.00\nA2\t3.00\nB2\t4.00\n"},
        {"crlf", "x,1\r\ny,2\r\n", "A1\tx\nB1\t1.00\nA2\ty\nB2\t2.00\n"},
        {"byte-order mark", "\xEF\xBB\xBFname,7\n", "A1\tname\nB1\t7.00\n"},
        {"empty fields", "a,,c\n", "A1\ta\nC1\tc\n"},
    };
    for (const auto &c : cases) {
        const std::string csv = dir + "/in.csv", out = dir + "/in.qsf";
        std::ofstream(csv, std::ios::binary) << c.bytes;
        Outcome r = quire("import " + csv + " " + out);
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
        EXPECT_EQ(quire("show " + out).out, c.list) << c.name;
    }
    const std::string broken = dir + "/broken.csv";
    std::ofstream(broken, std::ios::binary) << "\"open,1\n";
    EXPECT_EQ(quire("import " + broken + " " + dir + "/b.qsf").code, 65);
    // show --format csv writes what import reads back.
    const std::string again = dir + "/again.csv";
    std::ofstream(again, std::ios::binary) << quire("show --format csv " + dir + "/in.qsf").out;
    EXPECT_EQ(quire("show " + again).out, "A1\ta\nC1\tc\n");
    EXPECT_EQ(quire("import " + sourceDir() + "/examples/costs.csv " + dir + "/costs.qsf").code, 0);
}

// `show --format list --formulas` is what `sheet` reads: every cell comes
// back as itself, and no label's bytes become another cell.
TEST_F(CliTextSheets, TheListReadsBack) {
    const std::string tricky = dir + "/tricky.qst";
    // Doubled backslashes put the escapes themselves in the file, for quire to decode. If the
    // first label were listed with its raw carriage return and tab, its tail would look like a
    // line setting B2 to +6*7.
    std::ofstream(tricky, std::ios::binary) << "@text A1\tnote\\rB2\\t+6*7\n"
                                               "@text A2\tbell\\x07\\x01\\x02\\x03\\x04 end\n"
                                               "B1\t-0\n"
                                               "C3\t+B1*2\n"
                                               "F9\n";
    Outcome list = quire("sheet --format list --formulas " + tricky);
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_FALSE(contains(list.out, "\nB2\t")) << list.out;
    EXPECT_TRUE(contains(list.out, "\nF9\n")) << "the empty corner widens the range: " << list.out;
    Outcome back = quire("sheet --format list --formulas -", list.out);
    ASSERT_EQ(back.code, 0) << back.err;
    // Listing what was read from a list must give the same bytes, so the escapes, the formula and
    // the empty F9 each survive a full turn.
    EXPECT_EQ(back.out, list.out);
    EXPECT_EQ(quire("sheet --format sheet -", list.out).out, quire("sheet --format sheet " + tricky).out);
    // The -0 typed in B1 comes out as plain 0 in both the text and the value.
    EXPECT_EQ(quire("sheet --format json --cell B1 " + tricky).out,
              "{\"cell\": \"B1\", \"kind\": \"number\", \"text\": \"0.00\", \"value\": 0}\n");
}

}  // namespace
