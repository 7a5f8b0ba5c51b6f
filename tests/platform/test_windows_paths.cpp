// File names as Windows writes them: drive letters, backslashes, and letter
// case that does not matter. These cases need Windows (or Wine) underneath.
#include <gtest/gtest.h>

#if defined(_WIN32)

#include <cctype>
#include <cstdlib>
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

#endif
