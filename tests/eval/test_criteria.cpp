// The criteria comparisons of the database functions, one cell against
// another, and the evaluation of formula criteria.
#include <string>

#include "engine/alloc.h"
#include "postfix.h"

namespace {

// What goes into a cell: nothing, a number, a label (stored as given, so
// the prefix shows), or a bare flag byte.
struct Content {
    enum Kind { None, Number, Label, Flag } kind;
    double number;
    const char *label;
    unsigned char flag;
};

Content none() { return {Content::None, 0, nullptr, 0}; }
Content number(double v) { return {Content::Number, v, nullptr, 0}; }
Content label(const char *t) { return {Content::Label, 0, t, 0}; }
Content flag(unsigned char f) { return {Content::Flag, 0, nullptr, f}; }

void put(CQuire &q, short col, short row, const Content &c) {
    q.ssDelContents(col, row);
    switch (c.kind) {
        case Content::None: break;
        case Content::Number: q.ssPutValue(col, row, c.number); break;
        case Content::Label: q.ssPutLabel(col, row, c.label); break;
        case Content::Flag: q.ssPutCellFlag(col, row, c.flag); break;
    }
}

}  // namespace

using Criteria = EngineTest;

// The record's field cell is A2, the criteria cell C2.
TEST_F(Criteria, CellAgainstCriterion) {
    struct {
        const char *name;
        Content record, criterion;
        short met;
    } cases[] = {
        {"'P* matches 'Pump", label("'Pump"), label("'P*"), 1},
        {"'P* matches 'pipe", label("'pipe"), label("'P*"), 1},
        {"'P* leaves ^Pump", label("^Pump"), label("'P*"), 0},
        {"'P?MP matches 'PUMP", label("'PUMP"), label("'P?MP"), 1},
        {"'P?MP leaves 'pipe", label("'pipe"), label("'P?MP"), 0},
        {"'Pump leaves ^Pump", label("^Pump"), label("'Pump"), 0},
        {"^Pump matches ^pump", label("^pump"), label("^Pump"), 1},
        {"a longer criterion", label("'Pu"), label("'Pump"), 1},
        {"a label criterion and a number", number(5), label("'5"), 0},
        {"a label criterion and no cell", none(), label("'*"), 0},
        {"equal numbers", number(5), number(5), 1},
        {"unequal numbers", number(5.0000001), number(5), 0},
        {"a number criterion and a label", label("'5"), number(5), 0},
        {"a number criterion and no cell", none(), number(0), 0},
        {"ERR and ERR", flag(CELL_ERR), flag(CELL_ERR), 1},
        {"NA and ERR", flag(CELL_NA), flag(CELL_ERR), 0},
        {"ERR and NA", flag(CELL_ERR), flag(CELL_NA), 0},
        {"0x04 is NA", flag(0x04), flag(CELL_NA), 1},
        {"ERR with NA is ERR", flag(CELL_ERR | CELL_NA), flag(CELL_ERR), 1},
        {"an ERR criterion and a number", number(1), flag(CELL_ERR), 0},
        {"an ERR criterion and no cell", none(), flag(CELL_ERR), 0},
        {"no criterion cell", none(), none(), 1},
        {"an empty criterion cell", label("'x"), flag(0), 1},
        {"a criterion cell with only its state bits", label("'x"), flag(CELL_UPDATED), 1},
    };
    RangeType input{0, 0, 0, 5};
    for (const auto &c : cases) {
        put(q, 0, 1, c.record);
        put(q, 2, 1, c.criterion);
        EXPECT_EQ(q.ssCellCmp(&input, 0, 1, 2, 1), c.met) << c.name;
        EXPECT_EQ(q.ssMeetsCellCriteria(&input, 0, 1, 2, 1), c.met) << c.name;
    }
}

TEST_F(Criteria, ComparingLabelsLeavesThemAsStored) {
    q.ssPutLabel(0, 1, "'Pump");
    q.ssPutLabel(2, 1, "'p*");
    RangeType input{0, 0, 0, 5};
    EXPECT_EQ(q.ssCellCmp(&input, 0, 1, 2, 1), 1);
    char text[256];
    ASSERT_EQ(q.ssGetCellLabel(0, 1, text), 1);
    EXPECT_STREQ(text, "'Pump");
    ASSERT_EQ(q.ssGetCellLabel(2, 1, text), 1);
    EXPECT_STREQ(text, "'p*");
}

// A is compared with B taken as the pattern.
TEST_F(Criteria, HeaderLabels) {
    struct {
        Content a, b;
        short want;
    } cases[] = {
        {label("'COST"), label("'cost"), 1}, {label("'COSTS"), label("'COST"), 1},
        {label("'COST"), label("'C*"), 1},   {label("'COST"), label("^COST"), 0},
        {number(1), label("'1"), 0},         {label("'1"), number(1), 0},
        {none(), label("'COST"), 0},         {label("'COST"), none(), 0},
    };
    for (const auto &c : cases) {
        put(q, 0, 0, c.a);
        put(q, 1, 0, c.b);
        EXPECT_EQ(q.ssCellLblCmp(0, 0, 1, 0), c.want)
            << (c.a.label ? c.a.label : "-") << " / " << (c.b.label ? c.b.label : "-");
    }
}

// The leftmost input header that matches the criteria header.
TEST_F(Criteria, FieldOffsets) {
    const char *heads[] = {"NAME", "COST", "COST"};
    for (short c = 0; c < 3; ++c) q.ssPutLabel(short(4 + c), 0, heads[c]);  // E1..G1
    RangeType input{4, 0, 6, 9};
    RangeType criteria{0, 0, 1, 1};
    q.ssPutLabel(0, 0, "cost");
    q.ssPutLabel(1, 0, "PRICE");
    short offset = -7;
    EXPECT_EQ(q.ssGetColOff(&input, 0, &criteria, &offset), 1);
    EXPECT_EQ(offset, 1);
    offset = -7;
    EXPECT_EQ(q.ssGetColOff(&input, 1, &criteria, &offset), 0);
    EXPECT_EQ(offset, -7);
}

// The record row's cell against the criteria row's cell, per row of the
// criteria range (OR), per column (AND).
TEST_F(Criteria, RecordsAgainstCriteriaRanges) {
    // Input A1..B4: 'K 'V / 1 10 / 2 20 / 3 30. Criteria D1..E3.
    q.ssPutLabel(0, 0, "K");
    q.ssPutLabel(1, 0, "V");
    for (short r = 1; r <= 3; ++r) {
        q.ssPutValue(0, r, r);
        q.ssPutValue(1, r, 10 * r);
    }
    q.ssPutLabel(3, 0, "K");
    q.ssPutLabel(4, 0, "V");
    q.ssPutValue(3, 1, 1);   // row 2: K = 1 and V = 20 (no record)
    q.ssPutValue(4, 1, 20);
    q.ssPutValue(3, 2, 3);   // row 3: K = 3
    RangeType input{0, 0, 1, 3};
    RangeType criteria{3, 0, 4, 2};
    const short want[] = {0, 0, 1};
    for (short r = 1; r <= 3; ++r) {
        EXPECT_EQ(q.ssMeetsCriteria(r, &input, &criteria), want[r - 1]) << r;
        EXPECT_EQ(q.ssMeetsRowCriteria(r, &input, 1, &criteria), 0) << r;
    }
    EXPECT_EQ(q.ssMeetsRowCriteria(3, &input, 2, &criteria), 1);
    RangeType oneRow{3, 0, 4, 0};
    EXPECT_EQ(q.ssMeetsCriteria(1, &input, &oneRow), 0);
}

TEST_F(Criteria, FormulaWithoutBytecodeIsNotMet) {
    q.ssPutValue(2, 1, 1);
    MemCell *cell = q.ssGetCellAddr(2, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(q.ssFormCmp(2, 1, cell), 0);
}

// The formula is evaluated as if it stood at (criteria column, row given).
TEST_F(Criteria, FormulaEvaluatedAtTheGivenRow) {
    q.ssPutValue(0, 5, 7);  // A6
    ASSERT_EQ(q.ssPutCellFormulaStr(2, 1, 127, "+A2=7"), 1);  // C2, relative A2
    MemCell *cell = q.ssGetCellAddr(2, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(q.ssFormCmp(2, 1, cell), 0);
    EXPECT_EQ(q.ssFormCmp(2, 5, cell), 1);
}

TEST_F(Criteria, OutOfMemoryForTheTextBufferIsNotMet) {
    q.ssPutValue(0, 1, 7);
    ASSERT_EQ(q.ssPutCellFormulaStr(2, 1, 127, "+A2=7"), 1);
    MemCell *cell = q.ssGetCellAddr(2, 1);
    ASSERT_NE(cell, nullptr);
    const long live = quireAllocLive();
    {
        MemErrRecorder memErrs;
        quireAllocFailAt(1, 0);
        EXPECT_EQ(q.ssFormCmp(2, 1, cell), 0);
        quireAllocFailAt(0, 0);
        EXPECT_TRUE(memErrs.saw("ssFormCmp"));
    }
    EXPECT_EQ(quireAllocLive(), live);
    EXPECT_EQ(q.ssFormCmp(2, 1, cell), 1);
}

// A formula criterion that runs a database function over its own criteria
// range would evaluate itself without end; inside its own evaluation it is
// not met.
TEST_F(Criteria, FormulaCriterionThatNeedsItself) {
    q.ssPutLabel(0, 0, "K");
    for (short r = 1; r <= 3; ++r) q.ssPutValue(0, r, r);
    q.ssPutLabel(2, 0, "K");  // C1
    // C2: entered while C2 holds nothing yet, so every record counts.
    ASSERT_EQ(q.ssPutCellFormulaStr(2, 1, 127, "@DCOUNT($A$1..$A$4,0,$C$1..$C$2)"), 1);
    double v = -1;
    ASSERT_EQ(q.ssGetCellDbl(2, 1, &v), 1);
    EXPECT_EQ(v, 3);
    // Now C2 is its own criterion: one level down it is not met, so no
    // record qualifies at the level above.
    EXPECT_EQ(q.ssEvalCellValue(2, 1), 0);
    ASSERT_EQ(q.ssGetCellDbl(2, 1, &v), 1);
    EXPECT_EQ(v, 0);
    // An ordinary formula criterion still works afterwards.
    ASSERT_EQ(q.ssPutCellFormulaStr(2, 1, 127, "+A2>1"), 1);
    char buf[2048] = "@DCOUNT(A1..A4,0,C1..C2)";
    char out[256];
    ResultType r{0, 0, out};
    ASSERT_EQ(q.ssCalcForm(5, 5, buf, &r, 0), 1);
    EXPECT_EQ(r.value, 2);
}
