// Database functions over a table on the sheet, with criteria tables of
// numbers, label patterns, errors and formulas.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/alloc.h"
#include "eval/stack.h"
#include "postfix.h"

namespace {

// One criteria cell: its address and what goes in. "=..." is a formula,
// "ERR" and "NA" a bare error state, a number a number, anything else a
// label (stored with an apostrophe unless it starts with a prefix).
struct Put {
    const char *cell;
    const char *content;
};

struct Case {
    const char *name;
    std::vector<Put> criteria;
    const char *formula;
    Expect want;
};

}  // namespace

// The input table A1..D7, and three values beyond it in column F:
//        A        B      C      D
//   1   'NAME    'COST  'QTY   'STATE
//   2   'Pump     100    10     1         F2 1000
//   3   'pipe     100    'x     ERR       F3 2000
//   4   ^Pump     100    20     NA        F4 4000
//   5   'PUMP     200    5      ERR
//   6   'Valve    50     -      2
//   7   'tank     300    1      -
// Criteria go into H1..K12, emptied before each case.
class Database : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const char *heads[] = {"NAME", "COST", "QTY", "STATE"};
        for (int c = 0; c < 4; ++c) q.ssPutLabel(c, 0, heads[c]);
        const char *names[] = {"Pump", "pipe", "^Pump", "PUMP", "Valve", "tank"};
        const double costs[] = {100, 100, 100, 200, 50, 300};
        for (int r = 0; r < 6; ++r) {
            q.ssPutLabel(0, r + 1, names[r]);
            q.ssPutValue(1, r + 1, costs[r]);
        }
        q.ssPutValue(2, 1, 10);
        q.ssPutLabel(2, 2, "x");
        q.ssPutValue(2, 3, 20);
        q.ssPutValue(2, 4, 5);
        q.ssPutValue(2, 6, 1);
        q.ssPutValue(3, 1, 1);
        q.ssPutCellFlag(3, 2, CELL_ERR);
        q.ssPutCellFlag(3, 3, CELL_NA);
        q.ssPutCellFlag(3, 4, CELL_ERR);
        q.ssPutValue(3, 5, 2);
        q.ssPutValue(5, 1, 1000);
        q.ssPutValue(5, 2, 2000);
        q.ssPutValue(5, 3, 4000);
    }

    void put(const Put &p) {
        int col = 0, row = 0;
        ASSERT_TRUE(postfix::parseCell(p.cell, &col, &row)) << p.cell;
        const std::string content = p.content;
        char *end = nullptr;
        double v = std::strtod(p.content, &end);
        if (content[0] == '=')
            ASSERT_EQ(q.ssPutCellFormulaStr(short(col), short(row), 127, p.content + 1), 1) << p.content;
        else if (content == "ERR")
            q.ssPutCellFlag(short(col), short(row), CELL_ERR);
        else if (content == "NA")
            q.ssPutCellFlag(short(col), short(row), CELL_NA);
        else if (end && *end == '\0' && end != p.content)
            q.ssPutValue(short(col), short(row), v);
        else
            q.ssPutLabel(short(col), short(row), p.content);
    }

    Outcome evaluate(const char *text) {
        std::vector<char> buf(2048);
        std::strncpy(buf.data(), text, buf.size() - 1);
        char out[256] = "untouched";
        ResultType r{0xEE, -99.0, out};
        short ok = q.ssCalcForm(25, 99, buf.data(), &r, 0);
        return {short(ok ? 0 : 1), r.type, r.value, out};
    }

    template <size_t N>
    void run(const Case (&cases)[N]) {
        for (const Case &c : cases) {
            for (int col = 7; col <= 10; ++col)
                for (int row = 0; row < 12; ++row) q.ssDelContents(short(col), short(row));
            for (const Put &p : c.criteria) put(p);
            expectOutcome(evaluate(c.formula), c.want, std::string(c.name) + ": " + c.formula);
        }
    }
};

const std::vector<Put> kCost100 = {{"H1", "COST"}, {"H2", "100"}};

// Qualifying QTY values 10, 'x and 20.
TEST_F(Database, AggregatesOverTheSelectedRecords) {
    const Case cases[] = {
        {"sum skips the label", kCost100, "@DSUM(A1..D7,2,H1..H2)", num(30)},
        {"count counts the label", kCost100, "@DCOUNT(A1..D7,2,H1..H2)", num(3)},
        {"average divides by the count", kCost100, "@DAVG(A1..D7,2,H1..H2)", num(10)},
        {"max", kCost100, "@DMAX(A1..D7,2,H1..H2)", num(20)},
        {"min takes the label as 0", kCost100, "@DMIN(A1..D7,2,H1..H2)", num(0)},
        // About the mean 10, over the numbers 10 and 20 only.
        {"variance", kCost100, "@DVAR(A1..D7,2,H1..H2)", num(50)},
        {"deviation", kCost100, "@DSTD(A1..D7,2,H1..H2)", num(std::sqrt(50.0))},
        {"population variance", {{"H1", "COST"}, {"H2", "50"}, {"H3", "300"}},
         "@DVAR(A1..D7,1,H1..H3)", num(15625)},
        {"population deviation", {{"H1", "COST"}, {"H2", "50"}, {"H3", "300"}},
         "@DSTD(A1..D7,1,H1..H3)", num(125)},
        // The first record sets the start, so no 0 creeps in.
        {"min of positives", {{"H1", "COST"}, {"H2", "200"}, {"H3", "300"}},
         "@DMIN(A1..D7,2,H1..H3)", num(1)},
        {"max of positives", {{"H1", "COST"}, {"H2", "200"}, {"H3", "300"}},
         "@DMAX(A1..D7,2,H1..H3)", num(5)},
        {"variance of labels only", kCost100, "@DVAR(A1..D7,0,H1..H2)", errResult()},
    };
    run(cases);
}

// One criteria row is an AND of its columns; the rows are alternatives.
TEST_F(Database, CriteriaRowsAndColumns) {
    const Case cases[] = {
        {"OR of two rows", {{"H1", "COST"}, {"H2", "100"}, {"H3", "200"}},
         "@DSUM(A1..D7,2,H1..H3)", num(35)},
        {"AND of two columns", {{"H1", "COST"}, {"H2", "100"}, {"I1", "QTY"}, {"I2", "20"}},
         "@DSUM(A1..D7,2,H1..I2)", num(20)},
        {"AND rows under OR",
         {{"H1", "COST"}, {"I1", "QTY"}, {"H2", "100"}, {"I2", "20"}, {"H3", "200"}, {"I3", "5"}},
         "@DSUM(A1..D7,2,H1..I3)", num(25)},
        {"an empty cell asks nothing", {{"H1", "COST"}, {"H2", "100"}, {"I1", "QTY"}},
         "@DSUM(A1..D7,2,H1..I2)", num(30)},
        {"a header naming no field: all records", {{"H1", "PRICE"}, {"H2", "1"}},
         "@DCOUNT(A1..D7,0,H1..H2)", num(6)},
        {"it ends the row before later columns", {{"I1", "COST"}, {"I2", "999"}, {"H1", "PRICE"}},
         "@DCOUNT(A1..D7,0,H1..I2)", num(6)},
        {"no header at all", {{"I1", "COST"}, {"I2", "999"}}, "@DCOUNT(A1..D7,0,H1..I2)", num(6)},
        // The input's header is the pattern: 'COST matches 'costs.
        {"header in any case, longer", {{"H1", "costs"}, {"H2", "100"}},
         "@DCOUNT(A1..D7,0,H1..H2)", num(3)},
        {"header with another prefix names no field", {{"H1", "^COST"}, {"H2", "999"}},
         "@DCOUNT(A1..D7,0,H1..H2)", num(6)},
        {"one row: no alternative", kCost100, "@DSUM(A1..D7,2,H1..H1)", num(0)},
        {"one row: count", kCost100, "@DCOUNT(A1..D7,2,H1..H1)", num(0)},
        {"one row: average", kCost100, "@DAVG(A1..D7,2,H1..H1)", errResult()},
        {"one row: min", kCost100, "@DMIN(A1..D7,2,H1..H1)", num(0)},
        {"one row: variance", kCost100, "@DVAR(A1..D7,2,H1..H1)", errResult()},
        {"one row: deviation", kCost100, "@DSTD(A1..D7,2,H1..H1)", errResult()},
    };
    run(cases);
}

// Labels compare with their prefix, without regard to case; "?" is any one
// character, "*" the rest, and a prefix of the other text matches.
TEST_F(Database, LabelCriteria) {
    auto name = [](const char *pattern) { return std::vector<Put>{{"H1", "NAME"}, {"H2", pattern}}; };
    const Case cases[] = {
        {"'P*", name("P*"), "@DSUM(A1..D7,1,H1..H2)", num(400)},
        {"'P?MP", name("P?MP"), "@DSUM(A1..D7,1,H1..H2)", num(300)},
        {"'Pump leaves ^Pump", name("Pump"), "@DSUM(A1..D7,1,H1..H2)", num(300)},
        {"^Pump only", name("^Pump"), "@DSUM(A1..D7,1,H1..H2)", num(100)},
        {"a shorter text", name("Pu"), "@DSUM(A1..D7,1,H1..H2)", num(300)},
        {"'* is every left-aligned label", name("*"), "@DSUM(A1..D7,1,H1..H2)", num(750)},
        {"'v?lve", name("v?lve"), "@DSUM(A1..D7,1,H1..H2)", num(50)},
        {"a number never matches a label", name("100"), "@DCOUNT(A1..D7,0,H1..H2)", num(0)},
        {"a label never matches a number", {{"H1", "COST"}, {"H2", "'100"}},
         "@DCOUNT(A1..D7,0,H1..H2)", num(0)},
        {"a missing cell is no 0", {{"H1", "QTY"}, {"H2", "0"}}, "@DCOUNT(A1..D7,0,H1..H2)",
         num(0)},
    };
    run(cases);
}

TEST_F(Database, ErrorsInCriteriaAndFields) {
    auto state = [](const char *c) { return std::vector<Put>{{"H1", "STATE"}, {"H2", c}}; };
    const std::vector<Put> centred = {{"H1", "NAME"}, {"H2", "^Pump"}};
    const Case cases[] = {
        {"ERR selects ERR", state("ERR"), "@DSUM(A1..D7,1,H1..H2)", num(300)},
        {"NA selects NA", state("NA"), "@DSUM(A1..D7,1,H1..H2)", num(100)},
        {"a formula giving ERR", state("=@ERR"), "@DSUM(A1..D7,1,H1..H2)", num(300)},
        {"ERR wins over NA in a sum", kCost100, "@DSUM(A1..D7,3,H1..H2)", errResult()},
        {"ERR and NA count", kCost100, "@DCOUNT(A1..D7,3,H1..H2)", num(3)},
        {"ERR and NA are 0 to min", kCost100, "@DMIN(A1..D7,3,H1..H2)", num(0)},
        {"and to max", kCost100, "@DMAX(A1..D7,3,H1..H2)", num(1)},
        {"NA sum", centred, "@DSUM(A1..D7,3,H1..H2)", naResult()},
        {"NA average", centred, "@DAVG(A1..D7,3,H1..H2)", naResult()},
        {"NA variance is ERR", centred, "@DVAR(A1..D7,3,H1..H2)", errResult()},
        {"NA deviation is ERR", centred, "@DSTD(A1..D7,3,H1..H2)", errResult()},
    };
    run(cases);
    // 0x04 is NA as well, in the criterion and in the record.
    q.ssPutLabel(7, 0, "STATE");
    q.ssDelContents(7, 1);
    q.ssPutCellFlag(7, 1, 0x04);
    expectOutcome(evaluate("@DSUM(A1..D7,1,H1..H2)"), num(100), "0x04 criterion");
}

// A formula criterion is written for the first record and moves down with
// the record tested. Met only by a number that is non-zero as a 16-bit
// integer.
TEST_F(Database, FormulaCriteria) {
    auto cost = [](const char *f) { return std::vector<Put>{{"H1", "COST"}, {"H2", f}}; };
    const Case cases[] = {
        {"follows the record", cost("=+B2>100"), "@DSUM(A1..D7,2,H1..H2)", num(6)},
        {"count", cost("=+B2>100"), "@DCOUNT(A1..D7,0,H1..H2)", num(2)},
        {"criteria elsewhere on the sheet", {{"H10", "COST"}, {"H11", "=+B2>100"}},
         "@DSUM(A1..D7,2,H10..H11)", num(6)},
        {"an absolute reference stays", cost("=+$B$2>50"), "@DCOUNT(A1..D7,0,H1..H2)", num(6)},
        {"a text result is not met", cost("=@IF(B2=50,\"t\",1)"), "@DCOUNT(A1..D7,0,H1..H2)",
         num(5)},
        {"an ERR result is not met", cost("=@IF(B2=50,@ERR,1)"), "@DCOUNT(A1..D7,0,H1..H2)",
         num(5)},
        {"an NA result is not met", cost("=@IF(B2=50,@NA,1)"), "@DCOUNT(A1..D7,0,H1..H2)",
         num(5)},
        {"a fraction is 0", cost("=+B2/100"), "@DCOUNT(A1..D7,0,H1..H2)", num(5)},
        {"toward zero", cost("=-B2/1000"), "@DCOUNT(A1..D7,0,H1..H2)", num(0)},
        // 100 * 655.36 is 65536, whose low 16 bits are 0; only 50 (32768) is met.
        {"the low 16 bits decide", cost("=+B2*655.36"), "@DCOUNT(A1..D7,0,H1..H2)", num(1)},
        {"under a header naming no field", {{"H1", "X"}, {"H2", "=0"}},
         "@DCOUNT(A1..D7,0,H1..H2)", num(6)},
    };
    run(cases);
}

TEST_F(Database, Arguments) {
    const Case cases[] = {
        {"offset truncated", kCost100, "@DSUM(A1..D7,2.9,H1..H2)", num(30)},
        {"offset beyond the input", kCost100, "@DSUM(A1..D7,5,H1..H2)", num(7000)},
        {"offset beyond the grid", kCost100, "@DCOUNT(A1..D7,1E+9,H1..H2)", num(0)},
        // 65536 + 5 must not wrap back onto column F.
        {"offset that 16 bits would wrap", kCost100, "@DSUM(A1..D7,65541,H1..H2)", num(0)},
        {"blank offset", kCost100, "@DCOUNT(A1..D7,Z1,H1..H2)", num(3)},
        {"negative offset", kCost100, "@DSUM(A1..D7,-1,H1..H2)", errResult()},
        {"text offset", kCost100, "@DSUM(A1..D7,\"2\",H1..H2)", errResult()},
        {"NA offset", kCost100, "@DSUM(A1..D7,@NA,H1..H2)", errResult()},
        {"input is a cell", kCost100, "@DSUM(A1,2,H1..H2)", errResult()},
        {"criteria is a cell", kCost100, "@DSUM(A1..D7,2,H1)", errResult()},
        {"input is a number", kCost100, "@DSUM(5,2,H1..H2)", errResult()},
        // The result replaces the three arguments, on the ERR path too.
        {"inside a list", kCost100, "@SUM(1000,@DSUM(A1..D7,2,H1..H2),1)", num(1031)},
        {"ERR inside a list", kCost100, "@SUM(1000,@ISERR(@DAVG(A1..D7,-1,H1..H2)),1)",
         num(1002)},
    };
    run(cases);
}

TEST_F(Database, WrongArgumentCountIsUnusable) {
    using Handler = short (CQuire::*)(unsigned char *, short *, short, ResultType *);
    const Handler handlers[] = {&CQuire::ssAtDSUM, &CQuire::ssAtDAVG, &CQuire::ssAtDCOUNT,
                                &CQuire::ssAtDMIN, &CQuire::ssAtDMAX, &CQuire::ssAtDVAR,
                                &CQuire::ssAtDSTD};
    for (Handler h : handlers) {
        for (short argc : {2, 4}) {
            std::vector<unsigned char> stack(evalstack::kSize);
            short top = evalstack::kEmptyTop;
            for (int i = 0; i < 4; ++i) evalstack::pushRange(q, stack.data(), &top, 0, 0, 3, 6);
            char buf[256];
            ResultType r{0, 0, buf};
            (q.*h)(stack.data(), &top, argc, &r);
            EXPECT_EQ(r.type, TYPE_UNUSABLE) << argc;
        }
    }
}

// Ranges in bytecode from a file or a host may reach row and column 32767.
// Their parts outside the grid hold no cells: the result is that of the
// range cut at the grid's edge, and so is the work done, which shows in the
// number of allocations (a few per formula criterion evaluated).
TEST_F(Database, RangesPastTheGridAreCutAtItsEdge) {
    const int kFar = 0x7FFF;  // the largest absolute coordinate a word holds
    put({"H1", "COST"});
    put({"H2", "=B2>=100"});  // a formula criterion, moved down with each record
    struct Corner {
        int col, row;
    };
    struct Row {
        const char *name;
        unsigned char opcode;
        int offset;
        Corner input, criteria;  // far corners; the near ones are A1 and H1
        Corner inputCut, criteriaCut;
        double want;
    } rows[] = {
        {"sum, far input", 0x5B, 1, {kFar, kFar}, {7, 1}, {255, 8191}, {7, 1}, 800},
        {"deviation, far input", 0x61, 1, {kFar, kFar}, {7, 1}, {255, 8191}, {7, 1}, 80},
        {"average, far criteria", 0x5C, 1, {3, 6}, {kFar, kFar}, {3, 6}, {255, 8191}, 850.0 / 6},
        {"min, both far", 0x5E, 2, {kFar, kFar}, {kFar, kFar}, {255, 8191}, {255, 8191}, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto program = [&](Corner in, Corner crit) {
            return Bytecode().range(0, 0, in.col, in.row).integer(int16_t(r.offset))
                .range(7, 0, crit.col, crit.row).fn(r.opcode).code();
        };
        auto evaluate = [&](const std::string &code, long *allocations) {
            char text[256] = "";
            ResultType result{0, 0, text};
            quireAllocFailAt(0, 0);
            EXPECT_EQ(q.ssEvalForm(25, 99, code.data(), &result), 0);
            *allocations = quireAllocCount();
            EXPECT_EQ(result.type, TYPE_NUMBER);
            return result.value;
        };
        long far = 0, cut = 0;
        double got = evaluate(program(r.input, r.criteria), &far);
        EXPECT_EQ(got, r.want);
        EXPECT_EQ(evaluate(program(r.inputCut, r.criteriaCut), &cut), r.want);
        EXPECT_EQ(far, cut);
        EXPECT_LE(far, 8191 * 6);  // a few per record in the grid
    }
}
