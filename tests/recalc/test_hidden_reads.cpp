// Formulas that read cells their bytecode does not name: a database
// function's field column outside its input and its formula criteria, the
// cell an @@ address names, a cell of another worksheet. An update
// recalculation after a host's change must give what a full one gives.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "quire_test.h"
#include "scratch_dir.h"

namespace {

// A worksheet typed in as a host's grid does it: 1-based grid coordinates
// hidden behind 0-based ones, with the host's marking after each change.
class HostSheet : public EngineTest {
protected:
    void put(CQuire &e, int col, int row, const std::string &text) {
        GRIDCELL cell{};
        std::strncpy(cell.text, text.c_str(), sizeof cell.text - 1);
        ASSERT_GE(e.sslib_put_data_into_SS(short(col + 1), short(row + 1), &cell, -1), 0) << text;
    }
    void put(int col, int row, const std::string &text) { put(q, col, row, text); }
    // A value changed by the host, its dependents marked.
    void change(int col, int row, const std::string &text) {
        put(col, row, text);
        q.ssCellToCalc(short(col), short(row));
    }
    double value(int col, int row) { return q.ssGetValue(short(col), short(row)); }
};

// Every cell's value as ssGetCellValue gives it, as one comparable text.
std::string snapshot(CQuire &q, int cols, int rows) {
    std::string s;
    for (short c = 0; c < cols; ++c)
        for (short r = 0; r < rows; ++r) {
            double v = 0;
            char *t = nullptr;
            const unsigned char type = q.ssGetCellValue(c, r, &v, &t);
            s += std::to_string(type) + ":" + std::to_string(v) + ":" + (t ? t : "") + " ";
        }
    return s;
}

// The update just run left what a full recalculation gives.
void expectUpdateIsFull(CQuire &q, int cols, int rows, const std::string &where = "") {
    const std::string updated = snapshot(q, cols, rows);
    q.sslib_recalc(1);
    EXPECT_EQ(updated, snapshot(q, cols, rows)) << where;
}

}  // namespace

using HiddenReads = HostSheet;

// The field column of the database function lies two columns right of its
// one-column input, chosen by the offset in H8; a chain in row 12 leads to
// it from H8.
TEST_F(HiddenReads, DatabaseFieldColumnOutsideTheInputFollowsItsChain) {
    put(5, 11, "@MAX(E12,$H$8)+1");       // F12
    put(6, 11, "@MAX(F12,$F12)+1");       // G12
    put(7, 11, "@MAX(G12,F3)+1");         // H12
    put(0, 5, "@DAVG($F$8..$F12,$H$8,G$12..D$8)");  // A6
    q.sslib_recalc(1);
    EXPECT_EQ(value(0, 5), 1);  // offset 0: F12
    change(7, 7, "2.5");        // H8: the offset reaches column H
    q.sslib_recalc(0);
    EXPECT_EQ(value(0, 5), 5.5);
    expectUpdateIsFull(q, 9, 13);
    change(7, 7, "2");  // H8 again: column H stays read, its chain moves on
    q.sslib_recalc(0);
    EXPECT_EQ(value(0, 5), 5);
    expectUpdateIsFull(q, 9, 13);
}

// The same with a constant offset, and a formula criterion whose relative
// reference follows the records into a column outside the input.
TEST_F(HiddenReads, DatabaseReadsOfConstantOffsetsAndFormulaCriteria) {
    put(0, 0, "name");
    put(1, 0, "cost");
    for (int r = 1; r <= 4; ++r) {
        put(0, r, "p" + std::to_string(r));
        put(1, r, std::to_string(r * 10));
        put(3, r, "+$J$1*" + std::to_string(r));  // D2..D5: the field column
        put(4, r, "+$J$2+" + std::to_string(r));  // E2..E5: read by the criterion
    }
    put(9, 0, "1");
    put(9, 1, "0");
    put(6, 0, "cost");   // G1: criteria header naming the field "cost"
    put(6, 1, "+E2>2");  // G2: E2 for the first record, E3 for the next ...
    put(7, 6, "@DSUM(A1..B5,3,G1..G2)");  // H7
    put(11, 0, "+L1+1");                   // L1 counts the evaluations of every formula
    q.sslib_recalc(1);
    EXPECT_EQ(value(7, 6), 3 + 4);  // records 3 and 4: E4 = 3, E5 = 4
    const double evaluations = value(11, 0);
    change(9, 0, "10");  // J1: the field cells D2..D5
    q.sslib_recalc(0);
    EXPECT_EQ(value(7, 6), 70);
    EXPECT_EQ(value(11, 0), evaluations);  // the reads stayed: no evaluation of everything
    expectUpdateIsFull(q, 10, 8);
    change(9, 1, "2");  // J2: every criterion read moves past 2
    q.sslib_recalc(0);
    EXPECT_EQ(value(7, 6), 100);
    expectUpdateIsFull(q, 10, 8);
}

// @VLOOKUP, @HLOOKUP and @INDEX read inside their table only: an offset past
// it is ERR, so the cells beyond it are no reads, and the table's own cells
// are ordered and marked as references.
TEST_F(HiddenReads, LookupsReadInsideTheirTableOnly) {
    for (int r = 0; r < 3; ++r) {
        put(0, r, std::to_string(r + 1));
        put(1, r, "+$F$1*" + std::to_string(r + 1));  // B1..B3 in the table
        put(2, r, "+$F$1+100");                          // C1..C3 just past it
    }
    put(5, 0, "1");
    struct Case {
        const char *formula;
        double before, after;  // with F1 = 1, then 2; -1 = ERR
    } cases[] = {
        {"@VLOOKUP(2,A1..B3,1)", 2, 4},
        {"@VLOOKUP(2,A1..B3,2)", -1, -1},
        {"@HLOOKUP(5,A1..B3,2)", 3, 6},
        {"@HLOOKUP(5,A1..B3,3)", -1, -1},
        {"@INDEX(A1..B3,1,2)", 3, 6},
        {"@INDEX(A1..B3,2,0)", -1, -1},
    };
    for (int i = 0; i < int(sizeof cases / sizeof cases[0]); ++i) put(4, 5 + i, cases[i].formula);
    q.sslib_recalc(1);
    change(5, 0, "2");
    q.sslib_recalc(0);
    for (int i = 0; i < int(sizeof cases / sizeof cases[0]); ++i) {
        SCOPED_TRACE(cases[i].formula);
        double v = 0;
        char *t;
        const unsigned char type = q.ssGetCellValue(4, short(5 + i), &v, &t);
        if (cases[i].after < 0) {
            EXPECT_EQ(type, 254);
        } else {
            EXPECT_EQ(v, cases[i].after);
        }
    }
    expectUpdateIsFull(q, 6, 12);
}

// @@ reads the cell its address names: changes of that cell reach it, and a
// new address moves its read (and its place in the order) with it.
TEST_F(HiddenReads, IndirectReferenceFollowsItsTarget) {
    put(0, 0, "@@(B1)+1");  // A1, entered before its targets
    put(1, 0, "C5");         // B1: the address
    put(2, 4, "+D5*2");      // C5
    put(2, 5, "+D5*3");      // C6
    put(3, 4, "1");          // D5
    put(0, 1, "@@(\"C6\")");  // A2: an address written in the formula
    put(5, 0, "+F1+1");       // F1 counts the evaluations of every formula
    q.sslib_recalc(1);
    EXPECT_EQ(value(0, 0), 3);
    const double evaluations = value(5, 0);
    change(3, 4, "5");
    q.sslib_recalc(0);
    EXPECT_EQ(value(0, 0), 11);
    EXPECT_EQ(value(0, 1), 15);
    EXPECT_EQ(value(5, 0), evaluations);  // reads as before: only the readers of D5
    expectUpdateIsFull(q, 4, 6);
    change(1, 0, "C6");  // a new address
    q.sslib_recalc(0);
    EXPECT_EQ(value(0, 0), 16);
    change(3, 4, "2");  // and its target's input
    q.sslib_recalc(0);
    EXPECT_EQ(value(0, 0), 7);
    expectUpdateIsFull(q, 4, 6);
    // The walk sees the read: the formula reads C6 now, not C5.
    EXPECT_EQ(q.ssIsCellRefered(0, 0, 2, 5), 1);
    EXPECT_EQ(q.ssIsCellRefered(0, 0, 2, 4), 0);
}

// @CELL answers for the first corner of its written reference, and
// @CELLPOINTER for the cell the formula read last (or its own): reads
// ordering sees already.
TEST_F(HiddenReads, CellQuestionsReadWrittenReferences) {
    put(1, 0, "+D1*2");                          // B1
    put(3, 0, "1");                              // D1
    put(0, 0, "@CELL(\"contents\",B1..B1)+1");   // A1
    put(0, 1, "+B1*0+@CELLPOINTER(\"contents\")");  // A2: B1 was read last
    put(0, 2, "@CELLPOINTER(\"row\")");          // A3: its own row
    q.sslib_recalc(1);
    change(3, 0, "4");
    q.sslib_recalc(0);
    EXPECT_EQ(value(0, 0), 9);
    EXPECT_EQ(value(0, 1), 8);
    EXPECT_EQ(value(0, 2), 3);
    expectUpdateIsFull(q, 4, 3);
}

// A cell of another open worksheet: nothing here changes when it does, so
// every update recalculation evaluates the formula and what reads it. A link
// back to this worksheet itself is an ordinary read.
TEST_F(HiddenReads, LinkedWorksheetReadsAreVolatile) {
    ScratchDir dir;
    CQuire other;
    ASSERT_NE(other.sslib_new(), nullptr);
    const std::string otherName = dir.path("rates.qsf"), ownName = dir.path("own.qsf");
    other.ssPutValue(1, 1, 2);
    other.sslib_save(const_cast<char *>(otherName.c_str()));
    q.ssPutValue(5, 5, 0);
    q.sslib_save(const_cast<char *>(ownName.c_str()));

    put(0, 0, "@@(\"<<" + otherName + ">>B2\")+1");  // A1
    put(0, 1, "+A1*10");                               // A2
    put(0, 2, "@@(\"<<" + ownName + ">>C1\")+1");     // A3, entered before C1
    put(2, 0, "+D1*2");                                // C1
    put(3, 0, "1");                                    // D1
    q.sslib_recalc(1);
    EXPECT_EQ(value(0, 1), 30);
    EXPECT_EQ(value(0, 2), 3);
    other.ssPutValue(1, 1, 4);
    q.sslib_recalc(0);
    EXPECT_EQ(value(0, 0), 5);
    EXPECT_EQ(value(0, 1), 50);
    change(3, 0, "3");
    q.sslib_recalc(0);
    EXPECT_EQ(value(0, 2), 7);
    expectUpdateIsFull(q, 4, 3);
    other.sslib_close();
}

// ---- random sheets ---------------------------------------------------------------

namespace {

// Column A holds numbers 0-3, column B addresses for @@ (into columns A, C
// and D), row 1 field names. A formula in column c reads only cells left of
// it, through every kind of read, so the sheet has no circle and a full
// recalculation is a fixed point. Rows 14 and 15 of columns B and C hold
// criteria: one naming no field, one a formula criterion on column D.
constexpr int kCols = 10, kRows = 16, kRecords = 12;

std::string cellName(int col, int row) { return std::string(1, char('A' + col)) + std::to_string(row + 1); }

std::string randomFormula(std::mt19937 &rng, int col, const std::string &linked) {
    auto pick = [&](int bound) { return int(rng() % unsigned(bound)); };
    auto left = [&] { return cellName(pick(col), 1 + pick(kRecords - 1)); };
    auto offsetArg = [&] { return pick(2) ? std::to_string(pick(4)) : cellName(0, 1 + pick(kRecords - 1)); };
    // Narrow inputs: offsets up to 3 reach the formulas of columns C and D.
    const std::string input = "A1.." + cellName(pick(2), kRecords - 1);
    const char *dbs[] = {"@DSUM", "@DAVG", "@DCOUNT", "@DMAX"};
    switch (pick(col >= 5 ? 11 : 3)) {
        case 0: return "+" + left() + "+" + left();
        case 1: return "@SUM(" + cellName(pick(col), 1) + ".." + cellName(col - 1, kRecords - 1) + ")";
        case 2: return "@INDEX(A2.." + cellName(col - 1, kRecords - 1) + "," + offsetArg() + "," + left() + ")";
        case 3:
        case 4:
            return std::string(dbs[pick(4)]) + "(" + input + "," + offsetArg() + "," +
                   (pick(2) ? "B14..B15" : "C14..C15") + ")";
        case 5: return "@@(" + cellName(1, 1 + pick(kRecords - 1)) + ")+1";
        case 6: return "@VLOOKUP(" + left() + ",A2.." + cellName(col - 1, kRecords - 1) + "," + offsetArg() + ")";
        case 7: return "@@(\"" + linked + "\")+" + left();
        case 8: return "@HLOOKUP(" + left() + ",A2.." + cellName(col - 1, kRecords - 1) + "," + offsetArg() + ")";
        case 9: {
            const std::string at = left();
            return "@CELL(\"contents\"," + at + ".." + at + ")";
        }
        default: return "+" + left() + "*0+@CELLPOINTER(\"contents\")";
    }
}

}  // namespace

TEST_F(HiddenReads, RandomUpdatesMatchAFullRecalculation) {
    ScratchDir dir;
    CQuire other;
    ASSERT_NE(other.sslib_new(), nullptr);
    const std::string otherName = dir.path("linked.qsf");
    other.ssPutValue(0, 0, 1);
    other.sslib_save(const_cast<char *>(otherName.c_str()));
    const std::string linked = "<<" + otherName + ">>A1";
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int bound) { return int(rng() % unsigned(bound)); };
        auto address = [&] { return cellName("ACD"[pick(3)] - 'A', 1 + pick(kRecords - 1)); };
        CQuire e;
        ASSERT_NE(e.sslib_new(), nullptr);
        for (int c = 0; c < kCols; ++c) put(e, c, 0, "f" + std::to_string(c));
        for (int r = 1; r < kRecords; ++r) {
            put(e, 0, r, std::to_string(pick(4)));
            put(e, 1, r, address());
        }
        put(e, 1, 13, "zz");
        put(e, 2, 13, "f0");
        put(e, 2, 14, "+D2>1");  // follows the records down column D
        // Formulas entered in random order, so that ordering has work to do.
        std::vector<std::pair<int, int>> places;
        for (int c = 2; c < kCols; ++c)
            for (int r = 1; r < kRecords; ++r) places.push_back({c, r});
        std::shuffle(places.begin(), places.end(), rng);
        for (auto [c, r] : places) put(e, c, r, randomFormula(rng, c, linked));
        e.sslib_recalc(pick(2));
        for (int step = 0; step < 12; ++step) {
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            for (int k = 1 + pick(3); k > 0; --k) {
                switch (pick(4)) {
                    case 0: other.ssPutValue(0, 0, pick(9)); break;
                    case 1: {
                        const int r = 1 + pick(kRecords - 1);
                        put(e, 1, r, address());
                        e.ssCellToCalc(1, short(r));
                        break;
                    }
                    default: {
                        const int r = 1 + pick(kRecords - 1);
                        put(e, 0, r, std::to_string(pick(4)));
                        e.ssCellToCalc(0, short(r));
                        break;
                    }
                }
            }
            e.sslib_recalc(0);
            expectUpdateIsFull(e, kCols, kRows, where);
            if (::testing::Test::HasFailure()) break;
        }
        e.sslib_close();
        if (::testing::Test::HasFailure()) break;
    }
    other.sslib_close();
}
