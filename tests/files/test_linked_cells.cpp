// Cells of other worksheets through <<file>>address: from an engine that has
// the worksheet open, else from its saved file.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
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
        {"<<costs.qsf>>b7.c9", 1, TYPE_NUMBER, 2.5, ""},
        // Read as any address is read: a qualifier goes, what follows a
        // lone cell is not looked at, a second corner must be whole.
        {"<<costs.qsf>>S1:B7", 1, TYPE_NUMBER, 2.5, ""},
        {"<<costs.qsf>>S1:B7..S1:C9", 1, TYPE_NUMBER, 2.5, ""},
        {"<<costs.qsf>>B7 ", 1, TYPE_NUMBER, 2.5, ""},
        {"<<costs.qsf>>B7X", 1, TYPE_NUMBER, 2.5, ""},
        {"<<costs.qsf>>B7..X", 1, TYPE_ERR, 0, ""},
        {"<<costs.qsf>>B7.", 1, TYPE_ERR, 0, ""},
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
        if (c.type == TYPE_NUMBER) {
            EXPECT_EQ(a.value, c.value);
        }
        if (c.type == TYPE_TEXT || !c.returned) {
            EXPECT_EQ(a.text, c.text);
        }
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

// A file replaced by one of the same size that is given the old modification
// time (a coarse clock, a copy keeping its time) is read again, also when
// formula entry, outside any recalculation, kept the first copy.
TEST_F(LinkedCellsTest, AReplacementWithTheSameSizeAndTimeIsReadAgain) {
    auto numberFile = [](const char *name, char value) {
        return writeNativeFile(name, {{13, nativeCell(0, 0, std::string{value, '\0'})}});
    };
    ASSERT_TRUE(numberFile("five.qsf", 5));
    ASSERT_TRUE(numberFile("seven.qsf", 7));
    const std::string five = readFile("five.qsf"), seven = readFile("seven.qsf");
    ASSERT_EQ(five.size(), seven.size());
    auto replace = [&](bool byRename) {
        const auto time = std::filesystem::last_write_time("costs.qsf");
        // Long enough for any clock the change time is taken from to move on.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (byRename) {
            writeFile("new.qsf", seven);
            std::filesystem::last_write_time("new.qsf", time);
            std::filesystem::rename("new.qsf", "costs.qsf");
        } else {
            writeFile("costs.qsf", seven);
            std::filesystem::last_write_time("costs.qsf", time);
        }
    };
    for (bool byRename : {true, false}) {
        SCOPED_TRACE(byRename ? "replaced by a rename" : "rewritten in place");
#if !defined(_WIN32)
        // Between two reads of one recalculation: the kept copy's stamp tells.
        // (Windows gives no identity and no change time to tell it by.)
        writeFile("costs.qsf", five);
        EXPECT_EQ(ask("<<costs.qsf>>A1").value, 5);
        replace(byRename);
        EXPECT_EQ(ask("<<costs.qsf>>A1").value, 7);
        cleanup_file_list();
#endif
        // Kept by formula entry, outside a recalculation: the next one reads afresh.
        writeFile("costs.qsf", five);
        CQuire q;
        ASSERT_NE(q.sslib_new(), nullptr);
        std::string formula = "@@(\"<<costs.qsf>>A1\")";
        ASSERT_EQ(q.ssStrToFormula(0, 0, formula.data()), 1);
        ASSERT_EQ(q.ssGetValue(0, 0), 5.0);
        replace(byRename);
        q.sslib_recalc(1);
        EXPECT_EQ(q.ssGetValue(0, 0), 7.0);
        q.sslib_close();
    }
}

// An engine holding the worksheet answers with its current cells and its
// own range names; once it lets go, the saved file answers.
TEST_F(LinkedCellsTest, OpenWorksheetAnswersBeforeItsFile) {
    CQuire other;
    ASSERT_NE(other.sslib_new(), nullptr);
    other.ssPutValue(1, 6, 3.5);
    other.ssPutLabel(2, 0, "'abc");
    ASSERT_EQ(wkslr_define(other.fileContext, "RATE", 1, 6, 1, 6), 0);
    ASSERT_EQ(wkslr_define_stored(other.fileContext, "TOTAL COST", 2, 0, 2, 0), 0);
    other.sslib_save(const_cast<char *>("Rates.QSF"));
    other.ssPutValue(1, 6, 4.5);  // not saved

    struct Case {
        const char *reference;
        short type;
        double value;
        const char *text;
    };
    const Case open[] = {
        {"<<rates.qsf>>b7", TYPE_NUMBER, 4.5, ""},
        {"<<RATES.QSF>>rate", TYPE_NUMBER, 4.5, ""},
        {"<<Rates.qsf>>total cost", TYPE_TEXT, 0, "abc"},
        {"<<rates.qsf>>C1", TYPE_TEXT, 0, "abc"},
        {"<<rates.qsf>>Z99", TYPE_BLANK, 0, ""},
        {"<<rates.qsf>>no such name", TYPE_ERR, 0, ""},
    };
    for (const Case &c : open) {
        SCOPED_TRACE(c.reference);
        const Answer a = ask(c.reference);
        EXPECT_EQ(a.type, c.type);
        if (c.type == TYPE_NUMBER) {
            EXPECT_EQ(a.value, c.value);
        }
        if (c.type == TYPE_TEXT) {
            EXPECT_EQ(a.text, c.text);
        }
    }
    other.sslib_close();  // the file's own spelling, for case-sensitive file systems
    EXPECT_EQ(ask("<<Rates.QSF>>B7").value, 3.5);
    EXPECT_EQ(ask("<<Rates.QSF>>C1").text, "'abc");
    EXPECT_EQ(ask("<<Rates.QSF>>RATE").type, TYPE_ERR);
}

// A linked read is no main load: the library's current header stays the
// one it had, whether the read succeeds or fails, and main loads go on
// taking theirs.
TEST_F(LinkedCellsTest, LinkedReadsLeaveTheCurrentHeaderAlone) {
    CQuire q;
    ASSERT_NE(q.sslib_new(), nullptr);
    q.ssPutValue(0, 0, 1);
    q.sslib_set_version("7.0");
    q.sslib_save(const_cast<char *>("seven.qsf"));
    q.sslib_close();
    q.sslib_set_version("5.0");
    char out[64];
    q.sslib_get_global_QSF_version(out);
    ASSERT_STREQ(out, "5.0");
    writeFile("notes.txt", "no header");
    for (const char *reference : {"<<seven.qsf>>A1", "<<missing.qsf>>A1", "<<notes.txt>>A1"}) {
        SCOPED_TRACE(reference);
        ask(reference);
        q.sslib_get_global_QSF_version(out);
        EXPECT_STREQ(out, "5.0");
    }
    ASSERT_NE(q.sslib_open(const_cast<char *>("seven.qsf"), nullptr), nullptr);
    q.sslib_get_global_QSF_version(out);
    EXPECT_STREQ(out, "7.0");
    q.sslib_close();
    char zeros[QSF_HEADER_SIZE] = {};
    SetQsfHeader(zeros);
}

// A file without a worksheet's header cannot be read as one: its cells are
// ERR, as those of a missing file, not absent cells.
TEST_F(LinkedCellsTest, AFileThatIsNoWorksheetGivesErr) {
    writeFile("notes.txt", "A1 is not here\n");
    writeFile("empty.qsf", "");
    writeFile("sheet.wk1", Wk1File().bof().number(0, 0, 1).eof().bytes);
    for (const char *reference : {"<<notes.txt>>A1", "<<empty.qsf>>A1", "<<sheet.wk1>>A1"}) {
        SCOPED_TRACE(reference);
        EXPECT_EQ(ask(reference).type, TYPE_ERR);
    }
    double value = 0;
    char text[512];
    EXPECT_EQ(gReadForeignFileCell("notes.txt", 0, 0, &value, text), TYPE_ERR);
}

// A file damaged part way gives what a read up to the damage finds.
TEST_F(LinkedCellsTest, DamagedFileGivesWhatPrecedesTheDamage) {
    ASSERT_TRUE(writeNativeFile("cut.qsf", {{14, nativeCell(0, 0, bytesOf(1.5))},
                                            {14, nativeCell(1, 0, bytesOf(2.5))}}));
    std::string bytes = readFile("cut.qsf");
    writeFile("cut.qsf", bytes.substr(0, bytes.size() - 4 - 10));  // into B1's record
    // Read afresh (as a direct call does) and through the kept copy and its index.
    double value = 0;
    char text[512];
    EXPECT_EQ(gReadForeignFileCell("cut.qsf", 0, 0, &value, text), TYPE_NUMBER);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(gReadForeignFileCell("cut.qsf", 1, 0, &value, text), TYPE_TEXT);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(ask("<<cut.qsf>>A1").value, 1.5);
    const Answer b1 = ask("<<cut.qsf>>B1");
    EXPECT_EQ(b1.type, TYPE_TEXT);
    EXPECT_EQ(b1.text, "");
}

}  // namespace
