// The commands that read and write worksheet files: show, recalc, convert,
// export, import and names. Each is run on a good file, with a bad
// argument, a missing input and a damaged input.
#include <algorithm>
#include <filesystem>

#include "cli_run.h"
#include "results_rows.h"
#include "sheetfile.h"

namespace {

using namespace cli_test;

// The expected values in the tests below come from these cells: B3 is 120 * 2.5 = 300 and B4 is
// 120 + 300 = 420. The leading quote mark in B1 is a label prefix that sets the text to the right;
// it is not part of the text. Changing a cell here means changing those expectations too.
const char kSheet[] =
    "A1\tItem\n"
    "B1\t\"Cost\n"
    "A2\tPump\n"
    "B2\t120\n"
    "A3\tTank\n"
    "B3\t+B2*2.5\n"
    "A4\tTotal\n"
    "B4\t@SUM(B2..B3)\n";

// Gives each test its own folder with a good worksheet and a broken copy of it. Tests may
// overwrite or change the good file, since SetUp saves it anew before each one.
class CliFiles : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        dir = scratch("dir");
        std::filesystem::create_directories(dir);
        qsf = dir + "/small.qsf";
        // The program itself makes the worksheet from standard input, so a fault in sheet --save
        // fails every test of this fixture here, before its own checks start.
        Outcome made = quire("sheet --save " + qsf + " -", kSheet);
        ASSERT_EQ(made.code, 0) << made.err;
        damaged = dir + "/damaged.qsf";
        std::string bytes = slurp(qsf);
        // Keeping only the first half of the bytes leaves a file that starts like a real worksheet
        // and then stops, so it can be opened but not read to its end.
        std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    std::string dir, qsf, damaged;
};

TEST_F(CliFiles, ShowPrintsWhatTheFileHolds) {
    Outcome list = quire("show " + qsf);
    EXPECT_EQ(list.code, 0) << list.err;
    // Without --format, show prints one cell to a line, going along each row before the next, and
    // numbers appear in their display form: 120.00, not 120.
    EXPECT_EQ(list.out, "A1\tItem\nB1\tCost\nA2\tPump\nB2\t120.00\nA3\tTank\nB3\t300.00\n"
                        "A4\tTotal\nB4\t420.00\n");
    // The formulas list reads back through quire sheet.
    Outcome typed = quire("show --formulas " + qsf + " B1..B4");
    // With --formulas a cell appears as it would be typed: B1 keeps its label prefix and B2 is the
    // bare 120. That is what lets the next step feed this output to quire sheet.
    EXPECT_EQ(typed.out, "B1\t\"Cost\nB2\t120\nB3\t+B2*2.5\nB4\t@SUM(B2..B3)\n");
    // Only B1 to B4 are passed on, which is enough: B4 depends on B2 and B3 alone, so it comes to
    // 420 again without column A.
    Outcome again = quire("sheet --cell B4 -", typed.out);
    EXPECT_EQ(again.out, "420.00\n");
    EXPECT_EQ(quire("show --cell B3 --formulas " + qsf).out, "+B2*2.5\n");
    // One cell is quoted as the format asks.
    EXPECT_EQ(quire("show --cell B4 --format json " + qsf).out,
              "{\"cell\": \"B4\", \"kind\": \"formula\", \"text\": \"420.00\", \"value\": 420, "
              "\"formula\": \"@SUM(B2..B3)\"}\n");
    // The apostrophe marks a label and is dropped. The remaining x,"y" holds both a comma and
    // quotes, so CSV wraps it in quotes and doubles the inner ones.
    EXPECT_EQ(quire("sheet --cell A1 --format csv -", "A1\t'x,\"y\"\n").out, "\"x,\"\"y\"\"\"\n");
    Outcome grid = quire("show --format grid " + qsf);
    // Column B is as wide as 120.00, six characters, and Cost stands at its right edge because of
    // its prefix, while the labels of column A stand at the left.
    EXPECT_EQ(grid.out, "     A      B\n1  Item     Cost\n2  Pump   120.00\n3  Tank   300.00\n"
                        "4  Total  420.00\n");
}

// What each command does with a bad argument, a missing input and a
// damaged input.
TEST_F(CliFiles, RefusalsAndTheirExitCodes) {
    const std::string missing = dir + "/missing.qsf";
    const std::string out = dir + "/out.qsf";
    const std::string binary = dir + "/binary.csv";
    const std::string folder = dir + "/folder.qsf";
    std::filesystem::create_directories(folder);
    // Delimited text the import cannot take whole: it keeps the lines
    // before the trouble, which is not the file.
    const std::string longLine = dir + "/long.txt", wide = dir + "/wide.csv";
    std::ofstream(longLine, std::ios::binary) << "a\tb\n" << std::string(3000, 'x') << "\nc\td\n";
    std::string fields = "1";
    for (int i = 0; i < 300; ++i) fields += ",1";
    std::ofstream(wide, std::ios::binary) << fields << "\n";
    std::ofstream(binary, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    struct {
        std::string args;
        int code;
        const char *message;
    } cases[] = {
        {"show " + qsf + " --format xml", 64, "--format"},
        {"show " + qsf + " NOT..A_RANGE", 64, "is not a range"},
        {"show " + missing, 66, "missing.qsf: cannot open"},
        {"show " + damaged, 65, "damaged.qsf"},
        {"show " + folder, 66, "folder.qsf: cannot open: it is a folder"},
        {"show " + dir, 66, "cannot open: it is a folder"},
        {"recalc", 64, "FILE is required"},
        {"recalc " + missing, 66, "cannot open"},
        {"recalc " + damaged + " -o " + out, 65, "damaged.qsf"},
        {"recalc " + folder, 66, "it is a folder"},
        {"convert " + qsf + " " + dir + "/x.doc", 64, "unknown kind of file"},
        {"convert " + missing + " " + dir + "/x.wk1", 66, "cannot open"},
        {"convert " + damaged + " " + dir + "/x.wk1", 65, "damaged.qsf"},
        {"convert " + binary + " " + dir + "/x.wk1", 65, "binary.csv: not a text file"},
        {"convert " + folder + " " + out, 66, "it is a folder"},
        {"export " + qsf + " " + dir + "/r.txt --rows 5", 64, "--rows takes FIRST:LAST"},
        {"export " + qsf + " " + dir + "/r.txt --rows 4294967297:4294967300", 64, "--rows takes"},
        {"export " + qsf + " " + dir + "/r.txt --rows 3:2", 64, "--rows takes"},
        {"export " + qsf + " " + dir + "/r.txt --rows 1:8193", 64, "--rows takes"},
        {"export " + qsf + " " + dir + "/r.txt --append", 64, "give --rows too"},
        {"export " + missing + " " + dir + "/r.txt", 66, "cannot open"},
        {"export " + damaged + " " + dir + "/r.txt", 65, "damaged.qsf"},
        {"import " + dir + "/t.txt " + dir + "/x.txt", 64, "must be a .qsf or .wk1"},
        {"import " + dir + "/none.txt " + out, 66, "cannot open"},
        {"import " + qsf + " " + out, 65, "not a text file"},
        {"import " + dir + " " + out, 66, "it is a folder"},
        {"import " + longLine + " " + out, 65, "long.txt: the file was not read whole"},
        {"import " + wide + " " + out, 65, "wide.csv: not read: row 1 has more than 256 fields"},
        {"convert " + longLine + " " + out, 65, "line 2 is longer than 2047 characters"},
        {"show " + wide, 65, "row 1 has more than 256 fields"},
        {"names " + qsf + " --define 1BAD B2..B3", 64, "not a usable name"},
        {"names " + qsf + " --define COSTS NOWHERE", 64, "is not a range"},
        {"names " + missing, 66, "cannot open"},
        {"names " + damaged, 65, "damaged.qsf"},
        {"names " + qsf + " --delete NOSUCH", 65, "has no range named 'NOSUCH'"},
    };
    for (const auto &c : cases) {
        Outcome r = quire(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        EXPECT_TRUE(contains(r.err, c.message)) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_FALSE(std::filesystem::exists(out)) << "no output is left behind by a failed command";
    // The engine's own message says where the file breaks.
    Outcome where = quire("show " + damaged);
    EXPECT_TRUE(contains(where.err, "quire show: File '" + damaged + "' is damaged at byte")) << where.err;
}

TEST_F(CliFiles, RecalcSavesInPlaceOrElsewhereAndWarnsOfLoops) {
    const std::string loop = dir + "/loop.qsf";
    // A1 and A2 read each other, yet saving gives code 0: a loop earns a warning, not a failure.
    ASSERT_EQ(quire("sheet --save " + loop + " -", "A1\t+A2\nA2\t+A1+1\nB1\t5\n").code, 0);
    Outcome r = quire("recalc " + loop + " -o " + dir + "/again.qsf");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "circular reference: the loop runs through A")) << r.err;
    EXPECT_TRUE(contains(quire("show " + loop).err, "circular reference")) << "show warns too";

    // Without -o the result replaces the input file, so reading B4 afterwards shows that the file
    // is still whole.
    Outcome inPlace = quire("recalc " + qsf);
    EXPECT_EQ(inPlace.code, 0) << inPlace.err;
    EXPECT_EQ(inPlace.out, "");
    EXPECT_EQ(quire("show --cell B4 " + qsf).out, "420.00\n");

    // The input is good and only the output cannot be created, hence 73 and not the 66 of a
    // missing input.
    Outcome unwritable = quire("recalc " + qsf + " -o /nonexistent/dir/out.qsf");
    EXPECT_EQ(unwritable.code, 73);
    EXPECT_TRUE(contains(unwritable.err, "/nonexistent/dir/out.qsf: cannot create")) << unwritable.err;
}

TEST_F(CliFiles, ConvertBetweenKinds) {
    const std::string wk1 = dir + "/small.wk1", back = dir + "/back.qsf", csv = dir + "/small.csv";
    ASSERT_EQ(quire("convert " + qsf + " " + wk1).code, 0);
    ASSERT_EQ(quire("convert --recalc " + wk1 + " " + back).code, 0);
    EXPECT_EQ(quire("show --formulas " + back).out, quire("show --formulas " + qsf).out);
    Outcome text = quire("convert " + qsf + " " + csv);
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(slurp(csv).substr(0, 11), "Item,Cost\r\n");
    // Delimited text read with CR line ends keeps the CR inside its fields;
    // printed as tab-separated rows, it ends no row.
    const std::string cr = dir + "/cr.txt";
    std::ofstream(cr, std::ios::binary) << "a\tb\rc\n";
    EXPECT_EQ(quire("show --format tsv " + cr).out.substr(0, 6), "a\tb c\n");

    // Plain delimited text has no quoting: a text holding the separator
    // would come back as two cells, so the sheet is refused and nothing is
    // written. CSV quotes the field, and it comes back whole.
    const std::string commas = dir + "/commas.qsf", split = dir + "/split.txt";
    ASSERT_EQ(quire("sheet --save " + commas + " -", "A1\t'Pump, spare\nB1\t+A1\nA2\t7\n").code, 0);
    Outcome refused = quire("convert --sep , " + commas + " " + split);
    EXPECT_EQ(refused.code, 65);
    EXPECT_TRUE(contains(refused.err, "split.txt: A1 holds the separator ','")) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(split));
    for (const char *sep : {",", ";"}) {
        const std::string quoted = dir + "/quoted.csv", again = dir + "/again.qsf";
        ASSERT_EQ(quire(std::string("convert --sep '") + sep + "' " + commas + " " + quoted).code, 0);
        const std::string field = *sep == ',' ? "\"Pump, spare\"" : "Pump, spare";
        EXPECT_EQ(slurp(quoted), field + sep + field + "\r\n7" + sep + "\r\n") << sep;
        ASSERT_EQ(quire(std::string("convert --sep '") + sep + "' " + quoted + " " + again).code, 0);
        // The last corner of the used range is listed even when empty, so
        // that the list reads back as wide a sheet.
        EXPECT_EQ(quire("show " + again).out, "A1\tPump, spare\nB1\tPump, spare\nA2\t7.00\nB2\n") << sep;
    }
}

TEST_F(CliFiles, ExportPublishesReportsAndImportReadsText) {
    Outcome plain = quire("export " + qsf + " costs.txt --sep ';'", "", dir);
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_TRUE(contains(plain.err, "costs.txt: nothing published")) << plain.err;
    EXPECT_EQ(slurp(dir + "/costs.txt").substr(0, 10), "Item;Cost;");

    Outcome report = quire("export " + qsf + " EQUIP.TXT --rows 1:4", "", dir);
    EXPECT_EQ(report.code, 0) << report.err;
    EXPECT_TRUE(contains(report.err, "EQUIP.TXT: 0 rows published to results.db")) << report.err;
    Outcome band = quire("export " + qsf + " EQUIP.TXT --rows 2:3 --append", "", dir);
    EXPECT_EQ(band.code, 0) << band.err;
    const std::string equip = slurp(dir + "/EQUIP.TXT");
    EXPECT_EQ(std::count(equip.begin(), equip.end(), '\n'), 6);  // rows 1-4, then 2-3

    // A database that cannot be opened: the report is written, the failure
    // to publish is not passed over.
    setTestSetting("RESULTSLINK_DB", "/nonexistent/dir/results.db");
    Outcome lost = quire("export " + qsf + " EQUIP.TXT --rows 1:4", "", dir);
    setTestSetting("RESULTSLINK_DB", nullptr);
    EXPECT_EQ(lost.code, 74);
    EXPECT_TRUE(contains(lost.err, "EQUIP.TXT: the rows were not published")) << lost.err;

}

// A range record claiming rows to 32,767 made the delimited writer loop for
// ever, and one claiming a huge area wrote millions of empty fields: the
// text holds the file's cells only, however far its range record reaches.
TEST_F(CliFiles, ARangeRecordBeyondTheCellsWritesOnlyTheCells) {
    const size_t rangeData = 12 + QSF_HEADER_SIZE + 5 + 5 + 4;  // the third record's data
    const std::string bytes = slurp(qsf);
    ASSERT_GT(bytes.size(), rangeData + 8);
    struct {
        int col2, row2;
    } claims[] = {{1, 32767}, {3000, 3000}, {32767, 32767}};
    for (const auto &claim : claims) {
        std::string wide = bytes;
        wide[rangeData + 4] = char(claim.col2 & 0xFF);
        wide[rangeData + 5] = char(claim.col2 >> 8);
        wide[rangeData + 6] = char(claim.row2 & 0xFF);
        wide[rangeData + 7] = char(claim.row2 >> 8);
        const std::string in = dir + "/wide.qsf", out = dir + "/wide.csv";
        std::ofstream(in, std::ios::binary) << wide;
        for (const std::string &command :
             {"convert " + in + " " + out, "recalc " + in + " -o " + out}) {
            SCOPED_TRACE(command + " claiming " + std::to_string(claim.col2) + "," +
                         std::to_string(claim.row2));
            std::filesystem::remove(out);
            Outcome r = quire(command);
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(slurp(out), "Item,Cost\r\nPump,120\r\nTank,300\r\nTotal,420\r\n");
        }
    }
}

TEST_F(CliFiles, ImportReadsDelimitedText) {
    const std::string text = writeTemp("prices.csv", "Bolt,2.5\nNut,0.5\n");
    Outcome imported = quire("import " + text + " " + dir + "/prices.qsf");
    EXPECT_EQ(imported.code, 0) << imported.err;
    // No --sep is given: the comma is the separator for this .csv file, and 2.5 arrives as a
    // number, shown as 2.50.
    EXPECT_EQ(quire("show " + dir + "/prices.qsf A1..B2").out, "A1\tBolt\nB1\t2.50\nA2\tNut\nB2\t0.50\n");
}

// Each step is a separate run of the program, so a name seen by the next step must have been saved
// in the file. A defined name also serves as a range for show, and --delete finds COSTS when given
// in small letters.
TEST_F(CliFiles, NamesAreListedDefinedAndDeleted) {
    EXPECT_EQ(quire("names " + qsf).out, "");
    Outcome define = quire("names " + qsf + " --define COSTS B2..B3");
    EXPECT_EQ(define.code, 0) << define.err;
    EXPECT_EQ(quire("names " + qsf).out, "COSTS\tB2..B3\n");
    EXPECT_EQ(quire("show " + qsf + " COSTS").out, "B2\t120.00\nB3\t300.00\n");
    EXPECT_EQ(quire("names " + qsf + " --delete costs").code, 0);
    EXPECT_EQ(quire("names " + qsf).out, "");
}

}  // namespace
