// Cells of other worksheets through <<file>>address: from an engine that has
// the worksheet open, else from its saved file.
#include <cmath>
#include <string>
#include <vector>

#include "quire_test.h"
#include "wk1_file.h"

using namespace wk1_test;

namespace {

struct Answer {
    int returned;
    short type;
    double value;
    std::string text;
};

Answer ask(const std::string &reference) {
    std::vector<char> text(reference.begin(), reference.end());
    text.push_back('\0');
    Answer a{0, -1, -1, "untouched"};
    char *found = nullptr;
    a.returned = gAtAtForeignCell(text.data(), &a.type, &a.value, &found);
    if (a.returned && found) a.text = found;
    return a;
}

uint64_t bitsOf(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

class LinkedCellsTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        std::string formulaCode = Bytecode().integer(42).code();
        std::string textCode = Bytecode().string("xy").code();
        ASSERT_TRUE(writeNativeFile("costs.qsf", {
            {13, nativeCell(0, 0, std::string("\x05\x00", 2))},
            {14, nativeCell(1, 6, bytesOf(9.0))},
            {14, nativeCell(1, 6, bytesOf(2.5))},  // a later record of the cell wins
            {15, nativeCell(2, 0, std::string("'abc\0", 5))},
            {14, nativeCell(3, 0, bytesOfBits(kErrBits))},
            {16, nativeCell(4, 0, bytesOf(42) + formulaCode)},
            {16, nativeCell(5, 0, bytesOfBits(kTextBits) + textCode)},
            {51, nativeCell(5, 0, std::string("xy\0", 3))},
        }));
    }
    void TearDown() override {
        cleanup_file_list();
        ScratchDirTest::TearDown();
    }
};

TEST_F(LinkedCellsTest, SavedFileGivesTheValuesItWasSavedWith) {
    const std::string longName(130, 'x');
    struct Case {
        std::string reference;
        int returned;
        short type;
        double value;
        std::string text;
    };
    const Case cases[] = {
        {"B7", 0, -1, -1, "untouched"},
        {"<<costs.qsf>B7", 1, TYPE_ERR, 0, ""},
        {"<<costs.qsf>>B7", 1, TYPE_NUMBER, 2.5, ""},
        {"<<costs.qsf>>$b$7", 1, TYPE_NUMBER, 2.5, ""},
        {"<<costs.qsf>>B7..C9", 1, TYPE_NUMBER, 2.5, ""},
        {"<<costs.qsf>>A1", 1, TYPE_NUMBER, 5, ""},
        {"<<costs.qsf>>C1", 1, TYPE_TEXT, 0, "'abc"},
        {"<<costs.qsf>>E1", 1, TYPE_NUMBER, 42, ""},
        {"<<costs.qsf>>F1", 1, TYPE_TEXT, 0, "xy"},
        {"<<costs.qsf>>Z99", 1, TYPE_TEXT, 0, ""},
        {"<<costs.qsf>>TOTAL", 1, TYPE_ERR, 0, ""},
        {"<<costs.qsf>>", 1, TYPE_ERR, 0, ""},
        {"<<costs.qsf>>IW1", 1, TYPE_ERR, 0, ""},
        {"<<missing.qsf>>A1", 1, TYPE_ERR, 0, ""},
        {"<<" + longName + ">>A1", 1, TYPE_ERR, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reference);
        const Answer a = ask(c.reference);
        EXPECT_EQ(a.returned, c.returned);
        EXPECT_EQ(a.type, c.type);
        if (c.type == TYPE_NUMBER) EXPECT_EQ(a.value, c.value);
        if (c.type == TYPE_TEXT || !c.returned) EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(Open_for_atat, 0);
    }
}

// ERR in a saved number cell comes back as the number that carries it.
TEST_F(LinkedCellsTest, SavedErrPatternIsANumber) {
    const Answer a = ask("<<costs.qsf>>D1");
    EXPECT_EQ(a.type, TYPE_NUMBER);
    EXPECT_EQ(bitsOf(a.value), kErrBits);
}

TEST_F(LinkedCellsTest, FormulasReadLinkedCellsThroughAtAt) {
    CQuire q;
    ASSERT_NE(q.sslib_new(), nullptr);
    std::string number = "@@(\"<<costs.qsf>>B7\")*2";
    std::string text = "@@(\"<<costs.qsf>>F1\")";
    std::string broken = "@@(\"<<costs.qsf>B7\")";
    ASSERT_EQ(q.ssStrToFormula(0, 0, number.data()), 1);
    ASSERT_EQ(q.ssStrToFormula(0, 1, text.data()), 1);
    ASSERT_EQ(q.ssStrToFormula(0, 2, broken.data()), 1);
    q.sslib_recalc(1);
    EXPECT_EQ(q.ssGetValue(0, 0), 5.0);
    double value;
    char *found = nullptr;
    EXPECT_EQ(q.ssGetCellValue(0, 1, &value, &found), TYPE_TEXT);
    EXPECT_STREQ(found, "xy");
    EXPECT_EQ(q.ssGetCellValue(0, 2, &value, &found), TYPE_ERR);
    q.sslib_close();
}

// What is kept of a file between reads never outlives a change of the file.
TEST_F(LinkedCellsTest, KeptFileGivesWayToANewerOne) {
    ASSERT_TRUE(writeNativeFile("other.qsf", {{14, nativeCell(0, 0, bytesOf(8.5))}}));
    const std::string otherBytes = readFile("other.qsf");
    EXPECT_EQ(ask("<<costs.qsf>>A1").value, 5);
    // Rewritten through the library, same size, within the same clock tick.
    ASSERT_TRUE(writeNativeFile("costs.qsf", {{13, nativeCell(0, 0, std::string("\x07\x00", 2))}}));
    EXPECT_EQ(ask("<<costs.qsf>>A1").value, 7);
    // Rewritten by another program.
    writeFile("costs.qsf", otherBytes);
    EXPECT_EQ(ask("<<costs.qsf>>A1").value, 8.5);
    std::filesystem::remove("costs.qsf");
    EXPECT_EQ(ask("<<costs.qsf>>A1").type, TYPE_ERR);
}

}  // namespace
