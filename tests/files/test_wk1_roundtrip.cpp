// WK1 files written by other programs come in with the values their writers
// computed, and what we export comes back as the same sheet.
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "quire_test.h"
#include "sheet_snapshot.h"
#include "wk1_file.h"

using namespace wk1_test;

namespace {

// Columns past Z take a second letter: 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, so AA, and 255
// gives IV. Rows are counted from 0 and printed from 1.
std::string addressOf(int col, int row) {
    std::string a;
    if (col >= 26) a += char('A' + col / 26 - 1);
    a += char('A' + col % 26);
    return a + std::to_string(row + 1);
}

// The tolerance is relative: 1000000 and 1000000.0005 agree, but 0 agrees with nothing except 0.
// The first test settles equal values, infinities included.
bool closeEnough(double a, double b) {
    return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// Both engines hold the same cells and names; differing cells are listed.
// Formulas are the same when they name the same cells: the export writes
// relative columns in a form of its own.
void expectSameSheet(CQuire &expected, CQuire &got) {
    const SheetSnapshot a = snapshot(expected), b = snapshot(got);
    EXPECT_EQ(a.size(), b.size());
    int listed = 0;
    for (const auto &[at, cell] : a) {
        auto other = b.find(at);
        const bool same = other != b.end() && cell.sameMeaning(other->second);
        if (same || ++listed > 10) continue;
        ADD_FAILURE() << addressOf(at.first, at.second) << "\n  " << describe(cell) << "\n  "
                      << (other == b.end() ? std::string("no cell") : describe(other->second));
    }
    EXPECT_EQ(namesOf(expected), namesOf(got));
}

// The parameter is the name of a fixture file. The file is imported into q, and back takes the
// import of what q exported, so the two can be compared.
class Wk1FixtureTest : public ScratchDirTest, public ::testing::WithParamInterface<const char *> {
protected:
    void TearDown() override {
        q.sslib_close();
        back.sslib_close();
        ScratchDirTest::TearDown();
    }
    std::string fixture() const { return (fixtureDir() / GetParam()).string(); }
    CQuire q, back;
};

// Every cell of the file in the engine: constants as stored, formulas with
// their code as stored, and after the recalculation the value the writing
// program stored; the formula's text compiles back to that code.
TEST_P(Wk1FixtureTest, ImportGivesTheWritersCellsAndValues) {
    ASSERT_EQ(q.sslib_import_from_WK1(fixture().c_str()), 0);
    std::vector<std::string> differ;
    int cells = 0, formulas = 0;
    for (const Record &r : parse(readFile(fixture()))) {
        // Only cell records are checked here. A text result (51) belongs to the formula before it
        // and is not counted as a cell.
        if (!(r.type >= 12 && r.type <= 16)) continue;
        const int col = get16(r.data, 1), row = get16(r.data, 3);
        const std::string at = addressOf(col, row);
        SCOPED_TRACE(at);
        ++cells;
        const MemCell *cell = q.ssGetCellAddr(short(col), short(row));
        ASSERT_NE(cell, nullptr);
        // The cast matters where char is signed: 0xFF would otherwise compare as -1.
        EXPECT_EQ(cell->format, uint8_t(r.data[0]));
        if (r.type == 13) {
            // The word is signed, so 0xFFFF stands for -1 and not 65535.
            EXPECT_EQ(q.ssGetValue(short(col), short(row)), int16_t(get16(r.data, 5)));
        }
        if (r.type == 14) {
            const uint64_t bits = bitsAt(r.data, 5);
            // ERR and NA are stored as special bit patterns. The engine shows them as flags, so
            // the value is compared only when neither applies.
            const unsigned error = bits == kErrBits ? CELL_ERR : bits == kNaBits ? CELL_NA : 0;
            EXPECT_EQ(cell->Flag & CELL_ERROR_MASK, error);
            if (!error) {
                EXPECT_EQ(q.ssGetValue(short(col), short(row)), doubleAt(r.data, 5));
            }
        }
        if (r.type == 15) {
            EXPECT_EQ(std::string(cell->text), r.data.substr(5, r.data.find('\0', 5) - 5));
        }
        if (r.type != 16) continue;
        ++formulas;
        const std::string code = r.data.substr(13, get16(r.data, 13) + 2);
        const char *kept = q.ssGetCellFormulaBin(short(col), short(row));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(std::string(kept, code.size()), code);
        const double stored = doubleAt(r.data, 5), got = q.ssGetValue(short(col), short(row));
        // Differences are collected, not reported one by one, so that a single failure lists them
        // all with their number. The comparison allows for rounding that differs from the writing
        // program's.
        if (!closeEnough(stored, got)) {
            std::ostringstream s;
            // 17 digits are enough to tell any two doubles apart.
            s.precision(17);
            s << at << ": file " << stored << ", engine " << got;
            differ.push_back(s.str());
        }
        char text[2048];
        ASSERT_EQ(q.ssGetCellFormulaStr(short(col), short(row), text), 1);
        char again[2048];
        ASSERT_EQ(wksfe(q.fileContext, short(col), short(row), text, again, sizeof again), 0) << text;
        EXPECT_EQ(std::string(again, code.size()), code) << text;
    }
    // Guards against a loop that passes because it found next to nothing to check.
    EXPECT_GT(cells, 100);
    std::string list;
    for (const std::string &d : differ) list += "\n  " + d;
    EXPECT_TRUE(differ.empty()) << differ.size() << " of " << formulas << " formulas differ:" << list;
}

TEST_P(Wk1FixtureTest, ImportKeepsTheFilesRangeNames) {
    ASSERT_EQ(q.sslib_import_from_WK1(fixture().c_str()), 0);
    int names = 0;
    for (const Record &r : parse(readFile(fixture()))) {
        if (r.type != 11) continue;
        ++names;
        const std::string name = r.data.substr(0, r.data.find('\0'));
        const char *record = wkslr(q.fileContext, name.c_str());
        ASSERT_NE(record, nullptr) << name;
        // The four words of the range follow the 16 bytes of the name and are compared as raw
        // bytes.
        EXPECT_EQ(std::string(record + WKS_NAME_COORDS_OFFSET, 8), r.data.substr(16, 8)) << name;
    }
    // The loop proves that the file's names are in the engine; the count proves that no others
    // are.
    EXPECT_EQ(wkslr_count(q.fileContext), names);
}

TEST_P(Wk1FixtureTest, ExportThenImportGivesTheSameSheet) {
    ASSERT_EQ(q.sslib_import_from_WK1(fixture().c_str()), 0);
    ASSERT_EQ(q.sslib_export_to_WK1("round.wk1"), 0);
    ASSERT_EQ(back.sslib_import_from_WK1("round.wk1"), 0);
    expectSameSheet(q, back);
    // The writer's formulas go out with programs of the same length (only
    // the reference words may change form); number cells holding ERR or NA
    // go out as formulas too.
    std::map<std::string, std::string> in, out;
    auto programLengths = [](const std::string &file, std::map<std::string, std::string> &into) {
        for (const Record &r : parse(readFile(file)))
            if (r.type == 16) into[r.data.substr(1, 4)] = r.data.substr(13, 2);
    };
    programLengths(fixture(), in);
    programLengths("round.wk1", out);
    for (const auto &[at, length] : in) EXPECT_EQ(out[at], length);
}

INSTANTIATE_TEST_SUITE_P(RealFiles, Wk1FixtureTest,
                         ::testing::Values("KSBASE.WK1", "PF.WK1", "PFVALUES.WK1"),
                         [](const auto &info) {
                             // Test names may not contain a dot, so KSBASE.WK1 becomes KSBASE.
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

// Random sheets of every cell kind go out and come back unchanged.
class Wk1RandomSheetTest : public ScratchDirTest {};

void fillRandomSheet(CQuire &q, std::mt19937 &rng) {
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const char *labels[] = {"'left", "\"right", "^centre", "'", "'with blank", "'-12"};
    // @ERR and @NA alone would come back as the values they stand for.
    const char *formulas[] = {"A1+B2*3", "@SUM(A1..C4)", "@IF(A1>2,\"big\",\"small\")",
                              "@IF(A1>0,@ERR,@NA)", "@NA+@ERR*B2",
                              "\"x\"&\"y\"", "$A$1-B$3", "@AVG(A1..A5)/2", "-(C2^2)", "@ROUND(B1,2)"};
    const double numbers[] = {0, 1, -32765, 32766, 32767, -32766, 2.5, 0.1, 1e300, -1e-300,
                              4.9e-324, 123456789.125};
    const int cells = 40 + pick(200);
    for (int i = 0; i < cells; ++i) {
        // Formulas only below row 10 and reading rows 1-5: no formula reads
        // another, so one recalculation settles every value.
        const short col = short(pick(12)), row = short(pick(40));
        switch (row < 10 ? pick(5) : pick(6)) {
            case 0: q.ssPutValue(col, row, numbers[pick(12)]); break;
            case 4:
                // In a column of their own: the cell store keeps an error
                // flag when a number or label replaces it.
                q.ssPutCellDbl(12, short(i), 255, q.ssErrValue(pick(2) ? TYPE_ERR : TYPE_NA));
                break;
            case 1: q.ssPutValue(col, row, (rng() % 2000000) / 64.0 - 5000); break;
            case 2: q.ssPutLabel(col, row, labels[pick(6)]); break;
            case 3: q.ssPutBlank(col, row); break;
            default: {
                std::string text = formulas[pick(10)];
                q.ssStrToFormula(col, row, text.data());
            }
        }
        if (pick(4) == 0) q.ssPutCellFormat(col, row, short(pick(256)));
    }
    for (int i = pick(4); i > 0; --i) {
        const std::string name = "N" + std::to_string(pick(100));
        const short c = short(pick(200)), r = short(pick(8000));
        wkslr_define(q.fileContext, name.c_str(), c, r, short(c + pick(5)), short(r + pick(50)));
    }
    q.sslib_recalc(1);
}

TEST_F(Wk1RandomSheetTest, ExportThenImportGivesTheSameSheet) {
    // The seed is fixed and one generator serves all rounds, so a round's sheet depends on the
    // draws of the rounds before it.
    std::mt19937 rng(20261225);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        CQuire q, back;
        ASSERT_NE(q.sslib_new(), nullptr);
        fillRandomSheet(q, rng);
        ASSERT_EQ(q.sslib_export_to_WK1("round.wk1"), 0);
        ASSERT_EQ(back.sslib_import_from_WK1("round.wk1"), 0);
        expectSameSheet(q, back);
        // Stops at the first sheet that differs, so its report is not buried under later ones.
        if (HasFailure()) break;
        q.sslib_close();
        back.sslib_close();
    }
}

}  // namespace
