// The out-of-memory sweep over every public operation of the in-memory
// engine that allocates: each is run failing its 1st, 2nd, ... allocation,
// once and from then on, until it completes (see oom_sweep.h). Each test
// prints the allocations its operations reach.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "oom_sweep.h"
#include "quire_test.h"
#include "sheetfile.h"

namespace {

// Describes each allocating operation as an OomOperation and lets oomSweep run it under failing
// allocations. An entry gives a label, a function that prepares the sheet, the operation itself,
// the results a failed run may return and the routine names it may report; some add a check after
// failure and a clean-up. The tests build lists of entries and pass them to sweepAll. The name
// sets come first and grow by union, from creating a cell, through storing and evaluating
// formulas, to entering one from text.
const std::set<std::string> kCellNames = {"sslib_alloc_one_block", "sslib_alloc_one_row",
                                          "sslib_alloc_one_cell"};
// What storing a formula may report.
const std::set<std::string> kStoreNames = {"sslib_alloc_one_block", "sslib_alloc_one_row",
                                           "sslib_alloc_one_cell", "ssAddToFormTbl",
                                           "sslib_alloc_form_tab", "sslib_alloc_recalc_tab",
                                           "ssPutLabel", "ssPutCellFormulaBin"};
// What evaluating a formula may report, whatever its functions.
const std::set<std::string> kEvalNames = {"ssEvalForm", "ssFileEvalFunc", "ssFileLogical",
                                          "ssAtIRR::Barray", "ssAtIRR::Crray",
                                          "ssMakeValArray::ValArray", "ssFormCmp",
                                          "ssEvalCellValue"};

// Gives the union of the sets. A name that occurs in several of them is kept once, so overlapping
// lists can be joined freely.
std::set<std::string> join(std::initializer_list<std::set<std::string>> sets) {
    std::set<std::string> all;
    for (const auto &s : sets) all.insert(s.begin(), s.end());
    return all;
}

// A recalculation evaluates and stores results, texts among them.
const std::set<std::string> kRecalcNames = join({kEvalNames, {"ssPutLabel"}});

// Entering a formula as text translates, evaluates and stores it, so a failure in any of these
// steps may be reported. Objects at namespace scope are initialised in the order they are defined
// in a source file, so the joined sets have to stay below the ones they are built from.
const std::set<std::string> kEntryNames =
    join({kStoreNames, kEvalNames, {"ssStrToFormula", "ssCalcForm"}});

// ASSERT_NE returns from the function it stands in, which therefore must return void. It does not
// stop the caller.
void newSheet(CQuire &q) { ASSERT_NE(q.sslib_new(), nullptr); }

void sweepAll(const std::vector<OomOperation> &ops) {
    long total = 0;
    for (const OomOperation &op : ops) {
        OomSweepResult r = oomSweep(op);
        // The counts are added up per operation, so an allocation reached by two operations counts
        // twice in the final line.
        total += r.allocations;
        std::printf("  %-44s %4ld allocations, %zu routine names\n", op.label.c_str(),
                    r.allocations, r.namesSeen.size());
    }
    std::printf("  %ld allocation sites reached over %zu operations\n", total, ops.size());
}

// Translates formula text with wksfe, passing col and row as the formula's place, and returns the
// bytecode as a string. The bytecode starts with a two-byte length that does not count itself,
// hence the 2 added at the end.
std::string code(const char *text, short col = 0, short row = 0) {
    char buf[2048];
    EXPECT_EQ(wksfe(0, col, row, text, buf, sizeof buf), 0) << text;
    // The low byte comes first: bytes 0x05 0x01 mean 261, and the string returned has 263 bytes.
    // Without the casts to unsigned char a byte of 0x80 or more could turn negative and spoil the
    // sum.
    size_t length = size_t((unsigned char)buf[0] | ((unsigned char)buf[1] << 8));
    return std::string(buf, length + 2);
}

// A sheet with a number table, labels, dates, a database and its criteria,
// for the formulas of every @function family.
//        A     B       C        D       E     F
//   1    1    'Pump   'NAME    'COST           'COST
//   2    2    'pipe   'Pump     100            100
//   3    3    'tank   'pipe     200
//   4   -4            'tank     300
void familySheet(CQuire &q) {
    newSheet(q);
    // A1 to A4 become 1, 2, 3 and -4. The negative value gives @ABS a sign to remove and @IRR a
    // flow in both directions.
    for (short r = 0; r < 4; ++r) q.ssPutValue(0, r, r < 3 ? r + 1 : -4);
    q.ssPutLabel(1, 0, "Pump");
    q.ssPutLabel(1, 1, "pipe");
    q.ssPutLabel(1, 2, "tank");
    q.ssPutLabel(2, 0, "NAME");
    q.ssPutLabel(3, 0, "COST");
    const char *names[] = {"Pump", "pipe", "tank"};
    for (short r = 1; r <= 3; ++r) {
        // Row index 1 takes names[0], because the first row holds the column headings; the costs
        // beside them are 100, 200 and 300.
        q.ssPutLabel(2, r, names[r - 1]);
        q.ssPutValue(3, r, 100.0 * r);
    }
    q.ssPutLabel(5, 0, "COST");
    q.ssPutCellFormulaStr(5, 1, 127, "+D2>=200");  // a formula criterion
}

// label names the family in the printed list; formula is the text that familyOperation translates
// for cell H1.
struct Family {
    const char *label;
    const char *formula;
};

// A result as the sweep compares it: the type, and the number or the text.
struct Evaluated {
    short rc;
    unsigned char type;
    double value;
    std::string text;
    // Two NaN results count as equal here. The plain comparison would make such a result differ
    // even from itself, and the run would look wrong.
    bool operator==(const Evaluated &o) const {
        return rc == o.rc && type == o.type && text == o.text &&
               (value == o.value || (std::isnan(value) && std::isnan(o.value)));
    }
};

// Evaluates at column 7, row 0, which is H1, without entering the formula in the sheet. The
// result's text points into the local buffer, so it is copied into a string before the function
// returns, and only for a text result.
Evaluated evaluateAt(CQuire &q, const std::string &program) {
    char text[256] = "";
    ResultType result{0, 0, text};
    short rc = q.ssEvalForm(7, 0, program.data(), &result);
    return {rc, result.type, result.value, result.type == TYPE_TEXT ? text : ""};
}

// Each family's formula evaluated at H1. With an allocation failing, the
// evaluation fails or gives ERR; otherwise it gives what it gives with
// memory to spare.
OomOperation familyOperation(const Family &f) {
    // The formula is translated while the list of operations is being built, before any sweep
    // starts, so the sweep covers the evaluation alone. The lambda holds its own share of the
    // program, which keeps it alive after this function has returned.
    auto program = std::make_shared<std::string>(code(f.formula, 7, 0));
    Evaluated want;
    {
        // The reference result comes from an engine of its own with the same sheet, closed again
        // before the sweep.
        CQuire q;
        familySheet(q);
        want = evaluateAt(q, *program);
        q.sslib_close();
    }
    EXPECT_EQ(want.rc, 0) << f.formula;
    // A formula that gave ERR with memory to spare would be useless here, since a run gives ERR as
    // one of its permitted signs of failure.
    EXPECT_NE(want.type, TYPE_ERR_RESULT) << f.formula;
    return {std::string("ssEvalForm ") + f.label, familySheet,
            [program, want](CQuire &q) {
                Evaluated got = evaluateAt(q, *program);
                if (got.rc != 0) return 1L;
                if (got.type == TYPE_ERR_RESULT) return 2L;
                // 1 and 2 are the failures allowed below. A result that claims success but differs
                // from the reference gives -1, which is not among them, so a wrong value cannot
                // pass as a reported failure.
                return got == want ? 0L : -1L;
            },
            {1, 2}, kEvalNames};
}

// A chain and a fan-in of formulas over A1, entered out of order.
void formulaSheet(CQuire &q) {
    newSheet(q);
    q.ssPutValue(0, 0, 2);
    // B4 needs B3 and B3 needs B2, yet they are entered in the opposite order, so a recalculation
    // that simply followed the order of entry would use old values.
    q.ssPutCellFormulaStr(1, 3, 127, "+B3+1");            // B4 = B3 + 1
    q.ssPutCellFormulaStr(1, 2, 127, "+B2*2");            // B3 = B2 * 2
    q.ssPutCellFormulaStr(1, 1, 127, "+A1+10");           // B2 = A1 + 10
    q.ssPutCellFormulaStr(2, 0, 127, "@SUM(B2..B4)+A1");  // C1
    // C2 joins two texts, which brings a label result into the recalculation: with A1 at 3 it is
    // "X3.0".
    q.ssPutCellFormulaStr(2, 1, 127, "@UPPER(\"x\")&@STRING(A1,1)");
    q.ssPutValue(0, 0, 3);  // results now stale: B2 13, B3 26, B4 27, C1 69
}

// A cell without a label gives an empty string, so comparing it with an expected label fails
// cleanly.
std::string labelOf(CQuire &q, short col, short row) {
    char text[256];
    return q.ssGetCellLabel(col, row, text) ? text : "";
}

// Traced from A1 = 3: B2 is 3 + 10 = 13, B3 is 13 * 2 = 26, B4 is 26 + 1 = 27, and C1 is 13 + 26 +
// 27 + 3 = 69. The label is compared with its stored apostrophe. The answer is 1 if all of them
// hold and otherwise 0, which the recalculation entries list as a failure.
long formulaSheetIsRight(CQuire &q) {
    return q.ssGetValue(1, 1) == 13 && q.ssGetValue(1, 2) == 26 && q.ssGetValue(1, 3) == 27 &&
           q.ssGetValue(2, 0) == 69 && labelOf(q, 2, 1) == "'X3.0";
}

// After a failed recalculation, a recalculation gives the right values.
void recalcRepairs(CQuire &q) {
    q.ssRecalc(1);
    EXPECT_TRUE(formulaSheetIsRight(q));
    expectEngineWorks(q);
}

// Clears the whole record before copying, so nothing undefined reaches the engine. strcpy does not
// check the length: the text has to fit the record, as the short literals used here do.
GRIDCELL gridText(const char *text) {
    GRIDCELL g;
    std::memset(&g, 0, sizeof g);
    std::strcpy(g.text, text);
    return g;
}

}  // namespace

TEST(OutOfMemorySweep, CellEntry) {
    // Entries that start from a new sheet may fail while creating the cell, so they allow the
    // names for a block, a row and a cell. Replacing a label finds its cell already there and may
    // report only "ssPutLabel". Storing a label has two failure results, 0 and -1, where the other
    // entries have only 0.
    std::vector<OomOperation> ops = {
        {"ssPutValue", newSheet, [](CQuire &q) { return long(q.ssPutValue(3, 4, 1.5)); }, {0},
         kCellNames},
        {"ssPutLabel", newSheet, [](CQuire &q) { return long(q.ssPutLabel(3, 4, "'text")); },
         {0, -1}, join({kCellNames, {"ssPutLabel"}})},
        {"ssPutLabel over a label", [](CQuire &q) { newSheet(q); q.ssPutLabel(3, 4, "old"); },
         [](CQuire &q) { return long(q.ssPutLabel(3, 4, "'new text")); }, {0, -1},
         {"ssPutLabel"}},
        {"ssPutBlank", newSheet, [](CQuire &q) { return long(q.ssPutBlank(3, 4)); }, {0},
         kCellNames},
        {"ssPutDecimal", newSheet, [](CQuire &q) { return long(q.ssPutDecimal(3, 4, 5)); }, {0},
         kCellNames},
        {"ssPutCellFlag", newSheet, [](CQuire &q) { return long(q.ssPutCellFlag(3, 4, CELL_ERR)); },
         {0}, kCellNames},
        {"ssPutCellFormulaBin", newSheet,
         [](CQuire &q) { return long(q.ssPutCellFormulaBin(3, 4, code("+A1*2").data())); }, {0},
         kStoreNames},
        {"ssPutCellFormulaBin over a formula",
         [](CQuire &q) { newSheet(q); q.ssPutCellFormulaBin(3, 4, code("+A1*2").data()); },
         [](CQuire &q) { return long(q.ssPutCellFormulaBin(3, 4, code("+A1*3").data())); }, {0},
         kStoreNames},
        {"ssPutCellDbl", newSheet, [](CQuire &q) { return long(q.ssPutCellDbl(3, 4, 2, 1.5)); },
         {0}, kCellNames},
        {"ssPutCellInt", newSheet, [](CQuire &q) { return long(q.ssPutCellInt(3, 4, 2, 7)); },
         {0}, kCellNames},
        {"ssPutCellLabel", newSheet,
         [](CQuire &q) { return long(q.ssPutCellLabel(3, 4, 2, "text")); }, {0, -1},
         join({kCellNames, {"ssPutLabel"}})},
    };
    sweepAll(ops);
}

TEST(OutOfMemorySweep, FormulaEntryFromText) {
    std::vector<OomOperation> ops = {
        {"ssPutCellFormulaStr", newSheet,
         [](CQuire &q) { return long(q.ssPutCellFormulaStr(3, 4, 2, "@SUM(A1..B3)*2")); }, {0},
         kEntryNames},
        {"ssPutCellFormulaStr giving text", newSheet,
         [](CQuire &q) { return long(q.ssPutCellFormulaStr(3, 4, 2, "+\"a\"&@UPPER(\"b\")")); },
         {0}, kEntryNames},
        {"ssPutCellFormulaStr naming a range",
         [](CQuire &q) {
             newSheet(q);
             // The name is defined in the engine's fileContext, so the sheet has to be opened
             // first. The last function of this entry removes the name again with wkslr_clear.
             wkslr_define(q.fileContext, "COSTS", 0, 0, 0, 3);
             q.ssPutValue(0, 0, 4);
         },
         [](CQuire &q) { return long(q.ssPutCellFormulaStr(3, 4, 2, "@SUM(COSTS)+@CELL(\"row\",A2)")); },
         {0}, kEntryNames, nullptr, [](CQuire &q) { wkslr_clear(q.fileContext); }},
        {"ssStrToFormula over a formula",
         [](CQuire &q) { newSheet(q); q.ssPutCellFormulaStr(3, 4, 2, "+A1"); },
         [](CQuire &q) {
             char text[2048] = "+a1*3";
             return long(q.ssStrToFormula(3, 4, text));
         },
         {0}, kEntryNames},
        {"ssCalcForm without storing", newSheet,
         [](CQuire &q) {
             char text[2048] = "@AVG(1,2,3)";
             char out[256];
             ResultType r{0, 0, out};
             // The average of 1, 2 and 3 is 2. Success needs both the return value and the number,
             // so a wrong number comes out as 0, like a failed call.
             return long(q.ssCalcForm(3, 4, text, &r, 0) == 1 && r.value == 2);
         },
         {0}, kEntryNames},
    };
    sweepAll(ops);
}

TEST(OutOfMemorySweep, OrderingAndRecalculation) {
    std::vector<OomOperation> ops = {
        {"ssOrderCalcTbl", formulaSheet,
         [](CQuire &q) {
             // The result of the ordering is not returned here, so a full recalculation follows
             // and the cell values tell whether the order was usable.
             q.ssOrderCalcTbl();
             q.ssRecalc(1);
             return formulaSheetIsRight(q);
         },
         {0}, kRecalcNames, recalcRepairs, nullptr, true},
        {"full recalculation", formulaSheet,
         [](CQuire &q) {
             q.ssRecalc(1);
             return formulaSheetIsRight(q);
         },
         {0}, kRecalcNames, recalcRepairs, nullptr, true},
        {"update recalculation",
         [](CQuire &q) {
             // The first recalculation brings all results up to date with A1 at 3. Then A1 becomes
             // 4 and is passed to ssCellToCalc, so the run itself has only the effects of that
             // change to work out.
             formulaSheet(q);
             q.ssRecalc(1);
             q.ssPutValue(0, 0, 4);
             q.ssCellToCalc(0, 0);
         },
         [](CQuire &q) {
             q.ssRecalc(0);
             // With A1 at 4, B2 is 14, B3 is 28 and B4 is 29, which makes C1 4 + 14 + 28 + 29 =
             // 75.
             return long(q.ssGetValue(1, 1) == 14 && q.ssGetValue(2, 0) == 4 + 14 + 28 + 29 &&
                         labelOf(q, 2, 1) == "'X4.0");
         },
         {0}, kRecalcNames,
         [](CQuire &q) {
             // recalcRepairs cannot be used here, because it expects the values for A1 = 3; this
             // check looks for the sum that belongs to 4.
             q.ssRecalc(1);
             EXPECT_EQ(q.ssGetValue(2, 0), 4 + 14 + 28 + 29);
         },
         nullptr, true},
        {"ssRecalcCells", formulaSheet,
         [](CQuire &q) {
             RangeType all{0, 0, 3, 5};
             short rc = q.ssRecalcCells(&all, 3, 0);
             // A nonzero return is passed on as 2, apart from the 0 for cells that do not hold the
             // right values. Both are allowed, as the list {0, 2} says.
             return rc != 0 ? 2L : formulaSheetIsRight(q);
         },
         {0, 2}, kRecalcNames, recalcRepairs, nullptr, true},
    };
    sweepAll(ops);
}

TEST(OutOfMemorySweep, EveryFunctionFamily) {
    // Each formula strings together several functions, so one evaluation takes in much of a
    // family. The whole must not come to ERR, which familyOperation checks; that is why the
    // division by zero stands inside @ISERR.
    const Family families[] = {
        {"operators", "(A1+A2)*A3-A4/2^2+(A1=1#AND#A2<>3#OR##NOT#A3)"},
        {"text joins", "+B1&\"-\"&B2"},
        {"math", "@ABS(A4)+@INT(2.5)+@SQRT(16)+@ROUND(@PI,2)+@MOD(7,3)+@EXP(0)"},
        {"statistics", "@SUM(A1..A4)+@AVG(A1..A3)+@MAX(A1..A4)+@MIN(A1..A4)+@COUNT(A1..B4)+@STD(A1..A3)"},
        {"lookup", "@VLOOKUP(200,D2..D4,0)+@HLOOKUP(\"COST\",D1..D4,2)+@INDEX(A1..A4,0,1)+@CHOOSE(1,5,6)"},
        {"special", "@CELL(\"row\",A2..A2)+@ROWS(A1..A4)+@COLS(A1..D1)+@@(\"A3\")+@ISERR(1/0)"},
        {"finance", "@IRR(0.1,A1..A4)+@NPV(0.1,A1..A3)+@PMT(100,0.1,4)+@SLN(10,2,4)+@DDB(100,10,5,1)"},
        {"text", "@UPPER(B1)&@PROPER(B2)&@REPEAT(\"ab\",3)&@MID(B3,1,2)&@TRIM(\" x \")&@STRING(@FIND(\"p\",B2,0),0)"},
        {"date and time", "@DATE(99,12,31)+@TIME(12,0,0)+@DAY(36525)+@DATEVALUE(\"01-Jan-00\")"},
        {"database", "@DSUM(C1..D4,1,F1..F2)+@DCOUNT(C1..D4,1,F1..F2)+@DMAX(C1..D4,1,F1..F2)+@DSTD(C1..D4,1,F1..F2)"},
    };
    std::vector<OomOperation> ops;
    for (const Family &f : families) ops.push_back(familyOperation(f));
    sweepAll(ops);
}

TEST(OutOfMemorySweep, GridExchange) {
    // Grid position (4, 5) is the stored cell (3, 4) that the entry tests use. The put calls
    // answer 0 on success and -1 on failure, so only -1 is listed for them.
    std::vector<OomOperation> ops = {
        {"sslib_put_data_into_SS number", newSheet,
         [](CQuire &q) {
             GRIDCELL g = gridText("12.5");
             return long(q.sslib_put_data_into_SS(4, 5, &g, -1));
         },
         {-1}, kCellNames},
        {"sslib_put_data_into_SS label", newSheet,
         [](CQuire &q) {
             GRIDCELL g = gridText("a label");
             return long(q.sslib_put_data_into_SS(4, 5, &g, -1));
         },
         {-1}, join({kCellNames, {"ssPutLabel"}})},
        {"sslib_put_data_into_SS formula", newSheet,
         [](CQuire &q) {
             GRIDCELL g = gridText("+A1*2+@SUM(A1..A3)");
             return long(q.sslib_put_data_into_SS(4, 5, &g, -1));
         },
         {-1}, kEntryNames},
        {"sslib_get_updated_cell", formulaSheet,
         [](CQuire &q) {
             GRIDCELL g;
             // Whether the cell counts as updated does not matter here: 0 and 1 both become 1, and
             // only a negative answer becomes the listed failure 0.
             return long(q.sslib_get_updated_cell(3, 1, &g) >= 0);
         },
         {0}, kEvalNames},
    };
    sweepAll(ops);
}

TEST(OutOfMemorySweep, CopiesBetweenEngines) {
    // The source engine is made and closed around each run.
    auto source = std::make_shared<std::unique_ptr<CQuire>>();
    // The outer pointer is shared by all the lambdas, while the engine inside it is made anew for
    // each run. The source holds one cell of each kind: a number in A1, a label in A2 and a
    // formula in A3.
    auto prepare = [source](CQuire &q) {
        newSheet(q);
        source->reset(new CQuire);
        CQuire &s = **source;
        s.sslib_new();
        s.ssPutValue(0, 0, 5);
        s.ssPutLabel(0, 1, "label");
        s.ssPutCellFormulaStr(0, 2, 127, "+A1*2");
    };
    // The engine is closed before it is destroyed, and the pointer is left empty for the next run.
    auto finish = [source](CQuire &) {
        (*source)->sslib_close();
        source->reset();
    };
    std::vector<OomOperation> ops;
    // The grid's addresses are 1-based: A1, A2 and A3 onto E5.
    for (short row = 1; row <= 3; ++row) {
        // row is captured by value, since the operations run in sweepAll, after the loop has
        // ended. source->get() is called inside the lambda for a similar reason: the engine it has
        // to find is the one prepared for that run.
        ops.push_back({"sslib_copy_one_cell A" + std::to_string(row), prepare,
                       [source, row](CQuire &q) {
                           return long(q.sslib_copy_one_cell(source->get(), 1, row, 5, 5, 1));
                       },
                       {0}, kEntryNames, nullptr, finish});
        ops.push_back({"sslib_copy_one_cell_value_only A" + std::to_string(row), prepare,
                       [source, row](CQuire &q) {
                           return long(q.sslib_copy_one_cell_value_only(source->get(), 1, row, 5, 5));
                       },
                       {0}, kEntryNames, nullptr, finish});
    }
    sweepAll(ops);
}
