// Lookup and reference functions: table lookups, @INDEX, @CHOOSE, the range
// and cell questions, and @@.
#include <cstring>
#include <string>
#include <vector>

#include "eval/stack.h"
#include "postfix.h"
#include "sheetfile.h"

namespace {

// Evaluates formula text as typed into cell Z100, without storing it.
Outcome formula(CQuire &q, const std::string &text) {
    std::vector<char> buf(2048);
    std::strncpy(buf.data(), text.c_str(), buf.size() - 1);
    char out[256] = "untouched";
    ResultType r{0xEE, -99.0, out};
    short ok = q.ssCalcForm(25, 99, buf.data(), &r, 0);
    return {short(ok ? 0 : 1), r.type, r.value, out};
}

struct FormulaRow {
    const char *formula;
    Expect want;
};

}  // namespace

// The sheet:
//   A1 1     B1 10          D1 'pump   E1 100     G1 'a  H1 'b  I1 'c  J1 'd
//   A2 3     B2 'thirty     D2 'Valve  E2 200     G2 1   H2 2   I2 3   J2 NA
//   A3 5     B3 50          D3 ^Pipe   E3 NA
//   A4 7     B4 70          D4 'tank   E4 blank   G4 10  H4 20  I4 30  J4 40
//                                                 G5 'w  H5 'x  I5 'y  J5 'z
//   K1..K4: 1 9 2 3 (not ascending)   L1..L4: 'k1 'k2 'k3 'k4
//   M1..O3: 11 12 13 / 21 22 23 / 31 blank 33 (rows / columns)
//   D6 'B5 (an address)   D7 'rate   D8 'xyz   B5 42   D5 ERR label (bit 0x01)
class Lookup : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const double a[] = {1, 3, 5, 7};
        for (int r = 0; r < 4; ++r) q.ssPutValue(0, r, a[r]);
        q.ssPutValue(1, 0, 10);
        q.ssPutLabel(1, 1, "thirty");
        q.ssPutValue(1, 2, 50);
        q.ssPutValue(1, 3, 70);

        q.ssPutLabel(3, 0, "pump");
        q.ssPutLabel(3, 1, "Valve");
        q.ssPutLabel(3, 2, "^Pipe");
        q.ssPutLabel(3, 3, "tank");
        q.ssPutValue(4, 0, 100);
        q.ssPutValue(4, 1, 200);
        q.ssPutCellFlag(4, 2, CELL_NA);

        const char *heads[] = {"a", "b", "c", "d"};
        const char *lower[] = {"w", "x", "y", "z"};
        for (int c = 0; c < 4; ++c) {
            q.ssPutLabel(6 + c, 0, heads[c]);
            q.ssPutLabel(6 + c, 4, lower[c]);
            q.ssPutValue(6 + c, 3, 10 * (c + 1));
            if (c < 3) q.ssPutValue(6 + c, 1, c + 1);
        }
        q.ssPutCellFlag(9, 1, CELL_NA);

        const double k[] = {1, 9, 2, 3};
        const char *l[] = {"k1", "k2", "k3", "k4"};
        for (int r = 0; r < 4; ++r) {
            q.ssPutValue(10, r, k[r]);
            q.ssPutLabel(11, r, l[r]);
        }

        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (!(r == 2 && c == 1)) q.ssPutValue(12 + c, r, 10 * (r + 1) + c + 1);

        q.ssPutValue(1, 4, 42);
        q.ssPutLabel(3, 4, "pump");
        q.ssPutCellFlag(3, 4, CELL_TEXT | CELL_ERR);
        q.ssPutLabel(3, 5, "B5");
        q.ssPutLabel(3, 6, "rate");
        q.ssPutLabel(3, 7, "xyz");
    }
    void run(const FormulaRow *rows, size_t n) {
        for (size_t i = 0; i < n; ++i)
            expectOutcome(formula(q, rows[i].formula), rows[i].want, rows[i].formula);
    }
    template <size_t N>
    void run(const FormulaRow (&rows)[N]) {
        run(rows, N);
    }
};

TEST_F(Lookup, VlookupByNumber) {
    const FormulaRow rows[] = {
        {"@VLOOKUP(5,A1..B4,1)", num(50)},
        {"@VLOOKUP(6,A1..B4,1)", num(50)},
        {"@VLOOKUP(1,A1..B4,1)", num(10)},
        {"@VLOOKUP(3,A1..B4,1)", text("thirty")},
        {"@VLOOKUP(100,A1..B4,1)", num(70)},
        {"@VLOOKUP(0,A1..B4,1)", errResult()},
        {"@VLOOKUP(5,A1..B4,0)", num(5)},
        {"@VLOOKUP(5,B4..A1,1)", num(50)},
        // Stops before the first number above the key, sorted or not.
        {"@VLOOKUP(5,K1..L4,1)", text("k1")},
        {"@VLOOKUP(9,K1..L4,1)", text("k4")},
        // A blank key is 0: below the first number.
        {"@VLOOKUP(Z1,A1..B4,1)", errResult()},
        {"@VLOOKUP(@NA,A1..B4,1)", errResult()},
        {"@VLOOKUP(@ERR,A1..B4,1)", errResult()},
        {"@VLOOKUP(A1..A2,A1..B4,1)", errResult()},
        {"@VLOOKUP(5,7,1)", errResult()},
        {"@VLOOKUP(5,A1,1)", errResult()},
    };
    run(rows);
}

TEST_F(Lookup, VlookupByLabel) {
    const FormulaRow rows[] = {
        {"@VLOOKUP(\"PUMP\",D1..E4,1)", num(100)},
        {"@VLOOKUP(\"valve\",D1..E4,1)", num(200)},
        {"@VLOOKUP(\"pipe\",D1..E4,1)", naResult()},  // any prefix; the target is NA
        {"@VLOOKUP(\"tank\",D1..E4,1)", num(0)},      // last row; blank target
        {"@VLOOKUP(\"tank\",D1..E4,0)", text("tank")},
        {"@VLOOKUP(D2,D1..E4,1)", num(200)},          // the key from a label cell
        {"@VLOOKUP(\"absent\",D1..E4,1)", errResult()},
        {"@VLOOKUP(\"\",D1..E4,1)", errResult()},
        {"@VLOOKUP(\"pum\",D1..E4,1)", errResult()},  // equal, not a prefix
        {"@VLOOKUP(\"thirty\",A1..B4,0)", errResult()},  // only the first column is searched
        {"@VLOOKUP(\"pump\",D1..E4,2)", errResult()},
    };
    run(rows);
}

TEST_F(Lookup, Hlookup) {
    const FormulaRow rows[] = {
        {"@HLOOKUP(\"c\",G1..J2,1)", num(3)},
        {"@HLOOKUP(\"D\",G1..J2,1)", naResult()},
        {"@HLOOKUP(\"b\",G1..J2,0)", text("b")},
        {"@HLOOKUP(\"e\",G1..J2,1)", errResult()},
        {"@HLOOKUP(25,G4..J5,1)", text("x")},
        {"@HLOOKUP(40,G4..J5,1)", text("z")},
        {"@HLOOKUP(5,G4..J5,1)", errResult()},
        {"@HLOOKUP(25,G4..J5,2)", errResult()},  // beyond the last row
        {"@HLOOKUP(25,G4..J5,1.9)", text("x")},
    };
    run(rows);
}

// Offsets are floored; ERR for anything but a number >= 0 whose floor fits
// 16 bits.
TEST_F(Lookup, LookupOffsets) {
    const FormulaRow rows[] = {
        {"@VLOOKUP(5,A1..B4,1.9)", num(50)},
        {"@VLOOKUP(5,A1..B4,2)", errResult()},
        {"@VLOOKUP(5,A1..B4,-1)", errResult()},
        {"@VLOOKUP(5,A1..B4,-0.5)", errResult()},
        {"@VLOOKUP(5,A1..B4,Z1)", num(5)},  // blank: 0
        {"@VLOOKUP(5,A1..B4,\"1\")", errResult()},
        {"@VLOOKUP(5,A1..B4,@NA)", errResult()},
        {"@VLOOKUP(5,A1..IV4,65537)", errResult()},
        {"@VLOOKUP(5,A1..IV4,1E+300)", errResult()},
        {"@HLOOKUP(25,G4..J8192,70000)", errResult()},
    };
    run(rows);
}

TEST_F(Lookup, Index) {
    const FormulaRow rows[] = {
        {"@INDEX(M1..O3,0,0)", num(11)},
        {"@INDEX(M1..O3,2,1)", num(23)},
        {"@INDEX(M1..O3,1,2)", num(0)},  // blank target
        {"@INDEX(M1..O3,1.9,0.5)", num(12)},
        {"@INDEX(M1..O3,3,0)", errResult()},
        {"@INDEX(M1..O3,0,3)", errResult()},
        {"@INDEX(M1..O3,-1,0)", errResult()},
        {"@INDEX(M1..O3,0,-0.5)", errResult()},
        {"@INDEX(M1..O3,Z1,Z1)", num(11)},
        {"@INDEX(M1..O3,\"a\",0)", errResult()},
        {"@INDEX(M1..O3,0,@NA)", errResult()},
        {"@INDEX(M1,0,0)", errResult()},
        {"@INDEX(A1..A8192,0,-65536)", errResult()},  // would wrap to 0 in 16 bits
        {"@INDEX(D1..E4,1,2)", naResult()},
        {"@INDEX(D1..E4,0,1)", text("Valve")},
    };
    run(rows);
}

TEST_F(Lookup, Choose) {
    const FormulaRow rows[] = {
        {"@CHOOSE(0,10,20)", num(10)},
        {"@CHOOSE(1.9,10,20)", num(20)},
        {"@CHOOSE(2,10,20)", errResult()},
        {"@CHOOSE(-1,10,20)", errResult()},
        {"@CHOOSE(-0.5,10,20)", errResult()},
        {"@CHOOSE(1,10,\"abc\",30)", text("abc")},
        {"@CHOOSE(0,D2,1)", text("Valve")},
        {"@CHOOSE(1,1,@NA)", naResult()},
        {"@CHOOSE(0,@ERR)", errResult()},
        {"@CHOOSE(0,Z1,1)", errResult()},  // a blank element
        {"@CHOOSE(0,A1..A2,1)", errResult()},
        {"@CHOOSE(Z1,7,8)", num(7)},
        {"@CHOOSE(\"0\",7,8)", errResult()},
        {"@CHOOSE(@NA,7,8)", errResult()},
        // The result stands where the arguments were.
        {"@SUM(100,@CHOOSE(1,10,20),1000)", num(1120)},
    };
    run(rows);
}

// Each result stands where its arguments were, on the ERR paths too: the
// enclosing call still finds its other arguments.
TEST_F(Lookup, ResultsReplaceTheirArguments) {
    const FormulaRow rows[] = {
        {"@SUM(1000,@VLOOKUP(5,A1..B4,1),1)", num(1051)},
        {"@SUM(1000,@ISERR(@VLOOKUP(0,A1..B4,1)),1)", num(1002)},
        {"@SUM(1000,@HLOOKUP(\"c\",G1..J2,1),1)", num(1004)},
        {"@SUM(1000,@ISERR(@HLOOKUP(\"q\",G1..J2,1)),1)", num(1002)},
        {"@SUM(1000,@INDEX(M1..O3,0,0),1)", num(1012)},
        {"@SUM(1000,@ISERR(@INDEX(M1..O3,9,0)),1)", num(1002)},
        {"@SUM(1000,@ISERR(@CHOOSE(5,1,2)),1)", num(1002)},
        {"@SUM(1000,@COLS(A1..B2),@ROWS(A1..A5),1)", num(1008)},
        {"@SUM(1000,@CELL(\"row\",A3),1)", num(1004)},
        {"@SUM(1000,@ISERR(@CELL(\"x\",A3)),1)", num(1002)},
        {"@SUM(1000,@ABS(A3),@CELLPOINTER(\"col\"),1)", num(1007)},
        {"@SUM(1000,@@(\"B5\"),1)", num(1043)},
        {"@SUM(1000,@ISERR(@@(\"?\")),1)", num(1002)},
    };
    run(rows);
}

TEST_F(Lookup, ColsAndRows) {
    const FormulaRow rows[] = {
        {"@COLS(B2..D9)", num(3)},
        {"@ROWS(B2..D9)", num(8)},
        {"@COLS(D9..B2)", num(3)},
        {"@ROWS(A1..IV8192)", num(8192)},
        {"@COLS(B2)", errResult()},
        {"@ROWS(5)", errResult()},
        {"@COLS(\"B2..D9\")", errResult()},
    };
    run(rows);
}

TEST_F(Lookup, CellAttributes) {
    q.ssPutLabel(27, 9, "^ctr");                    // AB10
    q.ssPutCellFormulaStr(27, 10, 127, "+A1*2");    // AB11
    q.ssPutCellBlank(27, 11, 2);                    // AB12: nothing but a format
    q.ssPutCellFlag(27, 12, CELL_ERR);              // AB13: bare ERR
    q.ssPutCellFlag(27, 13, CELL_NA);               // AB14: bare NA
    const FormulaRow rows[] = {
        {"@CELL(\"ADDRESS\",AB10)", text("$AB$10")},
        {"@CELL(\"aDdReSs\",AB10..AB10)", text("$AB$10")},
        {"@CELL(\"row\",AB10)", num(10)},
        {"@CELL(\"COL\",AB10)", num(28)},
        {"@CELL(\"address\",B2..D9)", text("$B$2")},
        {"@CELL(\"contents\",AB10)", text("ctr")},
        {"@CELL(\"contents\",A3)", num(5)},
        {"@CELL(\"contents\",E3)", naResult()},
        {"@CELL(\"contents\",Z1)", num(0)},
        {"@CELL(\"type\",Z1)", text("b")},
        {"@CELL(\"type\",A1)", text("v")},
        {"@CELL(\"type\",AB11)", text("v")},
        {"@CELL(\"type\",AB10)", text("l")},
        {"@CELL(\"type\",AB12)", text("?")},
        {"@CELL(\"prefix\",AB10)", text("^")},
        {"@CELL(\"prefix\",D1)", text("'")},
        {"@CELL(\"prefix\",A1)", text(" ")},
        {"@CELL(\"prefix\",AB11)", text(" ")},
        {"@CELL(\"prefix\",Z1)", text(" ")},
        {"@CELL(\"prefix\",AB12)", text(" ")},
        {"@CELL(\"prefix\",AB13)", text(" ")},
        {"@CELL(\"prefix\",AB14)", text(" ")},
        {"@CELL(\"width\",AB10)", errResult()},
        {"@CELL(5,AB10)", errResult()},
        {"@CELL(@NA,AB10)", errResult()},
    };
    run(rows);
}

// Formula entry writes a single cell as a range; bytecode from elsewhere
// may hold the cell itself, which is taken only when it holds a number. A
// number in its place names no cell.
TEST_F(Lookup, CellReferenceForms) {
    const Row rows[] = {
        {"a cell holding a number", "\"row\" A3 @CELL", num(3)},
        {"a cell holding a label", "\"row\" D1 @CELL", errResult()},
        {"a blank cell", "\"row\" Z1 @CELL", errResult()},
        {"a number", "\"row\" 5 @CELL", errResult()},
        {"a string", "\"row\" \"A3\" @CELL", errResult()},
    };
    for (const Row &r : rows)
        expectOutcome(evaluate(q, r.program), r.want, std::string(r.name) + ": " + r.program);
}

// The cell pointer is the existing cell read last, the attribute's own cell
// included.
TEST_F(Lookup, CellPointer) {
    const Row rows[] = {
        {"after reading A3", "A3 @ABS \"address\" @CELLPOINTER", text("$A$3")},
        {"the attribute's own cell", "D7 @CELLPOINTER", num(7)},  // D7 holds 'row
        {"a number attribute", "5 @CELLPOINTER", errResult()},
        {"an unknown attribute", "\"width\" @CELLPOINTER", errResult()},
    };
    q.ssPutLabel(3, 6, "row");
    for (const Row &r : rows)
        expectOutcome(evaluate(q, r.program), r.want, std::string(r.name) + ": " + r.program);

    // Before any cell has been located the pointer is (-1, -1), which
    // addresses the last cell and counts as row and column 0.
    CQuire fresh;
    ASSERT_NE(fresh.sslib_new(), nullptr);
    ASSERT_EQ(fresh.cacheCol, -1);
    expectOutcome(evaluate(fresh, "\"address\" @CELLPOINTER"), text("$IV$8192"), "fresh address");
    expectOutcome(evaluate(fresh, "\"row\" @CELLPOINTER"), num(0), "fresh row");
    expectOutcome(evaluate(fresh, "\"type\" @CELLPOINTER"), text("b"), "fresh type");
    fresh.sslib_close();
}

TEST(CellAddress, AbsoluteAddressTexts) {
    CQuire q;
    struct {
        short col, row;
        const char *want;
    } cases[] = {
        {0, 0, "$A$1"},     {25, 0, "$Z$1"},       {26, 0, "$AA$1"},    {27, 9, "$AB$10"},
        {51, 99, "$AZ$100"}, {255, 8191, "$IV$8192"}, {256, 8192, "$A$1"}, {-1, -1, "$IV$8192"},
    };
    for (const auto &c : cases) {
        char buf[16];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_STREQ(q.ssCellAddr(buf, c.col, c.row), c.want) << c.col << "," << c.row;
    }
}

TEST_F(Lookup, LabelSearch) {
    struct {
        RangeType range;
        const char *key;
        unsigned short direction;
        short want;
    } cases[] = {
        {{3, 0, 4, 7}, "TANK", 0, 3},
        {{3, 1, 4, 7}, "pump", 0, -1},      // D5's 'pump carries ERR
        {{3, 0, 4, 7}, "pipe", 0, 2},       // after any prefix
        {{4, 0, 4, 7}, "tank", 0, -1},      // only the first column
        {{6, 0, 9, 1}, "C", 1, 8},
        {{6, 1, 9, 1}, "c", 1, -1},         // only the first row
        {{3, 0, 4, 7}, "", 0, -1},
        {{3, 0, 4, 7}, "tank", 2, -1},
        {{3, 8000, 3, 32767}, "pump", 0, -1},  // past the grid: ends, finds nothing
    };
    for (auto &c : cases) {
        EXPECT_EQ(q.ssLblSearch(&c.range, c.key, c.direction), c.want)
            << c.key << " dir " << c.direction;
    }
}

TEST_F(Lookup, AtAt) {
    ASSERT_EQ(wkslr_define(q.fileContext, "RATE", 4, 1, 4, 1), 0);  // E2
    const FormulaRow rows[] = {
        {"@@(D6)", num(42)},
        {"@@(\"b5\")", num(42)},
        {"@@(\"$B$5\")", num(42)},
        {"@@(\"B5..C9\")", num(42)},
        {"@@(D7)", num(200)},  // a range name
        {"@@(\"D1\")", text("pump")},
        {"@@(\"E3\")", naResult()},
        {"@@(\"Z1\")", num(0)},
        {"@@(D8)", errResult()},
        {"@@(5)", errResult()},
        {"@@(B5)", errResult()},  // a number cell, not an address text
        {"@@(\"\")", errResult()},
        {"@@(\"<<costs.qsf>>B7\")", errResult()},
        {"@@(\"<<costs>B7\")", errResult()},
        {"@@(@NA)", errResult()},
    };
    run(rows);
    wkslr_delete(q.fileContext, "RATE");
}

TEST(LinkedCells, OnlyTextsStartingWithTwoAnglesNameAnotherWorksheet) {
    short type = 77;
    double value = 7;
    char marker[] = "m";
    char *out = marker;
    char local[] = "B7";
    EXPECT_EQ(gAtAtForeignCell(local, &type, &value, &out), 0);
    EXPECT_EQ(type, 77);
    EXPECT_EQ(out, marker);
    char foreign[] = "<<costs.qsf>>B7";
    EXPECT_EQ(gAtAtForeignCell(foreign, &type, &value, &out), 1);
    EXPECT_EQ(type, 254);
}

// Called directly with the wrong count, every handler of this family that
// checks it reports unusable.
TEST_F(Lookup, WrongArgumentCountIsUnusable) {
    using Handler = short (CQuire::*)(unsigned char *, short *, short, ResultType *);
    struct {
        const char *name;
        Handler h;
        short argc;
    } cases[] = {
        {"VLOOKUP", &CQuire::ssAtVLOOKUP, 2}, {"HLOOKUP", &CQuire::ssAtHLOOKUP, 4},
        {"INDEX", &CQuire::ssAtINDEX, 2},     {"CHOOSE", &CQuire::ssAtCHOOSE, 1},
        {"COLS", &CQuire::ssAtCOLS, 2},       {"ROWS", &CQuire::ssAtROWS, 0},
        {"CELL", &CQuire::ssAtCELL, 1},       {"CELLPOINTER", &CQuire::ssAtCELLPOINTER, 2},
        {"AT", &CQuire::ssAtAT, 2},
    };
    for (const auto &c : cases) {
        std::vector<unsigned char> stack(evalstack::kSize);
        short top = evalstack::kEmptyTop;
        for (int i = 0; i < 4; ++i) evalstack::pushInteger(q, stack.data(), &top, 1);
        char buf[256];
        ResultType r{0, 0, buf};
        (q.*c.h)(stack.data(), &top, c.argc, &r);
        EXPECT_EQ(r.type, TYPE_UNUSABLE) << c.name;
    }
    // Through the evaluator: a count byte of 1 for @CHOOSE fails the formula.
    expectOutcome(evaluate(q, "0 @CHOOSE/1"), fails(), "@CHOOSE/1");
}
