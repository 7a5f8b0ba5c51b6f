// Cells that once changed on a save and a reload: each comes back bit for
// bit, and reads as what it was before the save.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "CQuire.h"
#include "eval/special_values.h"
#include "qsf_files.h"
#include "quire_test.h"
#include "scratch_dir.h"
#include "sheet_snapshot.h"

namespace {

using namespace qsf;

// Checks that troublesome cells survive repeated saving and loading. One test builds each cell
// through the engine's own calls; the other writes a file holding the raw records and opens it.
// Both check how A1 reads and then pass their engine to the fixture's shared check, which moves
// the sheet back and forth between two engines through one scratch file. That check closes and
// reopens the caller's engine, so what the caller reads afterwards comes from the file.
const std::string kLongText(2070, 'x');  // as long as a file's label record can hold

// The text is copied because ssStrToFormula takes a writable pointer. A failed ASSERT returns from
// this function alone, so the calling test goes on.
void formulaAt(CQuire &q, short col, short row, const char *text) {
    std::string t = text;
    ASSERT_EQ(q.ssStrToFormula(col, row, &t[0]), 1) << text;
}

unsigned char typeAt(CQuire &q, short col, short row) {
    double v;
    char *text;
    return q.ssGetCellValue(col, row, &v, &text);
}

class SaveReload : public ::testing::Test {
protected:
    // Saves `a`, loads the file into `b`, and expects the same cells; then
    // saves and loads `b` once more, for cells that change only the second time.
    void expectSameAfterReload(CQuire &a) {
        // Taken once and not refreshed, so a change made in the first round cannot become the
        // standard for the second.
        const wk1_test::SheetSnapshot before = wk1_test::snapshot(a);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ASSERT_EQ(a.sslib_write_to_wks_file(&path[0]), 0);
            CQuire b;
            ASSERT_NE(b.sslib_open(&path[0], nullptr), nullptr);
            const wk1_test::SheetSnapshot after = wk1_test::snapshot(b);
            // The loop below walks the old cells, so it is the equal sizes that rule out extra
            // ones.
            ASSERT_EQ(after.size(), before.size());
            for (const auto &[at, cell] : before) {
                SCOPED_TRACE("cell " + std::to_string(at.first) + "," + std::to_string(at.second));
                ASSERT_TRUE(after.count(at));
                EXPECT_EQ(wk1_test::describe(after.at(at)), wk1_test::describe(cell));
            }
            // b overwrites the file and a is reopened from it, so the second round starts from
            // cells that have been through two saves and two loads. What a holds at the end has
            // been through four.
            ASSERT_EQ(b.sslib_write_to_wks_file(&path[0]), 0);
            b.sslib_close();
            a.sslib_close();
            ASSERT_NE(a.sslib_open(&path[0], nullptr), nullptr);
        }
    }
    ScratchDir dir;
    // Must stay below dir, which it is built from: members are initialised in order of
    // declaration.
    std::string path = dir.path("cells.qsf");
};

TEST_F(SaveReload, CellsThatOnceChangedComeBackAsTheyWere) {
    struct Case {
        const char *what;
        std::function<void(CQuire &)> fill;
        unsigned char type;  // what A1 reads as, before and after
    } cases[] = {
        {"a label as long as a record holds, without its prefix",
         [](CQuire &q) { q.ssPutLabel(0, 0, kLongText.c_str()); }, TYPE_TEXT},
        {"the same text behind an explicit apostrophe",
         [](CQuire &q) { q.ssPutLabel(0, 0, ("'" + kLongText).c_str()); }, TYPE_TEXT},
        {"a long label that starts with a prefix character of its own",
         [](CQuire &q) { q.ssPutLabel(0, 0, ("''" + kLongText.substr(2)).c_str()); }, TYPE_TEXT},
        {"negative zero", [](CQuire &q) { q.ssPutValue(0, 0, -0.0); }, TYPE_NUMBER},
        {"negative zero as a formula's value",
         [](CQuire &q) {
             // B1 holds plus zero, and negating it gives A1 minus zero.
             q.ssPutValue(1, 0, 0.0);
             formulaAt(q, 0, 0, "-B1");
         },
         TYPE_NUMBER},
        {"a label put over NA",
         [](CQuire &q) {
             // The label has to replace the NA completely: A1 must read as text at once, before
             // any save.
             q.ssPutCellDbl(0, 0, 0xFF, q.ssErrValue(TYPE_NA));
             q.ssPutLabel(0, 0, "abc");
         },
         TYPE_TEXT},
        {"an overflowing formula", [](CQuire &q) { formulaAt(q, 0, 0, "@EXP(1000)"); }, TYPE_ERR},
        {"@ERR and @NA entered as formulas",
         [](CQuire &q) {
             formulaAt(q, 0, 0, "@ERR");
             formulaAt(q, 0, 1, "@NA");
         },
         TYPE_ERR},
        {"infinity put as a number", [](CQuire &q) { q.ssPutValue(0, 0, HUGE_VAL); }, TYPE_ERR},
        {"minus infinity put as a number", [](CQuire &q) { q.ssPutValue(0, 0, -HUGE_VAL); },
         TYPE_NA},
        {"a NaN put as a number", [](CQuire &q) { q.ssPutValue(0, 0, std::nan("")); }, TYPE_ERR},
        {"the text-result marker put as a number, and a formula reading it",
         [](CQuire &q) {
             // The bits go into B1 so that A1 shows what a formula makes of them: ERR, not text.
             q.ssPutValue(1, 0, doubleFromBits(kTextMarkerBits));
             formulaAt(q, 0, 0, "+B1");
             q.sslib_recalc(1);
         },
         TYPE_ERR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CQuire a;
        ASSERT_NE(a.sslib_new(), nullptr);
        c.fill(a);
        // Checked before the save too, so a cell that is wrong from the start cannot pass by
        // coming back equally wrong.
        EXPECT_EQ(typeAt(a, 0, 0), c.type);
        expectSameAfterReload(a);
        EXPECT_EQ(typeAt(a, 0, 0), c.type);
        a.sslib_close();
    }
}

// The same faults as a file from elsewhere holds them.
TEST_F(SaveReload, FilesHoldingThemLoadAsTheCellsTheyStandFor) {
    std::string plusB1 = Bytecode().cell(1, 0).code().substr(2);
    struct Case {
        const char *what;
        std::string records;
        unsigned char type;
        uint64_t bits;  // A1's value bits, for numbers
    } cases[] = {
        {"a label record of 2,070 characters", label(at(0, 0), kLongText), TYPE_TEXT, 0},
        {"negative zero", number(at(0, 0), -0.0), TYPE_NUMBER, bitsOfDouble(-0.0)},
        {"a NaN", number(at(0, 0), std::nan("")), TYPE_ERR, kErrBits},
        {"the text-result marker as a number", record(14, at(0, 0) + bits64(kTextMarkerBits)),
         TYPE_ERR, kErrBits},
        {"an ERR number followed by a finite one for the same cell",
         record(14, at(0, 0) + bits64(kErrBits)) + number(at(0, 0), 2.5), TYPE_NUMBER,
         bitsOfDouble(2.5)},
        {"a formula whose last value is a NaN",
         formula(at(0, 0), bits64(0x7FF8000000000001ull), plusB1), TYPE_ERR, kErrBits},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir::write(path, file({c.records}));
        CQuire a;
        ASSERT_NE(a.sslib_open(&path[0], nullptr), nullptr);
        EXPECT_EQ(typeAt(a, 0, 0), c.type);
        if (c.type == TYPE_TEXT) {
            // The record has no prefix, so loading adds an apostrophe: 2,070 characters become
            // 2,071. Another text case would need its own expected text here.
            EXPECT_EQ(std::string(a.ssGetCellAddr(0, 0)->text), "'" + kLongText);
        } else {
            // Compared as bits because -0.0 == 0.0 and a NaN equals nothing, itself included.
            EXPECT_EQ(bitsOfDouble(a.ssGetCellAddr(0, 0)->value), c.bits);
        }
        expectSameAfterReload(a);
        a.sslib_close();
    }
}

}  // namespace
