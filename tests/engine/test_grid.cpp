// The host grid's exchange of cells with the engine: typed text in, display
// texts, numbers, labels, attributes and state bits out, and cells copied
// between engines. Grid coordinates are 1-based.
#include "quire_test.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/alloc.h"
#include "eval/special_values.h"

namespace {

// Helpers for one engine, q. put and shown take the grid's 1-based coordinates while stored takes
// the engine's 0-based ones, so text typed with put(2, 3, ...) is read back with stored(1, 2).
class Grid : public EngineTest {
protected:
    // The result is 0 when the text was stored as a label or number or emptied the cell, 1 when it
    // became a formula, and -1 when it was refused. The zeroed record and the copy limit keep the
    // text terminated, so a longer text is cut. Mode -1 lets the engine choose by the text itself.
    short put(short col, short row, const char *text, short mode = -1) {
        GRIDCELL cell{};
        std::strncpy(cell.text, text, sizeof cell.text - 1);
        return q.sslib_put_data_into_SS(col, row, &cell, mode);
    }
    std::string shown(short col, short row) {
        GRIDCELL cell;
        // The junk fill makes sure that an empty result was really written by the engine and is
        // not just left over from a clean record.
        std::memset(&cell, 0x5A, sizeof cell);
        q.sslib_get_data_from_SS(col, row, &cell);
        return cell.text;
    }
    // The label comes back with its prefix character. The 256-byte buffer limits the view to 255
    // characters, prefix included.
    std::string stored(short col, short row) {  // 0-based: the stored label
        char out[256];
        return q.ssGetCellLabel(col, row, out) ? out : "<no label>";
    }
};

// The number field is compared only when label is null; the zeros in the label rows are fillers.
struct Typed {
    const char *text;
    short mode;
    short result;
    const char *label;  // the stored label, or null for a number
    double number;
};

// What typed text becomes when no formula is involved.
TEST_F(Grid, TypedTextClassification) {
    // A leading blank still gives a number, but a trailing one makes "5 " a label. "|bar" gains an
    // apostrophe, while "^" and the double quote are kept as prefixes. Modes 0, 2 and 7 store
    // formula-like text as a label, yet "+5" in mode 0 is still read as the number 5.
    const Typed cases[] = {
        {"12.75", -1, 0, nullptr, 12.75}, {"-5", -1, 0, nullptr, -5},
        {"1e3", -1, 0, nullptr, 1000},    {" 5", -1, 0, nullptr, 5},
        {"0x10", -1, 0, nullptr, 16},     {"abc", -1, 0, "'abc", 0},
        {"5 ", -1, 0, "'5 ", 0},          {"$A$1", -1, 0, "'$A$1", 0},
        {"^centred", -1, 0, "^centred", 0}, {"\"right", -1, 0, "\"right", 0},
        {"|bar", -1, 0, "'|bar", 0},      {"12abc", -1, 0, "'12abc", 0},
        {"+A1", 0, 0, "'+A1", 0},         {"@SUM(A1)", 2, 0, "'@SUM(A1)", 0},
        {"+5", 0, 0, nullptr, 5},         {"(x", 7, 0, "'(x", 0},
    };
    // All cases are typed into the same cell, so each one also has to replace whatever the case
    // before it left there, for example the label "'abc" after the number 16.
    for (const Typed &c : cases) {
        EXPECT_EQ(put(1, 1, c.text, c.mode), c.result) << c.text;
        if (c.label) {
            EXPECT_EQ(stored(0, 0), c.label) << c.text;
        } else {
            // No case expects -1, so a reader that leaves v untouched fails the comparison.
            double v = -1;
            EXPECT_EQ(q.ssGetCellDbl(0, 0, &v), 1) << c.text;
            EXPECT_EQ(v, c.number) << c.text;
        }
        EXPECT_EQ(q.ssGetCellFormulaBin(0, 0), nullptr) << c.text;
        // Plain content leaves the format byte at 0xFF, in contrast to a typed formula, which gets
        // 127 in FormulasShowTheirValueAndTheirText.
        EXPECT_EQ(q.ssGetCellAddr(0, 0)->format, 0xFF) << c.text;
    }
}

TEST_F(Grid, NumberDisplayFollowsDecimals) {
    EXPECT_EQ(put(1, 1, "12.75"), 0);
    GRIDCELL cell;
    // This plain read does not clear the updated bit: sslib_get_updated_cell still reports the
    // cell once afterwards.
    q.sslib_get_data_from_SS(1, 1, &cell);
    EXPECT_STREQ(cell.text, "12.75");
    EXPECT_EQ(cell.attr.decimals, 2);
    EXPECT_EQ(cell.Flag & CELL_NUMBER, CELL_NUMBER);

    // Fetching clears the updated bit: the next look finds nothing new.
    EXPECT_EQ(q.sslib_get_updated_cell(1, 1, &cell), 1);
    EXPECT_EQ(q.sslib_get_updated_cell(1, 1, &cell), 0);
    // Changing the decimals marks the cell as updated although its number stays 12.75, because the
    // display text changes: with no decimals it rounds to "13".
    q.sslib_put_decimal(1, 1, 1, 1, 0);
    EXPECT_EQ(shown(1, 1), "13");
    EXPECT_EQ(q.sslib_get_updated_cell(1, 1, &cell), 1);
    EXPECT_STREQ(cell.text, "13");
    EXPECT_EQ(q.sslib_get_updated_cell(1, 1, &cell), 0);
    EXPECT_EQ(q.sslib_get_updated_cell(9, 9, &cell), 0);
}

TEST_F(Grid, LabelsWithAndWithoutTheirPrefix) {
    put(2, 3, "abc");
    EXPECT_EQ(shown(2, 3), "abc");
    char disp[1024];
    q.sslib_get_data_from_SS_for_disp(2, 3, disp);
    EXPECT_STREQ(disp, "'abc");

    char out[8];
    // Filling with 'x' proves that the terminator and the zero fill come from the call itself. The
    // buffer is filled again before the second read for the same reason.
    std::memset(out, 'x', sizeof out);
    // The size counts the terminator, and the prefix takes one place too: size 3 leaves room for
    // the apostrophe and one letter of "abc".
    EXPECT_EQ(q.sslib_get_label_from_SS(2, 3, out, 3, 0), 1);
    EXPECT_STREQ(out, "'a");
    EXPECT_EQ(out[2], '\0');
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(q.sslib_get_label_from_SS(2, 3, out, 8, 0), 1);
    EXPECT_STREQ(out, "'abc");
    for (int i = 4; i < 8; ++i) EXPECT_EQ(out[i], '\0');  // zero-filled to size
    // With size 1 only the terminator fits, yet the call still reports 1, because the cell does
    // hold a label.
    EXPECT_EQ(q.sslib_get_label_from_SS(2, 3, out, 1, 0), 1);
    EXPECT_STREQ(out, "");

    put(1, 1, "7");
    EXPECT_EQ(q.sslib_get_label_from_SS(1, 1, out, 8, 0), 0);  // a number
    EXPECT_EQ(q.sslib_get_label_from_SS(5, 5, out, 8, 0), 0);  // no cell
}

TEST_F(Grid, ErrorCellsShowErr) {
    q.ssPutValue(0, 0, 5);
    // The stored value stays 5 and only the flag says error, so the display must go by the flag.
    // The next cell does the same with a text and the NA bit, which is shown as "ERR" as well.
    q.ssPutCellFlag(0, 0, CELL_NUMBER | CELL_ERR);
    q.ssPutLabel(1, 0, "x");
    q.ssPutCellFlag(1, 0, CELL_TEXT | CELL_NA);
    EXPECT_EQ(shown(1, 1), "ERR");
    EXPECT_EQ(shown(2, 1), "ERR");
    char disp[1024];
    q.sslib_get_data_from_SS_for_disp(1, 1, disp);
    EXPECT_STREQ(disp, "ERR");

    // The number reader hands out what is stored, errors included.
    q.ssPutValue(2, 0, errDouble());
    q.ssPutCellFlag(2, 0, CELL_NUMBER | CELL_ERR);
    double v = 0;
    EXPECT_EQ(q.sslib_get_double_from_SS(3, 1, &v), 1);
    EXPECT_TRUE(std::isinf(v));
    // For a text cell the reader returns 0 and also resets v, which still held the infinity from
    // the call before.
    EXPECT_EQ(q.sslib_get_double_from_SS(2, 1, &v), 0);
    EXPECT_EQ(v, 0.0);
}

TEST_F(Grid, MissingCellsReadAsNothing) {
    GRIDCELL cell;
    std::memset(&cell, 0x5A, sizeof cell);
    q.sslib_get_data_from_SS(4, 4, &cell);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&cell);
    // The whole record is checked, attributes included, so decimals is 0 here. sslib_get_cell_attr
    // answers differently for a missing cell and reports 2 decimals.
    for (size_t i = 0; i < sizeof cell; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;

    char disp[1024] = "junk";
    q.sslib_get_data_from_SS_for_disp(4, 4, disp);
    EXPECT_STREQ(disp, "");
    EXPECT_EQ(q.sslib_is_formula(4, 4), 0);
    EXPECT_EQ(q.sslib_is_readonly(4, 4), 0);
    EXPECT_EQ(q.ssGetCellAddr(3, 3), nullptr);  // readers create no cells

    // Coordinate 0 lies outside the grid: nothing can be stored there.
    EXPECT_EQ(put(0, 1, "5"), -1);
    EXPECT_EQ(put(1, 8193, "abc"), -1);
    // An empty text has nothing to store, so it succeeds even at a column where no cell exists.
    EXPECT_EQ(put(257, 1, ""), 0);
}

// A host text without a terminator is read no further than a grid text.
TEST_F(Grid, UnterminatedTextStaysInItsRecord) {
    // The block is exactly one record long, so a read that runs past its end leaves the
    // allocation, where a memory checker can notice it. The text is filled to its last byte, with
    // no terminator.
    GRIDCELL *cell = static_cast<GRIDCELL *>(std::malloc(sizeof(GRIDCELL)));
    std::memset(cell->text, 'x', sizeof cell->text);
    EXPECT_EQ(q.sslib_put_data_into_SS(1, 1, cell, -1), 0);
    EXPECT_EQ(stored(0, 0).size(), 255u);  // ssGetCellLabel's 256-byte view
    char disp[1024];
    q.sslib_get_data_from_SS_for_disp(1, 1, disp);
    // The 1024-byte display buffer holds the apostrophe, 1022 letters and the terminator. The grid
    // record below leaves out the prefix and has room for 2047 letters.
    EXPECT_EQ(std::strlen(disp), 1023u);
    GRIDCELL back;
    q.sslib_get_data_from_SS(1, 1, &back);
    EXPECT_EQ(std::strlen(back.text), 2047u);

    // Digits send the same unterminated record through the number branch instead of the label
    // branch.
    std::memset(cell->text, '7', sizeof cell->text);
    EXPECT_EQ(q.sslib_put_data_into_SS(1, 2, cell, -1), 0);
    EXPECT_EQ(q.ssGetCellFlag(0, 1) & CELL_NUMBER, CELL_NUMBER);  // 2047 digits
    std::free(cell);
}

TEST(GridNumbers, IsDouble) {
    // The engine is not opened with sslib_new: these checks work on the text alone and need no
    // sheet.
    CQuire q;
    struct {
        const char *text;
        short result;
        double value;
    } cases[] = {{"12.75", 1, 12.75}, {" 5", 1, 5},     {"5 ", 0, 5},     {"-5", 1, -5},
                 {"1e3", 1, 1000},    {".5", 1, 0.5},   {"abc", 0, 0},    {"", 0, 0},
                 {"12abc", 0, 12},    {"+", 0, 0},      {"1e", 0, 1}};
    // The value is written even when the text is refused: "12abc" gives 0 with 12, and "1e" gives
    // 0 with 1. A caller must therefore decide by the result, not by the value.
    for (const auto &c : cases) {
        double v = -99;
        EXPECT_EQ(q.sslib_is_double(c.text, &v), c.result) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    double v = -99;
    EXPECT_EQ(q.sslib_is_double(nullptr, &v), 0);

    // No terminator within a grid text's 2048 bytes: not a number, and
    // nothing is read past them.
    char *digits = static_cast<char *>(std::malloc(2048));
    std::memset(digits, '1', 2048);
    EXPECT_EQ(q.sslib_is_double(digits, &v), 0);
    digits[2047] = '\0';
    EXPECT_EQ(q.sslib_is_double(digits, &v), 1);
    std::free(digits);
}

TEST(GridNumbers, IsFormulaString) {
    CQuire q;
    // A dollar sign counts only when a letter follows it directly, so "$b2" passes but "$1", "$"
    // and "$$A1" do not. A leading minus does not make a formula.
    struct {
        const char *text;
        int result;
    } cases[] = {{"@SUM(A1)", 1}, {"+A1", 1}, {"(1)", 1}, {"$A$1", 1}, {"$b2", 1},
                 {"$1", 0},       {"$", 0},   {"", 0},    {"A1", 0},   {"-A1", 0},
                 {"$$A1", 0}};
    for (const auto &c : cases) EXPECT_EQ(q.sslib_is_formulastr(c.text), c.result) << c.text;
}

// The number text is one buffer for every engine: it holds the latest.
TEST_F(Grid, SharedNumberBuffer) {
    CQuire other;
    ASSERT_NE(other.sslib_new(), nullptr);
    q.ssPutValue(0, 0, 1.5);
    other.ssPutValue(0, 0, 2.5);
    char *first = q.sslib_get_data_from_SS_cell(q.ssGetCellAddr(0, 0));
    EXPECT_STREQ(first, "1.50");
    char *second = other.sslib_get_data_from_SS_cell(other.ssGetCellAddr(0, 0));
    // Both engines return the same pointer, so the text from the first call has already changed to
    // the second engine's number. A caller that needs the text longer must copy it before the next
    // call.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "2.50");
    other.sslib_close();

    EXPECT_EQ(q.sslib_get_data_from_SS_cell(nullptr), nullptr);
    q.ssCreateCell(1, 0);
    EXPECT_EQ(q.sslib_get_data_from_SS_cell(q.ssGetCellAddr(1, 0)), nullptr);  // empty cell
}

// A number whose text would outrun the shared buffer is cut.
TEST_F(Grid, LongNumberTextsAreCut) {
    // Written out, this needs 553 characters: the sign, 301 digits, the point and 250 decimals.
    // The cut keeps the leading 255, and the grid record gets the same cut text although its field
    // is larger.
    q.ssPutValue(0, 0, -1e300);
    q.ssPutDecimal(0, 0, 250);
    const char *text = q.sslib_get_data_from_SS_cell(q.ssGetCellAddr(0, 0));
    EXPECT_EQ(std::strlen(text), 255u);
    EXPECT_EQ(std::string(text, 3), "-10");
    GRIDCELL cell;
    q.sslib_get_data_from_SS(1, 1, &cell);
    EXPECT_EQ(std::strlen(cell.text), 255u);
}

TEST_F(Grid, AttributesAndReadOnlySurviveNewText) {
    CELL_ATTR attr{};
    attr.hostWordA = 11;
    attr.hostWordB = 22;
    attr.decimals = 4;
    attr.hostByteA = 1;
    attr.hostByteE = 5;
    // The cell does not exist yet; putting attributes creates it.
    q.sslib_put_cell_attr(2, 2, &attr, CELL_READONLY);
    EXPECT_EQ(q.sslib_is_readonly(2, 2), 1);

    for (const char *text : {"3.25", "label", ""}) {
        put(2, 2, "old");
        // The cell is marked read-only, yet the put succeeds. The engine carries the bit along for
        // the host but does not enforce it here.
        EXPECT_EQ(put(2, 2, text), 0) << text;
        CELL_ATTR back{};
        unsigned int flags = 0;
        q.sslib_get_cell_attr(2, 2, &back, &flags);
        EXPECT_EQ(back.hostWordA, 11) << text;
        EXPECT_EQ(back.hostWordB, 22) << text;
        EXPECT_EQ(back.decimals, 4) << text;
        EXPECT_EQ(back.hostByteE, 5) << text;
        EXPECT_EQ(flags & CELL_READONLY, CELL_READONLY) << text;
    }
    // The emptied cell still exists, holding nothing but its attributes.
    ASSERT_NE(q.ssGetCellAddr(1, 1), nullptr);
    double v;
    char *t;
    // The whole flag byte is compared: number, text and updated bits are all gone, and only the
    // read-only bit has been restored.
    EXPECT_EQ(q.ssGetCellFlag(1, 1), CELL_READONLY);
    EXPECT_EQ(q.ssGetCellValue(1, 1, &v, &t), TYPE_NUMBER);  // an empty cell reads as 0
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(shown(2, 2), "");

    // Other flag bits are not restored: the new content decides them.
    put(2, 2, "4");
    // The four decimals come from the kept attributes, not from the typed text.
    EXPECT_EQ(shown(2, 2), "4.0000");
    EXPECT_EQ(q.ssGetCellFlag(1, 1) & CELL_TEXT, 0);
}

TEST_F(Grid, AttributeAccess) {
    CELL_ATTR attr{};
    unsigned int flags = 77;
    // Nonzero junk here and 77 in flags show that the defaults are written by the call when no
    // cell exists.
    std::memset(&attr, 0x11, sizeof attr);
    q.sslib_get_cell_attr(3, 3, &attr, &flags);  // no cell
    EXPECT_EQ(attr.hostWordA, 0);
    EXPECT_EQ(attr.decimals, 2);
    EXPECT_EQ(attr.hostByteE, 0);
    EXPECT_EQ(flags, 0u);
    q.sslib_get_cell_attr(3, 3, &attr, nullptr);
    EXPECT_EQ(q.ssGetCellAddr(2, 2), nullptr);

    attr.hostByteC = 9;
    q.sslib_put_cell_attr(3, 3, &attr, 0x1FF);  // only the low 8 bits count
    MemCell *cell = q.ssGetCellAddr(2, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->attr.hostByteC, 9);
    EXPECT_EQ(cell->Flag, 0xFF);

    q.sslib_set_readonly(3, 3, 0);
    // Only the read-only bit, 0x08, is cleared: 0xFF becomes 0xF7 and the other bits stay as they
    // were.
    EXPECT_EQ(cell->Flag, 0xF7);
    EXPECT_EQ(q.sslib_is_readonly(cell), 0);
    // The pointer form and the coordinate form work on the same bit, so a change made through one
    // is seen through the other.
    q.sslib_set_readonly(cell, 1);
    EXPECT_EQ(q.sslib_is_readonly(3, 3), 1);
    q.sslib_set_readonly(8, 8, 1);  // no cell: nothing created
    EXPECT_EQ(q.ssGetCellAddr(7, 7), nullptr);
    q.sslib_set_readonly(nullptr, 1);
    EXPECT_EQ(q.sslib_is_readonly(nullptr), 0);
}

TEST_F(Grid, DecimalsOverARange) {
    q.ssPutValue(0, 0, 1);
    q.ssPutDecimal(1, 0, 150);  // 100 or more: left alone
    GRIDCELL fetched;
    // This fetch clears the cell's updated bit, so the check at the end can tell that the range
    // call did not mark the cell it left alone.
    q.sslib_get_updated_cell(2, 1, &fetched);
    q.sslib_put_decimal(1, 1, 2, 2, 5);
    unsigned char d;
    q.ssGetDecimal(0, 0, &d);
    EXPECT_EQ(d, 5);
    q.ssGetDecimal(1, 0, &d);
    EXPECT_EQ(d, 150);
    ASSERT_NE(q.ssGetCellAddr(1, 1), nullptr);  // created to hold the decimals
    q.ssGetDecimal(1, 1, &d);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(q.ssGetCellFlag(1, 1) & CELL_UPDATED, CELL_UPDATED);
    EXPECT_EQ(q.ssGetCellFlag(1, 0) & CELL_UPDATED, 0);

    q.sslib_put_decimal(3, 3, 2, 2, 1);  // first after last: nothing
    EXPECT_EQ(q.ssGetCellAddr(2, 2), nullptr);
}

// ---- formulas ------------------------------------------------------------------

TEST_F(Grid, FormulasShowTheirValueAndTheirText) {
    put(1, 1, "21");
    EXPECT_EQ(put(2, 1, "+A1*2"), 1);
    EXPECT_EQ(shown(2, 1), "42.00");
    char disp[1024];
    q.sslib_get_data_from_SS_for_disp(2, 1, disp);
    EXPECT_STREQ(disp, "+A1*2");
    EXPECT_EQ(q.sslib_is_formula(2, 1), 1);
    EXPECT_EQ(q.sslib_is_formula(1, 1), 0);
    EXPECT_EQ(q.ssGetCellAddr(1, 0)->format, 127);  // unprotected default

    char out[8];
    // Size 4 leaves room for three characters and the terminator.
    EXPECT_EQ(q.sslib_get_formula_from_SS(2, 1, out, 4), 1);
    EXPECT_STREQ(out, "+A1");  // cut at the size given
    EXPECT_EQ(q.sslib_get_formula_from_SS(1, 1, out, 8), 0);

    // A formula with a text result is a label to the label reader, unless
    // formulas are excluded.
    EXPECT_EQ(put(3, 1, "+\"ab\"&\"c\""), 1);
    EXPECT_EQ(shown(3, 1), "abc");
    EXPECT_EQ(q.sslib_get_label_from_SS(3, 1, out, 8, 0), 1);
    EXPECT_STREQ(out, "'abc");
    EXPECT_EQ(q.sslib_get_label_from_SS(3, 1, out, 8, 1), 0);
}

TEST_F(Grid, FormulaModes) {
    EXPECT_EQ(put(1, 1, "$A$2", -1), 0);  // automatic mode: a label
    EXPECT_EQ(stored(0, 0), "'$A$2");
    EXPECT_EQ(q.sslib_is_formulastr("$A$2"), 1);
    put(1, 2, "5");
    // The reference leads to the 5 typed just before in row 2, so the formula's value is 5. The
    // same text in automatic mode stayed a label, although sslib_is_formulastr accepts it.
    EXPECT_EQ(put(1, 1, "$A$2", 1), 1);  // the host asked for a formula
    EXPECT_EQ(q.ssGetValue(0, 0), 5);
    // Nothing in "2*3" marks it as a formula, so mode 1 is needed. "(1+2)" below is recognised by
    // its parenthesis in automatic mode.
    EXPECT_EQ(put(1, 3, "2*3", 1), 1);
    EXPECT_EQ(q.ssGetValue(0, 2), 6);
    EXPECT_EQ(put(1, 4, "(1+2)", -1), 1);
    EXPECT_EQ(q.ssGetValue(0, 3), 3);
}

TEST_F(Grid, RefusedFormulaLeavesAnEmptyCellWithItsAttributes) {
    put(2, 2, "7");
    CELL_ATTR attr{};
    attr.hostWordB = 9;
    attr.decimals = 1;
    q.sslib_put_cell_attr(2, 2, &attr, CELL_READONLY);
    // The leading plus makes this a formula, and when it cannot be compiled it is not kept as a
    // label instead. The old 7 is gone as well.
    EXPECT_EQ(put(2, 2, "+(", -1), -1);
    MemCell *cell = q.ssGetCellAddr(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Flag, CELL_READONLY);
    EXPECT_EQ(cell->attr.hostWordB, 9);
    // An index of -1 means that the cell holds no formula.
    EXPECT_EQ(cell->formIndex, -1);
    EXPECT_EQ(shown(2, 2), "");
}

// ---- copying ---------------------------------------------------------------------

class GridCopy : public Grid {
protected:
    void SetUp() override {
        Grid::SetUp();
        ASSERT_NE(src.sslib_new(), nullptr);
    }
    void TearDown() override {
        src.sslib_close();
        Grid::TearDown();
    }
    // The source engine of the copies; q is the destination. It has its own sheet and must be
    // opened and closed separately from the fixture's engine.
    CQuire src;
};

TEST_F(GridCopy, NumberReplacesFormula) {
    std::string code = Bytecode().cell(0, 0).integer(2).op(0x09).code();
    ASSERT_EQ(q.ssPutCellFormulaBin(4, 4, code.data()), 1);
    q.ssPutValue(4, 4, 10);
    src.ssPutValue(0, 0, 42);
    src.ssGetCellAddr(0, 0)->format = 0x02;

    // The arguments are the source engine, the source column and row, then the destination column
    // and row, all 1-based: grid cell 5, 5 is the engine's 4, 4. The last argument decides whether
    // hostWordA is copied too.
    EXPECT_EQ(q.sslib_copy_one_cell(&src, 1, 1, 5, 5, 1), 1);
    EXPECT_EQ(q.ssGetCellFormulaBin(4, 4), nullptr);
    EXPECT_EQ(q.ssGetRecalcIndex(4, 4), 0);
    EXPECT_EQ(q.ssGetValue(4, 4), 42);
    EXPECT_EQ(q.ssGetCellAddr(4, 4)->format, 0x02);
    EXPECT_EQ(q.ssGetCellFlag(4, 4), CELL_NUMBER | CELL_UPDATED);
    EXPECT_EQ(q.sslib_is_formula(5, 5), 0);
}

TEST_F(GridCopy, FormulaCarriesItsBytecodeAndResult) {
    std::string code = Bytecode().cell(1, 0, true, true, 0, 0).integer(2).op(0x0B).code();
    ASSERT_EQ(src.ssPutCellFormulaBin(0, 0, code.data()), 1);
    // Stored after the bytecode, the label becomes the formula's result; the cell keeps its
    // formula.
    src.ssPutLabel(0, 0, "result");
    MemCell *from = src.ssGetCellAddr(0, 0);
    from->format = 0x71;
    from->attr.hostWordA = 7;
    from->attr.hostWordB = 8;
    from->attr.decimals = 3;
    from->Flag |= CELL_READONLY;

    EXPECT_EQ(q.sslib_copy_one_cell(&src, 1, 1, 3, 3, 0), 1);
    const char *copied = q.ssGetCellFormulaBin(2, 2);
    ASSERT_NE(copied, nullptr);
    // The length comes from code because bytecode can contain zero bytes, which would end a C
    // string comparison early.
    EXPECT_EQ(std::string(copied, code.size()), code);  // offsets kept as they are
    EXPECT_NE(q.ssGetRecalcIndex(2, 2), 0);
    EXPECT_EQ(stored(2, 2), "'result");
    MemCell *to = q.ssGetCellAddr(2, 2);
    EXPECT_EQ(to->format, 0x71);
    EXPECT_EQ(to->Flag, CELL_FORMULA | CELL_TEXT | CELL_READONLY | CELL_UPDATED);
    EXPECT_EQ(to->attr.hostWordA, 0);  // not kept
    EXPECT_EQ(to->attr.hostWordB, 8);
    EXPECT_EQ(to->attr.decimals, 3);
    EXPECT_EQ(q.sslib_is_formula(3, 3), 1);

    // Same source with the last argument 1: now hostWordA arrives as 7, where the copy above got
    // 0.
    EXPECT_EQ(q.sslib_copy_one_cell(&src, 1, 1, 4, 4, 1), 1);
    EXPECT_EQ(q.ssGetCellAddr(3, 3)->attr.hostWordA, 7);
    // Both copies share one formula-table entry.
    EXPECT_EQ(q.ssGetCellAddr(2, 2)->formIndex, q.ssGetCellAddr(3, 3)->formIndex);
}

TEST_F(GridCopy, MissingSourceEmptiesTheDestination) {
    q.ssPutValue(1, 1, 5);
    EXPECT_EQ(q.sslib_copy_one_cell(&src, 9, 9, 2, 2, 1), 1);
    EXPECT_EQ(q.ssGetCellAddr(1, 1), nullptr);
    q.ssPutValue(1, 1, 5);
    EXPECT_EQ(q.sslib_copy_one_cell_value_only(&src, 9, 9, 2, 2), 1);
    // Only the number bit is checked, so the test leaves open whether an empty cell remains. The
    // full copy above must remove the cell altogether.
    EXPECT_EQ(q.ssGetCellFlag(1, 1) & CELL_NUMBER, 0);
}

TEST_F(GridCopy, OntoItself) {
    std::string code = Bytecode().integer(1).integer(2).op(0x09).code();
    q.ssPutCellFormulaBin(0, 0, code.data());
    q.ssPutLabel(0, 0, "text result");
    q.ssGetCellAddr(0, 0)->attr.hostWordA = 3;
    // Source and destination are one cell, so its label, bytecode and attributes must survive the
    // clearing of the destination.
    EXPECT_EQ(q.sslib_copy_one_cell(&q, 1, 1, 1, 1, 1), 1);
    EXPECT_EQ(stored(0, 0), "'text result");
    EXPECT_NE(q.ssGetCellFormulaBin(0, 0), nullptr);
    EXPECT_EQ(q.ssGetCellAddr(0, 0)->attr.hostWordA, 3);

    EXPECT_EQ(q.sslib_copy_one_cell_value_only(&q, 1, 1, 1, 1), 1);
    EXPECT_EQ(stored(0, 0), "'text result");
    EXPECT_EQ(q.ssGetCellFormulaBin(0, 0), nullptr);  // the value only
    EXPECT_EQ(q.ssGetCellAddr(0, 0)->attr.hostWordA, 3);
}

TEST_F(GridCopy, ValueOnlyKeepsTheDestinationsAttributes) {
    CELL_ATTR attr{};
    attr.hostWordA = 5;
    attr.decimals = 0;
    q.sslib_put_cell_attr(2, 2, &attr, CELL_READONLY);
    // Neither this format nor the source's 0x71 is found after the copy: the new content resets
    // the byte to 0xFF.
    q.ssGetCellAddr(1, 1)->format = 0x03;

    std::string code = Bytecode().integer(6).integer(7).op(0x0B).code();
    src.ssPutCellFormulaBin(0, 0, code.data());
    // The result is set by hand, so 42.4 in the destination shows that the stored result is copied
    // as it stands. With the destination's 0 decimals it is displayed as "42".
    src.ssPutValue(0, 0, 42.4);
    src.ssGetCellAddr(0, 0)->format = 0x71;
    src.ssGetCellAddr(0, 0)->attr.hostWordA = 99;

    EXPECT_EQ(q.sslib_copy_one_cell_value_only(&src, 1, 1, 2, 2), 1);
    MemCell *to = q.ssGetCellAddr(1, 1);
    EXPECT_EQ(to->formIndex, -1);
    EXPECT_EQ(to->value, 42.4);
    EXPECT_EQ(to->format, 0xFF);  // the source's format is not taken
    EXPECT_EQ(to->Flag, CELL_NUMBER | CELL_UPDATED | CELL_READONLY);
    EXPECT_EQ(to->attr.hostWordA, 5);
    EXPECT_EQ(shown(2, 2), "42");

    src.ssPutLabel(0, 1, "name");
    EXPECT_EQ(q.sslib_copy_one_cell_value_only(&src, 1, 2, 2, 2), 1);
    EXPECT_EQ(shown(2, 2), "name");
    EXPECT_EQ(q.sslib_is_readonly(2, 2), 1);
}

// An ERR or NA source, however it came to be, is no number in the copy:
// its value once became the number +infinity (or 0 for an entered @ERR).
TEST_F(GridCopy, ValueOnlyCopiesOfErrAndNaStayErrAndNa) {
    // e to the power of 1000 is beyond the range of a double, so the third formula reaches ERR by
    // overflow and not by naming it.
    char err[] = "@ERR", na[] = "@NA", overflow[] = "@EXP(1000)";
    ASSERT_EQ(src.ssStrToFormula(0, 0, err), 1);
    ASSERT_EQ(src.ssStrToFormula(0, 1, na), 1);
    ASSERT_EQ(src.ssStrToFormula(0, 2, overflow), 1);
    src.ssPutCellDbl(0, 3, 0xFF, src.ssErrValue(TYPE_ERR));
    src.ssPutCellDbl(0, 4, 0xFF, src.ssErrValue(TYPE_NA));
    src.sslib_recalc(1);
    ASSERT_NE(src.ssStrToFormula(0, 5, err), 0);  // entered after the recalculation
    const unsigned char expected[] = {TYPE_ERR, TYPE_NA, TYPE_ERR, TYPE_ERR, TYPE_NA, TYPE_ERR};
    for (short row = 0; row < 6; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // Every row is copied to the same destination cell, so each result also has to replace the
        // kind left by the row before.
        EXPECT_EQ(q.sslib_copy_one_cell_value_only(&src, 1, short(row + 1), 3, 1), 1);
        double v;
        char *text;
        EXPECT_EQ(q.ssGetCellValue(2, 0, &v, &text), expected[row]);
        EXPECT_EQ(q.ssGetCellDbl(2, 0, &v), 0);
        EXPECT_EQ(q.sslib_is_formula(3, 1), 0);
    }
}

TEST_F(GridCopy, OutOfMemory) {
    src.ssPutLabel(0, 0, "a label to copy");
    MemErrRecorder recorder;
    // Taken after the source label is stored, so its memory is part of the baseline.
    long before = quireAllocLive();
    // Every allocation from the first one on fails until the call with two zeros below switches
    // this off.
    quireAllocFailAt(1, 1);
    EXPECT_EQ(q.sslib_copy_one_cell(&src, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(q.sslib_copy_one_cell_value_only(&src, 1, 1, 1, 2), 0);
    EXPECT_EQ(put(3, 3, "typed label"), -1);
    quireAllocFailAt(0, 0);
    EXPECT_FALSE(recorder.names.empty());
    EXPECT_LE(quireAllocLive(), before + 0);  // nothing was kept
    // The engine still works.
    EXPECT_EQ(q.sslib_copy_one_cell(&src, 1, 1, 1, 1, 1), 1);
    EXPECT_EQ(shown(1, 1), "a label to copy");
}

}  // namespace
