// quire convert's WK1 options: the code page of the file's texts, and
// references written absolute.
#include <filesystem>

#include "cli_run.h"

namespace {

using namespace cli_test;

// Saves one small sheet as .qsf, converts it to .wk1 under different options, and reads the result
// back as a formulas list to see what survived. The texts hold letters whose bytes depend on the
// code page and a euro sign that CP850 lacks; the formulas mix relative and absolute references.
const char kSheet[] =
    "A1\t'Øre, Straße\n"
    "A2\t'5 €\n"
    "B1\t10\n"
    "B2\t+B1*2\n"
    "B3\t+B2+$B$1\n";

class CliWk1Options : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        dir = scratch("wk1");
        std::filesystem::create_directories(dir);
        qsf = dir + "/book.qsf";
        Outcome made = quire("sheet --save " + qsf + " -", kSheet);
        ASSERT_EQ(made.code, 0) << made.err;
    }
    // Expects rather than asserts success, since a gtest ASSERT cannot be used in a function that
    // returns a value.
    std::string show(const std::string &file, const std::string &options = "") {
        Outcome shown = quire("show --formulas " + file + " " + options);
        EXPECT_EQ(shown.code, 0) << shown.err;
        return shown.out;
    }
    std::string dir, qsf;
};

TEST_F(CliWk1Options, CodePageChosenForWritingAndReading) {
    const std::string wk1 = dir + "/book.wk1";
    Outcome out = quire("convert " + qsf + " " + wk1 + " --codepage CP850");
    ASSERT_EQ(out.code, 0) << out.err;
    // The euro sign is not in CP850: said once, with the cell.
    EXPECT_TRUE(contains(out.err, "code page CP850 lacks characters of cell A2")) << out.err;
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // of Straße would be read as part of \xE1.
    EXPECT_TRUE(contains(slurp(wk1), "\x9Dre, Stra\xE1" "e")) << "the label in CP850";

    const std::string back = dir + "/back.qsf";
    out = quire("convert " + wk1 + " " + back + " --codepage CP850");
    ASSERT_EQ(out.code, 0) << out.err;
    EXPECT_TRUE(contains(show(back), "A1\t'Øre, Straße\nB1\t10\n")) << show(back);
    EXPECT_TRUE(contains(show(back), "A2\t'5 ?\n")) << show(back);
    // Read as CP437, the same bytes are other letters.
    out = quire("convert " + wk1 + " " + back);
    ASSERT_EQ(out.code, 0) << out.err;
    EXPECT_TRUE(contains(show(back), "A1\t'¥re, Straße\n")) << show(back);

    out = quire("convert " + qsf + " " + wk1 + " --codepage NO-SUCH-PAGE");
    EXPECT_EQ(out.code, 64);
    EXPECT_TRUE(contains(out.err, "'NO-SUCH-PAGE' is not a code page")) << out.err;
}

TEST_F(CliWk1Options, AbsoluteReferencesNameTheSameCells) {
    const std::string relative = dir + "/relative.wk1", absolute = dir + "/absolute.wk1";
    ASSERT_EQ(quire("convert " + qsf + " " + relative).code, 0);
    // Only the relative references should differ between the two files: +B1*2 becomes +$B$1*2,
    // while $B$1 in B3 is already absolute.
    ASSERT_EQ(quire("convert " + qsf + " " + absolute + " --absolute-references").code, 0);
    EXPECT_TRUE(contains(show(relative), "B2\t+B1*2\nB3\t+B2+$B$1\n")) << show(relative);
    EXPECT_TRUE(contains(show(absolute), "B2\t+$B$1*2\nB3\t+$B$2+$B$1\n")) << show(absolute);
}

}  // namespace
