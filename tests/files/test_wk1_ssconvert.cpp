// Another program reads what we write: ssconvert (from gnumeric) turns our
// WK1 files into CSV, and finds the values and texts the engine holds.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "outside_readers.h"
#include "run_program.h"

using namespace wk1_test;

namespace {

// Formats that ssconvert renders as dates or times rather than numbers.
bool dateOrTimeFormat(unsigned format) {
    // The top bit is ignored and the low four bits choose the special format: 0x72 gives 2 and
    // counts as a date or time, 0x75 gives 5 and does not. 0xFF gives 15, so such cells are
    // compared as numbers.
    const unsigned special = format & 0x0F;  // of the special formats (type 7)
    return (format & 0x70) == 0x70 && special >= 2 && special <= 12 && special != 5 && special != 6;
}

class SsconvertTest : public OutsideReaderTest {
protected:
    void SetUp() override {
        OutsideReaderTest::SetUp();
        need("ssconvert", "ci-gnumeric.txt");
    }
    void TearDown() override {
        q.sslib_close();
        OutsideReaderTest::TearDown();
    }

    // Exports q, has ssconvert read it, and compares every cell it shows.
    void expectSsconvertReadsWhatWeHold(int *checked) {
        // A failed ASSERT leaves only this helper, not the test. The callers start their count at
        // 0, so their own check of it then fails too.
        ASSERT_EQ(q.sslib_export_to_WK1("ours.wk1"), 0);
        const ProgramRun run =
            runProgram(program("ssconvert"), {"-T", "Gnumeric_stf:stf_csv", "ours.wk1", "ours.csv"});
        ASSERT_EQ(run.code, 0) << run.err;
        const auto rows = parseCsv(readFile("ours.csv"));
        *checked = 0;
        const RangeType used = *q.sheet->sheetRange;
        for (short col = 0; col <= used.col2; ++col) {
            for (short row = 0; row <= used.row2; ++row) {
                const MemCell *cell = q.ssGetCellAddr(col, row);
                if (!cell || (cell->Flag & CELL_ERROR_MASK)) continue;
                SCOPED_TRACE(testing::Message() << "column " << col << " row " << row);
                const std::string field = fieldAt(rows, col, row);
                double value;
                char *text = nullptr;
                const unsigned char type = q.ssGetCellValue(col, row, &value, &text);
                if (type == TYPE_TEXT) {
                    EXPECT_EQ(field, text);
                    // Counted only once compared: error cells, blanks, dates and times add
                    // nothing.
                    ++*checked;
                } else if (type == TYPE_NUMBER && !dateOrTimeFormat(cell->format)) {
                    char *end = nullptr;
                    const double read = std::strtod(field.c_str(), &end);
                    // On an empty field strtod stops at the terminator at once, so the end check
                    // alone would accept it as 0.
                    EXPECT_TRUE(!field.empty() && *end == '\0') << "'" << field << "'";
                    // The tolerance is relative above 1 and absolute below: 1e22 may differ by
                    // 1e13, -0.125 by 1e-9.
                    EXPECT_LE(std::fabs(read - value), 1e-9 * std::max(1.0, std::fabs(value)))
                        << field << " for " << value;
                    ++*checked;
                }
            }
        }
    }
    CQuire q;
};

TEST_F(SsconvertTest, ReadsOurExportOfEveryCellKind) {
    ASSERT_NE(q.sslib_new(), nullptr);
    q.ssPutValue(0, 0, 5);
    q.ssPutValue(0, 1, -0.125);
    q.ssPutValue(0, 2, 123456.789);
    q.ssPutValue(0, 3, 1e22);
    q.ssPutLabel(1, 0, "'left");
    q.ssPutLabel(1, 1, "\"right");
    q.ssPutLabel(1, 2, "^centre, with a comma");
    q.ssPutBlank(1, 3);
    // Column, row and text of each formula, counted from 0: the last one is E6, D1+A1, which gives
    // 10 + 5 = 15.
    const char *formulas[][3] = {
        {"2", "0", "A1*2+A2"}, {"2", "1", "@SUM(A1..A3)"}, {"2", "2", "@IF(A1>2,\"big\",\"small\")"},
        {"2", "3", "\"x\"&B1"}, {"3", "0", "TOTAL*2"}, {"3", "1", "@ROUND(C1/3,4)"},
        {"3", "2", "C1-$A$2"}, {"3", "3", "@UPPER(\"abc\")"}, {"4", "5", "D1+A1"},
    };
    // TOTAL names the single cell A1 and is defined before the formula in D1 uses it.
    ASSERT_EQ(wkslr_define(q.fileContext, "TOTAL", 0, 0, 0, 0), 0);
    for (const auto &f : formulas) {
        // ssStrToFormula takes a writable buffer, so the literal is copied first.
        std::string text = f[2];
        ASSERT_EQ(q.ssStrToFormula(short(std::atoi(f[0])), short(std::atoi(f[1])), text.data()), 1)
            << text;
    }
    q.sslib_recalc(1);
    int checked = 0;
    expectSsconvertReadsWhatWeHold(&checked);
    // Four numbers, three labels and nine formulas; the blank in B4 is not counted.
    EXPECT_EQ(checked, 16);
}

TEST_F(SsconvertTest, ReadsOurExportOfTheRealFiles) {
    for (const char *name : {"KSBASE.WK1", "PF.WK1", "PFVALUES.WK1"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(q.sslib_import_from_WK1((fixtureDir() / name).string().c_str()), 0);
        int checked = 0;
        expectSsconvertReadsWhatWeHold(&checked);
        // Guards against a pass in which hardly any cell was compared.
        EXPECT_GT(checked, 500);
        // Empties q for the next file. TearDown closes it again after the last one, so a second
        // close has to be harmless.
        q.sslib_close();
    }
}

}  // namespace
