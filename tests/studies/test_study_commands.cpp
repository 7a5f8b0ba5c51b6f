// The study commands on the plant example, each checked against values
// computed here by brute force: a fresh engine, the inputs set, a full
// recalculation.
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#include "../cli/cli_run.h"
#include "results_rows.h"
#include "study_fixtures.h"

namespace {

using namespace cli_test;
using study_test::bruteForce;
using study_test::plantPath;

// Quoted, so that a path with spaces stays one argument in the command lines put together below.
const std::string kPlant = "'" + study_test::plantPath() + "'";
const std::string kCases = "'" + study_test::sourceDir() + "/examples/plant/cases.csv'";

// Splits printed output into rows of fields. Empty fields are kept, so a column keeps its index
// whatever stands before it: "a", tab, tab, "b" gives three fields.
std::vector<std::vector<std::string>> tsv(const std::string &text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) break;  // the first table only
        std::vector<std::string> f;
        size_t start = 0;
        // Runs one step past the last character, so that the end of the line closes the last field
        // as a tab would.
        for (size_t i = 0; i <= line.size(); ++i)
            if (i == line.size() || line[i] == '\t') {
                f.push_back(line.substr(start, i - start));
                start = i + 1;
            }
        rows.push_back(f);
    }
    return rows;
}

// A printed output against its reference: ERR or NA where there is no number.
void expectValue(const std::string &printed, double want, const std::string &what) {
    if (std::isnan(want)) {
        EXPECT_TRUE(printed == "ERR" || printed == "NA") << what << ": " << printed;
        return;
    }
    // The margin is 1e-9 for values below 1 and relative above: for 14553 it is about 0.0000146.
    // Without the floor of 1, an output near zero would be held to a margin smaller than rounding.
    EXPECT_NEAR(std::stod(printed), want, 1e-9 * std::max(1.0, std::fabs(want))) << what;
}

TEST_F(Cli, CasesAreTheSheetRecalculatedWithEachCase) {
    Outcome r = quire("cases " + kPlant + " " + kCases + " --out B14,B15,B16 --jobs 3");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = tsv(r.out);
    // The header and seven cases. The number is checked first, since the rows are indexed below.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"case", "B14", "B15", "B16"}));
    const std::string csv = slurp(study_test::sourceDir() + "/examples/plant/cases.csv");
    std::istringstream lines(csv);
    std::string line;
    // With the header read here, line i of the file and row i of the table are the same case, both
    // counted from 1.
    std::getline(lines, line);  // case,B24,B223,B47
    for (size_t i = 1; std::getline(lines, line); ++i) {
        std::map<std::string, double> in;
        std::istringstream f(line);
        std::string caseNo, b24, b223, b47;
        std::getline(f, caseNo, ',');
        std::getline(f, b24, ',');
        std::getline(f, b223, ',');
        std::getline(f, b47, ',');
        in = {{"B24", std::stod(b24)}, {"B223", std::stod(b223)}, {"B47", std::stod(b47)}};
        // Guards the row access: a case file longer than the table fails here.
        ASSERT_LT(i, rows.size());
        EXPECT_EQ(rows[i][0], caseNo);
        for (size_t o = 0; o < 3; ++o)
            expectValue(rows[i][o + 1], bruteForce(plantPath(), in, rows[0][o + 1]), "case " + caseNo);
    }
    // One worker gives the same table, and so do three shards merged.
    EXPECT_EQ(quire("cases " + kPlant + " " + kCases + " --out B14,B15,B16 --jobs 1").out, r.out);
    // Each shard writes its results to a file, and the merge of the three has to print the very
    // text of the undivided run, so order, header and digits must all agree.
    std::string files;
    for (int k = 1; k <= 3; ++k) {
        const std::string part = scratch("cases-" + std::to_string(k) + ".tsv");
        ASSERT_EQ(quire("cases " + kPlant + " " + kCases + " --out B14,B15,B16 --shard " +
                        std::to_string(k) + "/3 --results " + part).code, 0);
        files += " " + part;
    }
    EXPECT_EQ(quire("study merge" + files).out, r.out);
}

TEST_F(Cli, SaveDirKeepsEachCaseWorksheet) {
    const std::string dir = scratch("kept");
    // A folder left by an earlier run would let the checks below pass on old files.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(quire("cases " + kPlant + " " + kCases + " --out B14 --save-dir " + dir).code, 0);
    // Case 3 is the sheet with B24 at 60000 and nothing else changed.
    const double want = bruteForce(plantPath(), {{"B24", 60000}}, "B14");
    // No inputs are set here: the kept worksheet must hold the case's own inputs, so recalculating
    // it as it stands gives the case's output.
    EXPECT_NEAR(bruteForce(dir + "/case-3.qsf", {}, "B14"), want, 1e-9 * std::fabs(want));
    EXPECT_TRUE(std::filesystem::exists(dir + "/case-7.qsf"));
}

// Started worker programs (Windows' way, asked for here everywhere) keep
// each case's worksheet, and a case that cannot be kept stops the run with
// its file named.
TEST_F(Cli, StartedWorkersKeepEachCaseOrNameTheOneThatFailed) {
    // Stays in force until it is cleared after the second run, so both the run that succeeds and
    // the one that fails use started workers.
    setTestSetting("QUIRE_STUDY_WORKERS", "spawn");
    const std::string dir = scratch("kept-by-workers");
    std::filesystem::remove_all(dir);
    Outcome r = quire("cases " + kPlant + " " + kCases + " --out B14 --jobs 3 --save-dir " + dir);
    ASSERT_EQ(r.code, 0) << r.err;
    // The table would be the same with any kind of worker, so the message is what shows that the
    // setting was followed.
    EXPECT_TRUE(contains(r.err, "3 started worker processes evaluated points")) << r.err;
    EXPECT_EQ(r.out, quire("cases " + kPlant + " " + kCases + " --out B14 --jobs 1").out);
    const double want = bruteForce(plantPath(), {{"B24", 60000}}, "B14");
    EXPECT_NEAR(bruteForce(dir + "/case-3.qsf", {}, "B14"), want, 1e-9 * std::fabs(want));

    // The files of the first run go first, or case-4.qsf would exist as a file and the folder
    // could not take its name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/case-4.qsf");  // a folder where the file goes
    r = quire("cases " + kPlant + " " + kCases + " --out B14 --jobs 3 --save-dir " + dir);
    // Cleared before the checks, as later tests in this process would otherwise start their
    // workers this way too.
    setTestSetting("QUIRE_STUDY_WORKERS", nullptr);
    EXPECT_EQ(r.code, 73) << r.err;
    EXPECT_TRUE(contains(r.err, "case-4.qsf")) << r.err;
    // A row begins after a line end, so this looks for a row of case 4 and not for a 4 inside
    // another value. A case whose worksheet was not kept must not be printed as done.
    EXPECT_FALSE(contains(r.out, "\n4\t")) << r.out;
}

TEST_F(Cli, TornadoSwingsAreTheOutputAtEachBound) {
    Outcome r = quire("sensitivity " + kPlant +
                      " --vary B47=8:12 --vary B223=-10%:+10% --vary B24=45000:55000 --out B14 --jobs 2");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = tsv(r.out);
    // The header and one row for each input varied.
    ASSERT_EQ(rows.size(), 4u);
    // Larger than any swing, so the first row passes the order check.
    double lastSwing = INFINITY;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::string input = rows[i][1];
        // The bounds are read from the printed row and not from the command line, since the rows
        // are sorted by swing and a bound given in percent is printed as a value.
        const double low = std::stod(rows[i][2]), high = std::stod(rows[i][3]);
        const double atLow = bruteForce(plantPath(), {{input, low}}, "B14");
        const double atHigh = bruteForce(plantPath(), {{input, high}}, "B14");
        expectValue(rows[i][5], atLow, input + " low");
        expectValue(rows[i][6], atHigh, input + " high");
        const double swing = std::stod(rows[i][7]);
        // The printed swing is a difference of two outputs, so it has no sign, and its margin is
        // absolute and wider than that of the outputs themselves.
        EXPECT_NEAR(swing, std::fabs(atHigh - atLow), 1e-6);
        EXPECT_LE(swing, lastSwing) << "sorted by swing";
        lastSwing = swing;
    }
    EXPECT_EQ(rows[1][1], "B223");
    // The bound -10% is taken from the base value of the cell: 1.1 * 0.9 = 0.99.
    EXPECT_NEAR(std::stod(rows[1][2]), 0.99, 1e-12);

    Outcome spider = quire("sensitivity " + kPlant + " --vary B47=8:12 --out B14 --steps 4 --format csv");
    ASSERT_EQ(spider.code, 0) << spider.err;
    // With steps the rows carry the distance from the base in percent: the base of B47 is 10, so 8
    // is -20. The row at 0 percent holds the output of the unchanged sheet.
    EXPECT_TRUE(contains(spider.out, "B14,B47,-20,8,")) << spider.out;
    EXPECT_TRUE(contains(spider.out, "B14,B47,0,10,14553.3652")) << spider.out;
}

TEST_F(Cli, GoalSeekFindsTheBreakEvenPrice) {
    Outcome r = quire("goalseek " + kPlant + " --vary B223 --target B14=0 --bounds 0.5:2");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = tsv(r.out);
    ASSERT_EQ(rows.size(), 2u);
    const double price = std::stod(rows[1][1]);
    // Bisection on fresh engines: NPV rises with the price.
    double lo = 0.5, hi = 2;
    // Sixty halvings bring the width of 1.5 down to about 1.3e-18, less than the spacing of
    // doubles near the answer, so rounding is all that limits this reference. The output below
    // zero moves the lower end up, which is right only because NPV rises with the price.
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (bruteForce(plantPath(), {{"B223", mid}}, "B14") < 0 ? lo : hi) = mid;
    }
    EXPECT_NEAR(price, 0.5 * (lo + hi), 1e-9);
    EXPECT_LT(std::stoi(rows[1][5]), 30) << "Brent's method converges in a few steps";

    // A target that no price within the bounds reaches. The command has to say what range it found
    // and print no table, so that a failed search is not taken for a result.
    Outcome none = quire("goalseek " + kPlant + " --vary B223 --target B14=1e9 --bounds 0.5:2");
    EXPECT_EQ(none.code, 65);
    EXPECT_TRUE(contains(none.err, "ranges from")) << none.err;
    EXPECT_EQ(none.out, "");
}

TEST_F(Cli, MonteCarloIsTheSameForAnyJobsAndShards) {
    // Shared by the runs below, so that they differ in nothing but jobs, shards, seed or format.
    const std::string args = "montecarlo " + kPlant +
                             " --input 'B223=pert(0.95,1.1,1.2)' --input 'B24=normal(50000,4000)[40000,60000]'"
                             " --input 'B47=discrete(8:1,10:2,12:1)' --out B14,B15 --iterations 600 --seed 11"
                             " --below B14=0";
    Outcome one = quire(args + " --jobs 1");
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(quire(args + " --jobs 4").out, one.out);
    std::string files;
    for (int k = 1; k <= 4; ++k) {
        const std::string part = scratch("mc-" + std::to_string(k) + ".tsv");
        // A shard has to draw the values that its iterations have in the undivided run. If the
        // draws followed on from one another within a process, the merged statistics would differ.
        ASSERT_EQ(quire(args + " --shard " + std::to_string(k) + "/4 --results " + part).code, 0);
        files += " " + part;
    }
    EXPECT_EQ(quire("study merge" + files).out, one.out);
    const auto stats = tsv(one.out);
    // The header, B14 and B15: tsv stops at the empty line, before the table of rank correlations.
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[1][0], "B14");
    EXPECT_EQ(stats[1][1], "600");
    // Another seed must change the result; if it did not, the equalities above would show nothing
    // about the draws.
    EXPECT_NE(quire(args + " --jobs 1 --seed 12").out, one.out);
    // JSON is one document holding both tables.
    const std::string json = quire(args + " --format json").out;
    // rfind from position 0 can match at the start only, so this checks how the document begins.
    EXPECT_EQ(json.rfind("{\"statistics\": [\n  {\"output\": \"B14\", \"iterations\": 600, ", 0), 0u) << json;
    EXPECT_TRUE(contains(json, "]\n, \"rank_correlation\": [\n  {\"output\": \"B14\", \"input\": \"B223\"")) << json;
    EXPECT_EQ(json.substr(json.size() - 4), "]\n}\n");

    // A missing shard or one given twice is refused.
    const std::string first = scratch("mc-1.tsv"), second = scratch("mc-2.tsv");
    // Shards 1 and 2 of 4: the merge must notice that iterations are missing and not give
    // statistics over half of them.
    Outcome gap = quire("study merge " + first + " " + second);
    EXPECT_EQ(gap.code, 65);
    EXPECT_TRUE(contains(gap.err, "in none of them")) << gap.err;
    // The list already has the four shards, so the first is in it twice. Counting it twice would
    // give its iterations double weight.
    Outcome twice = quire("study merge" + files + " " + first);
    EXPECT_EQ(twice.code, 65);
    EXPECT_TRUE(contains(twice.err, "is in both")) << twice.err;
}

// Every refusal comes before anything runs: nothing on standard output.
TEST_F(Cli, StudyRefusalsNameTheArgumentOrLine) {
    const std::string noCase = writeTemp("nocase.csv", "id,B24\n1,50000\n");
    const std::string dup = writeTemp("dup.csv", "case,B24\n1,50000\n2,40000\n1,45000\n");
    const std::string wide = writeTemp("wide.csv", "case,B24\n1,50000,7\n");
    const std::string text = writeTemp("text.csv", "case,B24\n1,lots\n");
    // B14 holds a formula in the plant, and setting it as an input would overwrite the
    // calculation, so the column is refused.
    const std::string formula = writeTemp("formula.csv", "case,B14\n1,5\n");
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    // The codes follow where the trouble lies: 64 for an argument that is wrong in itself or
    // against another argument, 65 for what the case file or the worksheet holds, 66 for a file
    // that cannot be opened.
    const Case cases[] = {
        {"cases " + kPlant + " " + noCase + " --out B14", 65, "no 'case' column"},
        {"cases " + kPlant + " " + dup + " --out B14", 65, "dup.csv:4: case 1 is given again (first on line 2)"},
        {"cases " + kPlant + " " + wide + " --out B14", 65, "wide.csv:2: 3 fields, more than the header's 2"},
        {"cases " + kPlant + " " + text + " --out B14", 65, "text.csv:2: 'lots' is not a number"},
        {"cases " + kPlant + " " + formula + " --out B14", 65, "column 'B14'"},
        {"cases " + kPlant + " " + kCases + " --out Z999", 65, "output 'Z999'"},
        {"cases " + kPlant + " " + kCases + " --out B14 --publish NOTES.TXT", 64, "NOTES.TXT"},
        {"cases " + kPlant + " " + kCases + " --out B14 --shard 5/4", 64, "--shard"},
        {"cases " + kPlant + " " + kCases + " --out B14 --format xml", 64, "--format"},
        {"cases " + kPlant + " /nonexistent/cases.csv --out B14", 66, "cases.csv"},
        {"montecarlo " + kPlant + " --input 'B223=triangular(3,2,1)' --out B14", 64, "minimum is above"},
        {"montecarlo " + kPlant + " --input 'B223=normal(1,-0.1)' --out B14", 64, "negative"},
        {"montecarlo " + kPlant + " --input 'B14=uniform(0,1)' --out B15", 65, "input 'B14'"},
        {"montecarlo " + kPlant + " --input 'A1=uniform(0,1)' --out B15", 65, "input 'A1'"},
        {"montecarlo " + kPlant + " --input 'B223=uniform(1,2)' --out B14 --below B15=0", 64, "--below"},
        {"sensitivity " + kPlant + " --vary B223=2:1 --out B14", 64, "LOW is above HIGH"},
        {"sensitivity " + kPlant + " --vary B223=-5%:2 --out B14", 64, "both"},
        {"goalseek " + kPlant + " --vary B223 --target B14", 64, "--target"},
        {"goalseek " + kPlant + " --vary B223 --target B14=0 --bounds 2:1", 64, "--bounds"},
        {"goalseek /nonexistent.qsf --vary B223 --target B14=0", 66, "nonexistent.qsf"},
    };
    for (const Case &c : cases) {
        Outcome r = quire(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, c.says)) << c.args << "\n" << r.err;
        // A script that reads standard output must find nothing there, not a header or a first
        // part of a table.
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST_F(Cli, InputsByRangeNameAndOutputsThatDependOnNone) {
    const std::string sheet = scratch("named.qsf");
    // The dash makes the command read the sheet from standard input, which is the second argument
    // here.
    ASSERT_EQ(quire("sheet --save " + sheet + " -", "A1\t2\nA2\t+A1*A1\nA3\t7\n").code, 0);
    ASSERT_EQ(quire("names " + sheet + " --define PRICE A1").code, 0);
    Outcome r = quire("sensitivity " + sheet + " --vary PRICE=1:3 --out A2,A3");
    ASSERT_EQ(r.code, 0) << r.err;
    // A1 is 2, so the base output is 4; at 1 and 3 the output is 1 and 9, and the swing 8. The
    // input appears under its range name and not as A1.
    EXPECT_TRUE(contains(r.out, "A2\tPRICE\t1\t3\t4\t1\t9\t8\n")) << r.out;
    // An output that no input moves gets a warning while the command still succeeds.
    EXPECT_TRUE(contains(r.err, "output 'A3' depends on none of the inputs")) << r.err;
}

}  // namespace

namespace {

using namespace cli_test;

// Each case's reports go to the results database under its own case
// number, every row of them: the same rows an export of that case's
// worksheet publishes.
class CasePublishing : public ::testing::TestWithParam<ResultsDbKind> {};

TEST_P(CasePublishing, EachCaseHasItsOwnCompleteRows) {
    ScopedResultsDb db(GetParam());
    // A database that cannot be reached skips the test with the reason and does not fail it.
    if (!db.available()) GTEST_SKIP() << db.why();
    const int project = testProject();
    setTestSetting("RESULTSLINK_PROJECT", std::to_string(project).c_str());
    const std::string dir = scratch("published");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);  // and the folder of this test's scratch files
    Outcome r = quire("cases " + kPlant + " " + kCases +
                      " --out B14 --jobs 3 --save-dir " + dir + " --publish PROJSUM.TXT CASHFLOW.TXT");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const auto w1 = db.rows("W", project, 1), w3 = db.rows("W", project, 3);
    // Two empty sets of rows would be equal, and the comparisons of sizes below would hold with
    // nothing published.
    ASSERT_FALSE(w1.empty());
    // The cases fill the same report, so they have as many rows; the numbers in them must differ,
    // or one case's report was stored under both.
    EXPECT_EQ(w1.size(), w3.size());
    EXPECT_NE(w1, w3) << "case 3 has its own numbers";
    // The reference: case 3's kept worksheet exported as case 99.
    setTestSetting("RESULTSLINK_CASE", "99");
    // The target is a relative path, and the export below runs in another folder, where it would
    // name another file. The setting is put back once the exports are done.
    if (GetParam() == ResultsDbKind::SQLite)  // the export runs in the folder of the case
        setTestSetting("RESULTSLINK_DB", (currentDir() + "/" + db.target()).c_str());
    // Exporting the kept worksheet is the plain way to publish the same reports, so its rows show
    // what case 3 should have stored.
    for (const char *report : {"PROJSUM.TXT", "CASHFLOW.TXT"})
        ASSERT_EQ(quire(std::string("export case-3.qsf ") + report, "", dir).code, 0);
    setTestSetting("RESULTSLINK_CASE", nullptr);
    setTestSetting("RESULTSLINK_DB", db.target().c_str());
    for (const char *table : {"Y", "Y_CapitalSummary", "W", "W_Results"})
        EXPECT_EQ(db.rows(table, project, 3), db.rows(table, project, 99)) << table;
    // Three jobs publish at the same time, so each of the seven cases is checked for missing rows,
    // not just the one compared in full.
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(db.rows("W_Results", project, c).size(), db.rows("W_Results", project, 99).size()) << c;
    setTestSetting("RESULTSLINK_PROJECT", nullptr);
}

// A case's reports are stored together or not at all. With the database
// refusing this project's cash-flow rows, a second run at other prices
// fails each case and leaves its project summary as the first run stored
// it, not a new one beside the old cash flow; without the refusal the same
// run stores new summaries.
TEST_P(CasePublishing, ACaseKeepsNoneOfItsReportsWhenOneFails) {
    ScopedResultsDb db(GetParam());
    if (!db.available()) GTEST_SKIP() << db.why();
    const int project = testProject();
    setTestSetting("RESULTSLINK_PROJECT", std::to_string(project).c_str());
    std::filesystem::create_directories(scratch("runs"));  // the folder of this test's scratch files
    const std::string publish = " --out B14 --jobs 2 --publish PROJSUM.TXT CASHFLOW.TXT";
    ASSERT_EQ(quire("cases " + kPlant + " " + kCases + publish).code, 0);
    // Case 4 is looked at because it is in both runs: here with the prices of cases.csv, below
    // with 0.9.
    const auto before = db.rows("Y", project, 4);
    ASSERT_FALSE(before.empty());

    const std::string p = std::to_string(project);
    const bool sqlite = GetParam() == ResultsDbKind::SQLite;
    // The trigger refuses rows of this project alone, and its name carries the project number, so
    // other tests can use the table meanwhile. PostgreSQL needs a function for the trigger to
    // call, where SQLite takes the body in the trigger itself.
    executeResultsSql(GetParam(), db.target(),
                      sqlite ? "CREATE TRIGGER refuse_" + p + " BEFORE INSERT ON W_Results WHEN NEW.project = " +
                                   p + " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"
                             : "CREATE FUNCTION dbo.refuse_" + p +
                                   "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
                                   "'refused by the test'; END $$; CREATE TRIGGER refuse_" + p +
                                   " BEFORE INSERT ON dbo.W_Results FOR EACH ROW WHEN (NEW.project = " + p +
                                   ") EXECUTE FUNCTION dbo.refuse_" + p + "()");
    const std::string cheaper = "'" + writeTemp("cheaper.csv", "case,B223\n4,0.9\n5,0.95\n") + "'";
    Outcome refused = quire("cases " + kPlant + " " + cheaper + publish);
    // Taken away before the checks, so the table accepts this project again whatever they find. In
    // PostgreSQL the trigger goes before the function, which cannot be dropped while a trigger
    // depends on it.
    executeResultsSql(GetParam(), db.target(),
                      sqlite ? "DROP TRIGGER refuse_" + p
                             : "DROP TRIGGER refuse_" + p + " ON dbo.W_Results; DROP FUNCTION dbo.refuse_" + p + "()");
    EXPECT_EQ(refused.code, 74) << refused.err;
    EXPECT_TRUE(contains(refused.err, "none of its reports is")) << refused.err;
    // The summary itself was not refused, so finding the old one shows that the case was undone as
    // a whole.
    EXPECT_EQ(db.rows("Y", project, 4), before) << "case 4 keeps the summary of the first run";

    // The counterpart of the check above: without the trigger the same command does change the
    // summary, so its staying the same was due to the refusal and not to equal numbers.
    ASSERT_EQ(quire("cases " + kPlant + " " + cheaper + publish).code, 0);
    EXPECT_NE(db.rows("Y", project, 4), before) << "at the other price the summary differs";
    setTestSetting("RESULTSLINK_PROJECT", nullptr);
}

// --publish-stats: the printed summary, row by row, in StudyStats; a later
// summary of the same project and case replaces it.
TEST_P(CasePublishing, StudySummariesArePublished) {
    ScopedResultsDb db(GetParam());
    if (!db.available()) GTEST_SKIP() << db.why();
    const int project = testProject();
    setTestSetting("RESULTSLINK_PROJECT", std::to_string(project).c_str());
    std::filesystem::create_directories(scratch("runs"));  // the folder of this test's scratch files
    Outcome mc = quire("montecarlo " + kPlant + " --input 'B223=uniform(1,1.2)' --out B14 --iterations 200"
                       " --below B14=0 --publish-stats");
    ASSERT_EQ(mc.code, 0) << mc.err;
    EXPECT_TRUE(contains(mc.err, "summary rows published")) << mc.err;
    const auto printed = tsv(mc.out);
    // The header and the one output; the columns read below are the mean (2), the 90th percentile
    // (7) and the share below the limit (12).
    ASSERT_EQ(printed.size(), 2u);
    // A summary belongs to no single case, and it is looked up under case 0.
    const auto rows = db.rows("StudyStats", project, 0);
    // Gives the value, the last of five fields, for an input and a statistic. An empty input name
    // means a figure of the output itself. The text "(none)" stands for a row that is not there,
    // so a missing row shows in the failure message.
    auto find = [&](const std::vector<ResultRow> &in, const std::string &input, const std::string &stat) {
        for (const ResultRow &r : in)
            if (r.size() == 5 && r[2] == input && r[3] == stat) return r[4];
        return std::string("(none)");
    };
    // Compared as text: the database has to hold the figure just as it was printed.
    EXPECT_EQ(find(rows, "", "mean"), printed[1][2]);
    EXPECT_EQ(find(rows, "", "p90"), printed[1][7]);
    EXPECT_EQ(find(rows, "", "p_below"), printed[1][12]);
    EXPECT_EQ(find(rows, "", "iterations"), "200");
    EXPECT_NE(find(rows, "B223", "rank_correlation"), "(none)");

    Outcome sens = quire("sensitivity " + kPlant + " --vary B47=8:12 --out B14 --publish-stats");
    ASSERT_EQ(sens.code, 0) << sens.err;
    // The same project and case as before, so the swings must have taken the place of the Monte
    // Carlo rows and not been added to them.
    const auto swings = db.rows("StudyStats", project, 0);
    EXPECT_EQ(find(swings, "B47", "swing"), tsv(sens.out)[1][7]);
    EXPECT_EQ(find(swings, "", "mean"), "(none)") << "the Monte Carlo summary was replaced";
    setTestSetting("RESULTSLINK_PROJECT", nullptr);
}

// Each test of the suite runs once per database, under a name that carries the database's printed
// name.
INSTANTIATE_TEST_SUITE_P(Databases, CasePublishing,
                         ::testing::Values(ResultsDbKind::SQLite, ResultsDbKind::PostgreSQL),
                         ::testing::PrintToStringParamName());

}  // namespace

#if !defined(_WIN32)
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace cli_test;

// Ctrl-C as a terminal sends it, to the whole process group: the cases
// done are printed and published whole, the others are not there. Forked
// workers and started ones alike.
void interruptCases(const std::string &workers) {
    // Adds the kind of worker to each failure message, since the same checks run for both kinds.
    SCOPED_TRACE(workers + " workers");
    ScopedResultsDb db(ResultsDbKind::SQLite);
    ASSERT_TRUE(db.available()) << db.why();
    setTestSetting("QUIRE_STUDY_WORKERS", workers.c_str());
    const int project = testProject();
    setTestSetting("RESULTSLINK_PROJECT", std::to_string(project).c_str());
    std::string csv = "case,B24\n";
    // Each case has its own B24, from 40001 to 43000. There are this many so that the run is still
    // going when the interrupt comes.
    for (int c = 1; c <= 3000; ++c) csv += std::to_string(c) + "," + std::to_string(40000 + c) + "\n";
    const std::string cases = writeTemp("many.csv", csv), out = scratch(workers + "-interrupted.tsv");
    const std::string plant = study_test::plantPath();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A process group of its own, which the workers join. Without it the signal could not
        // reach them together and spare the test program.
        setpgid(0, 0);
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        const int null = open("/dev/null", O_WRONLY);
        // Messages are thrown away; standard output goes to a file, because the table is read
        // after the program has ended.
        dup2(null, 2);
        execl(program().c_str(), "quire", "cases", plant.c_str(), cases.c_str(), "--out", "B14", "--jobs",
              "2", "--publish", "CASHFLOW.TXT", (char *)nullptr);
        // Reached only when the program could not be started. _exit leaves out the exit handlers
        // and buffered output that the child has from the test program, which would otherwise run
        // or appear twice.
        _exit(127);
    }
    // Parent and child both set the group, because either may run first. The group then exists
    // before the signal is sent; once the child has set it, this call changes nothing.
    setpgid(child, child);
    // Interrupt once the database is there and cases are being published
    // (it is not read while the workers write).
    for (int i = 0; i < 400 && !std::filesystem::exists(db.target()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The database file appears before the first cases are stored, so a little more time lets some
    // be finished. The wait before it ends after 400 * 25 ms, ten seconds, at the latest.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The minus sends the signal to the whole group, workers included.
    kill(-child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    setTestSetting("RESULTSLINK_PROJECT", nullptr);
    setTestSetting("QUIRE_STUDY_WORKERS", nullptr);
    // The program must end by itself after the interrupt and not be killed by it. The exit status
    // has a meaning only in that case; 130 is 128 plus 2, the number of SIGINT.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);

    std::set<int> printed;
    std::istringstream lines(slurp(out));
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) printed.insert(std::stoi(line));
    // With no case printed, or all of them, the loop below could not tell finished cases from
    // unfinished ones, so both ends are ruled out.
    ASSERT_FALSE(printed.empty());
    ASSERT_LT(printed.size(), 3000u) << "the run ended before the interrupt: nothing was tested";
    // Cases fill the same report, so the first printed one gives the number of rows that a whole
    // case has. It must not be zero, or unpublished cases would count as whole.
    const size_t whole = db.rows("W_Results", project, *printed.begin()).size();
    ASSERT_GT(whole, 0u);
    // Goes through the cases not printed as well: rows stored for a case that the table leaves out
    // are as wrong as a printed case with rows missing.
    for (int c = 1; c <= 3000; ++c) {
        const size_t rows = db.rows("W_Results", project, c).size();
        if (printed.count(c))
            EXPECT_EQ(rows, whole) << "case " << c << " is printed, so published whole";
        else
            EXPECT_EQ(rows, 0u) << "case " << c << " was not done";
    }
}

TEST(CaseInterrupt, StopsCleanlyWithWholeCases) {
    // The two runs use the same checks and differ in how the workers come about, which also
    // decides how the interrupt reaches them.
    interruptCases("fork");
    interruptCases("spawn");
}

}  // namespace
#endif
