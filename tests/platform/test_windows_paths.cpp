// Windows as a host sees it: file names with drive letters, backslashes and
// letter case that does not matter, in files and in references to other
// worksheets, and text reports with CR LF line ends. These cases need
// Windows (or Wine) underneath.
#include <gtest/gtest.h>

#if defined(_WIN32)

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "CQuire.h"
#include "quire_test.h"
#include "scratch_dir.h"

namespace {

// The full Windows name of a file in the scratch folder: drive letter,
// backslashes only.
std::string windowsName(const ScratchDir &dir, const std::string &name) {
    char full[_MAX_PATH];
    if (!_fullpath(full, dir.path(name).c_str(), sizeof full)) return "";
    std::string s = full;
    for (char &c : s)
        if (c == '/') c = '\\';
    return s;
}

std::string withCase(std::string s, int (*change)(int)) {
    for (char &c : s) c = char(change(static_cast<unsigned char>(c)));
    return s;
}

class WindowsPaths : public ::testing::Test {
protected:
    void SetUp() override {
        name = windowsName(dir, "Costs.QSF");
        ASSERT_GE(name.size(), 3u);
        ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
                    name[2] == '\\')
            << name;
        CQuire writer;
        ASSERT_NE(writer.sslib_new(), nullptr);
        writer.ssPutValue(1, 6, 7.5);  // B7
        writer.ssPutCellFormulaStr(1, 7, 255, "+B7*2");
        std::string copy = name;
        ASSERT_EQ(writer.sslib_write_to_wks_file(&copy[0]), 0) << name;
        writer.sslib_close();
    }
    ScratchDir dir;
    std::string name;
};

}  // namespace

TEST_F(WindowsPaths, AFileSavedUnderOneSpellingOpensUnderAnother) {
    for (int (*change)(int) : {::toupper, ::tolower}) {
        std::string other = withCase(name, change);
        SCOPED_TRACE(other);
        CQuire reader;
        ASSERT_NE(reader.sslib_open(&other[0], nullptr), nullptr);
        double v = 0;
        EXPECT_EQ(reader.ssGetCellDbl(1, 7, &v), 1);
        EXPECT_EQ(v, 15.0);
        reader.sslib_close();
    }
}

TEST_F(WindowsPaths, AnOpenWorksheetIsFoundByAnySpellingOfItsName) {
    CQuire holder;
    ASSERT_NE(holder.sslib_open(&name[0], nullptr), nullptr);
    EXPECT_EQ(gGetOpenedCQuire(withCase(name, ::toupper).c_str()), &holder);
    EXPECT_EQ(gGetOpenedCQuire(withCase(name, ::tolower).c_str()), &holder);
    holder.sslib_close();
    EXPECT_EQ(gGetOpenedCQuire(name.c_str()), nullptr);
}

TEST_F(WindowsPaths, AReferenceToAnotherWorksheetTakesItsFullWindowsName) {
    CQuire reader;
    ASSERT_NE(reader.sslib_new(), nullptr);
    const std::string formula = "@@(\"<<" + withCase(name, ::tolower) + ">>b8\")+1";
    ASSERT_LT(name.size(), 128u) << "longer than a linked file name may be";
    ASSERT_EQ(reader.ssPutCellFormulaStr(0, 0, 255, formula.c_str()), 1) << formula;
    double v = 0;
    EXPECT_EQ(reader.ssGetCellDbl(0, 0, &v), 1);
    EXPECT_EQ(v, 16.0) << "read from the saved file";

    // Open under another spelling, the worksheet answers with its live values.
    std::string upper = withCase(name, ::toupper);
    CQuire holder;
    ASSERT_NE(holder.sslib_open(&upper[0], nullptr), nullptr);
    holder.ssPutValue(1, 6, 50.0);
    holder.sslib_recalc(1);
    reader.sslib_recalc(1);
    EXPECT_EQ(reader.ssGetCellDbl(0, 0, &v), 1);
    EXPECT_EQ(v, 101.0) << "read from the open worksheet";
    holder.sslib_close();
    reader.sslib_close();
}

// Reports are text files: on Windows each row ends with CR LF.
TEST(WindowsReports, RowsEndWithCarriageReturnAndLineFeed) {
    ScratchDir dir;
    const std::string file = windowsName(dir, "rows.txt");
    CQuire q;
    ASSERT_NE(q.sslib_new(), nullptr);
    q.ssPutValue(0, 0, 1.0);
    q.ssPutValue(0, 1, 2.0);
    ASSERT_EQ(q.sslib_write_ascii(file.c_str(), ","), 0);
    q.sslib_close();
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "1,\r\n2,\r\n");
}

#endif
