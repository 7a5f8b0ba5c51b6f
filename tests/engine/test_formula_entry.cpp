// Formula entry: normalisation of the typed text, one-constant formulas,
// the number fallback, storing formula and result, evaluation of a stored
// formula, and the put-with-format methods.
#include <cstring>
#include <string>

#include "engine/alloc.h"
#include "eval/special_values.h"
#include "quire_test.h"
#include "sheetfile.h"

namespace {

// Normalises a text the way entry does, in a buffer of the formula size.
std::string normalised(CQuire &q, const char *text) {
    char buf[2048];
    std::strcpy(buf, text);
    q.ssFormUpr(buf);
    q.ssAtSpecial(buf);
    return buf;
}

std::string formulaText(CQuire &q, short col, short row) {
    char out[2048];
    if (!q.ssGetCellFormulaStr(col, row, out)) return "<none>";
    return out;
}

std::string label(CQuire &q, short col, short row) {
    char out[256];
    return q.ssGetCellLabel(col, row, out) ? out : "<none>";
}

}  // namespace

using FormulaEntry = EngineTest;

TEST_F(FormulaEntry, TextIsNormalisedBeforeCompiling) {
    wkslr_define(q.fileContext, "COSTS", 1, 1, 1, 5);
    struct Case {
        const char *typed, *compiled;
    } cases[] = {
        {"+a1*2", "+A1*2"},
        {"@sum(a1..a3)%", "@SUM(A1..A3)/100"},
        {"@today()", "@INT(@NOW())"},
        {"@TODAY()+1", "@TODAY()+1"},
        {"+\"MiXed\"&b1", "+\"MiXed\"&B1"},
        {"@cell(\"address\",b2)", "@CELL(\"address\",B2..B2)"},
        {"@cell(\"address\",b2..b3)", "@CELL(\"address\",B2..B3)"},
        {"@cell(\"address\",costs)", "@CELL(\"address\",COSTS)"},
        {"@cellpointer(\"row\")+@cell(\"row\",c4)", "@CELLPOINTER(\"row\")+@CELL(\"row\",C4..C4)"},
        {"@cellpointer(\"row\")+@max(1,2)", "@CELLPOINTER(\"row\")+@MAX(1,2)"},
        // The rewrite reads the formula as the compiler does.
        {"@cell(\"address\";b2)", "@CELL(\"address\";B2..B2)"},
        {"+\"@CELL(x,y)\"", "+\"@CELL(x,y)\""},
        {"@cell(\"type\",(b2))", "@CELL(\"type\",(B2..B2))"},
        {"@cell(\"a,b\",b2)", "@CELL(\"a,b\",B2..B2)"},
        {"@cell (\"row\", $b$2 )", "@CELL (\"row\", $B$2..$B$2 )"},
        {"@cell(\"row\",b2+1)", "@CELL(\"row\",B2+1)"},
        {"@cell(\"row\",b2 .. b3)", "@CELL(\"row\",B2 .. B3)"},
        {"@cell(@cell(\"type\",a1),b2)", "@CELL(@CELL(\"type\",A1..A1),B2..B2)"},
        {"@cell(\"row\")+@cell(\"col\",c1,d1)", "@CELL(\"row\")+@CELL(\"col\",C1,D1)"},
        {"@cell(\"row\",", "@CELL(\"row\","},
    };
    for (const Case &c : cases) EXPECT_EQ(normalised(q, c.typed), c.compiled) << c.typed;
    wkslr_clear(q.fileContext);
}

TEST_F(FormulaEntry, OneConstantIsStoredAsANumber) {
    char five[] = "5";
    ASSERT_EQ(q.ssStrToFormula(0, 0, five), 1);
    EXPECT_EQ(q.ssGetCellFormulaBin(0, 0), nullptr);
    EXPECT_EQ(q.ssGetRecalcIndex(0, 0), 0);
    EXPECT_EQ(q.ssGetValue(0, 0), 5.0);
    EXPECT_EQ(q.Recalc->CTblEntrys, 1);

    char paren[] = "(5)";  // the parenthesis opcode makes it a formula
    ASSERT_EQ(q.ssStrToFormula(1, 0, paren), 1);
    EXPECT_NE(q.ssGetCellFormulaBin(1, 0), nullptr);
    EXPECT_EQ(q.ssGetValue(1, 0), 5.0);
    EXPECT_EQ(formulaText(q, 1, 0), "(5)");
}

TEST_F(FormulaEntry, RefusedTextsFallBackToTheirLeadingNumber) {
    struct Case {
        const char *text;
        short stored;
        double value;
    } cases[] = {{"12abc", 1, 12.0}, {"abc", 0, 0.0}, {"0abc", 0, 0.0}, {"2.5e1xyz", 1, 25.0}};
    short row = 0;
    for (const Case &c : cases) {
        char buf[2048];
        std::strcpy(buf, c.text);
        EXPECT_EQ(q.ssStrToFormula(0, row, buf), c.stored) << c.text;
        EXPECT_EQ(q.ssGetCellAddr(0, row) != nullptr, c.stored == 1) << c.text;
        EXPECT_EQ(q.ssGetValue(0, row), c.value) << c.text;
        EXPECT_EQ(q.ssGetCellFormulaBin(0, row), nullptr);
        ++row;
    }
}

TEST_F(FormulaEntry, FormulaAndResultAreStored) {
    q.ssPutValue(0, 0, 4.0);
    char text[] = "+a1*2";
    ASSERT_EQ(q.ssStrToFormula(1, 0, text), 1);
    EXPECT_STREQ(text, "+A1*2");  // normalised in place
    EXPECT_EQ(q.ssGetValue(1, 0), 8.0);
    EXPECT_EQ(q.ssGetCellFlag(1, 0) & 0xC0, 0xC0);
    EXPECT_NE(q.ssGetRecalcIndex(1, 0), 0);
    EXPECT_EQ(formulaText(q, 1, 0), "+A1*2");
}

// Either separator gives a one-cell range, and the text written back
// re-enters as the same formula.
TEST_F(FormulaEntry, CellArgumentRewriteTakesBothSeparators) {
    for (const char *typed : {"@CELL(\"address\",B2)", "@CELL(\"address\";B2)"}) {
        SCOPED_TRACE(typed);
        ASSERT_EQ(q.ssPutCellFormulaStr(0, 0, 2, typed), 1);
        EXPECT_EQ(label(q, 0, 0), "'$B$2");
        std::string written = formulaText(q, 0, 0);
        ASSERT_EQ(q.ssPutCellFormulaStr(0, 1, 2, written.c_str()), 1);
        EXPECT_EQ(formulaText(q, 0, 1), written);
        EXPECT_EQ(label(q, 0, 1), "'$B$2");
    }
}

TEST_F(FormulaEntry, CellCallInsideAStringIsText) {
    ASSERT_EQ(q.ssPutCellFormulaStr(0, 0, 2, "+\"@CELL(x,y)\""), 1);
    EXPECT_EQ(label(q, 0, 0), "'@CELL(x,y)");
    EXPECT_EQ(q.ssPutCellFormulaStr(0, 1, 2, "@CELL(\"type\",(B2))"), 1);
    EXPECT_EQ(q.ssPutCellFormulaStr(0, 2, 2, "@CELL(\"a,b\",B2)"), 1);
}

// Programs longer than the 2048-byte work buffer come from hosts and files;
// their text is written whole, and nothing is read past the stored program.
TEST_F(FormulaEntry, LongStoredProgramsAreWrittenWhole) {
    Bytecode sum;
    sum.number(1.5);
    for (int i = 0; i < 300; ++i) sum.number(1.5).op(0x09);  // 2709 bytes of +1.5
    std::string code = sum.code();
    ASSERT_GT(code.size(), 2048u);
    ASSERT_EQ(q.ssPutCellFormulaBin(0, 0, code.data()), 1);
    std::string expected = "1.5";
    for (int i = 0; i < 300; ++i) expected += "+1.5";
    EXPECT_EQ(formulaText(q, 0, 0), expected);

    // 2047 NA pushes: a program one byte past the work buffer that the
    // writer refuses; the text is empty.
    std::string nas = std::string("\x00\x08", 2) + std::string(2047, '\xFD') + "\x03";
    ASSERT_EQ(q.ssPutCellFormulaBin(0, 1, nas.data()), 1);
    EXPECT_EQ(formulaText(q, 0, 1), "");
}

TEST_F(FormulaEntry, TextResultIsStoredLikeALabel) {
    char text[] = "+\"xyz\"";
    ASSERT_EQ(q.ssStrToFormula(0, 0, text), 1);
    EXPECT_EQ(q.ssGetCellFlag(0, 0) & 0xE0, 0x60);
    EXPECT_EQ(label(q, 0, 0), "'xyz");
}

TEST_F(FormulaEntry, ErrAndNaResultsSetTheirBits) {
    char err[] = "1/0", na[] = "@NA+1";
    ASSERT_EQ(q.ssStrToFormula(0, 0, err), 1);
    ASSERT_EQ(q.ssStrToFormula(0, 1, na), 1);
    EXPECT_EQ(q.ssGetCellFlag(0, 0) & 0x07, 0x01);
    EXPECT_EQ(q.ssGetCellFlag(0, 1) & 0x07, 0x02);
    // Entry stores them as recalculation and a reload do: a number holding the pattern.
    EXPECT_EQ(q.ssGetCellFlag(0, 0) & 0x80, 0x80);
    EXPECT_EQ(bitsOfDouble(q.ssGetCellAddr(0, 0)->value), kErrBits);
    EXPECT_EQ(bitsOfDouble(q.ssGetCellAddr(0, 1)->value), kNaBits);
}

TEST_F(FormulaEntry, FailedEvaluationStoresNothing) {
    q.ssPutValue(0, 0, 3.0);
    char text[] = "+b1..c2+1";  // a two-cell range where a value is needed
    EXPECT_EQ(q.ssStrToFormula(0, 0, text), 0);
    EXPECT_EQ(q.ssGetValue(0, 0), 3.0);
    EXPECT_EQ(q.ssGetCellFormulaBin(0, 0), nullptr);
}

TEST_F(FormulaEntry, EvaluatingAStoredFormula) {
    EXPECT_EQ(q.ssEvalCellValue(4, 4), 0);  // no formula: nothing happens
    q.ssPutValue(4, 4, 1.0);
    EXPECT_EQ(q.ssEvalCellValue(4, 4), 0);
    EXPECT_EQ(q.ssGetValue(4, 4), 1.0);

    char text[] = "+a1&\"!\"";
    q.ssPutLabel(0, 0, "hi");
    ASSERT_EQ(q.ssStrToFormula(1, 0, text), 1);
    q.ssPutValue(0, 0, 7.0);  // the join now gives ERR
    EXPECT_EQ(q.ssEvalCellValue(1, 0), 0);
    EXPECT_EQ(q.ssGetCellFlag(1, 0) & 0xA1, 0x81);  // ERR, stored as the ERR number
    EXPECT_EQ(bitsOfDouble(q.ssGetCellAddr(1, 0)->value), kErrBits);
    q.ssPutLabel(0, 0, "ho");
    EXPECT_EQ(q.ssEvalCellValue(1, 0), 0);
    EXPECT_EQ(label(q, 1, 0), "'ho!");
}

TEST_F(FormulaEntry, TextsThatWouldOutgrowTheirBuffersAreRefused) {
    // A formula text of 2047 characters ending in "%" cannot take "/100".
    std::string longText = "+1" + std::string(2044, ' ') + "%";
    char buf[2048];
    std::strcpy(buf, longText.c_str());
    EXPECT_EQ(q.ssStrToFormula(0, 0, buf), 0);
    EXPECT_EQ(q.ssGetCellAddr(0, 0), nullptr);

    // After the @CELL rewrite a formula holds at most 239 characters.
    std::string cells = "@CELL(\"ROW\",A1)" + std::string(220, ' ') + "+1";
    std::strcpy(buf, cells.c_str());
    EXPECT_EQ(q.ssStrToFormula(0, 1, buf), 0);
    std::string fits = "@CELL(\"ROW\",A1)" + std::string(200, ' ') + "+1";
    EXPECT_EQ(normalised(q, fits.c_str()).substr(0, 19), "@CELL(\"ROW\",A1..A1)");
}

TEST_F(FormulaEntry, EvaluatingTextsStoresNothing) {
    q.ssPutValue(0, 0, 2.0);
    char good[] = "+A1*21", bad[] = "+A1*", text[] = "+\"x\"";
    EXPECT_EQ(q.ssEvalFormula(good), 42.0);
    EXPECT_EQ(bitsOfDouble(q.ssEvalFormula(bad)), kErrBits);
    EXPECT_EQ(bitsOfDouble(q.ssEvalFormula(text)), kErrBits);
    EXPECT_EQ(q.ssGetCellAddr(1, 1), nullptr);
    EXPECT_EQ(q.ssSpecial(5), 1);
}

TEST_F(FormulaEntry, StoreFailureIsNotReportedAsSuccess) {
    MemErrRecorder memErr;
    char text[] = "+A1+1";
    quireAllocFailAt(1, 1);  // from the first allocation on, nothing can be stored
    EXPECT_EQ(q.ssStrToFormula(3, 3, text), 0);
    quireAllocFailAt(0, 0);
    EXPECT_FALSE(memErr.names.empty());
    EXPECT_EQ(q.ssGetCellFormulaBin(3, 3), nullptr);
}

TEST_F(FormulaEntry, OutOfMemoryReportsTheRoutine) {
    struct Case {
        int allocation;
        const char *name;
    } cases[] = {{1, "ssStrToFormula"}, {2, "ssCalcForm"}};
    long baseline = quireAllocLive();
    for (const Case &c : cases) {
        MemErrRecorder memErr;
        char text[] = "+1+1";
        quireAllocFailAt(c.allocation, 0);
        EXPECT_EQ(q.ssStrToFormula(0, 0, text), 0);
        quireAllocFailAt(0, 0);
        EXPECT_TRUE(memErr.saw(c.name)) << c.name;
        EXPECT_EQ(quireAllocLive(), baseline);
    }
    char text[] = "+2*1+@ABS(2)";  // a function: evaluated on the stack
    ASSERT_EQ(q.ssStrToFormula(0, 0, text), 1);
    MemErrRecorder memErr;
    quireAllocFailAt(1, 0);
    EXPECT_NE(q.ssEvalCellValue(0, 0), 0);  // not evaluated: no success
    quireAllocFailAt(0, 0);
    EXPECT_TRUE(memErr.saw("ssEvalCellValue"));
    EXPECT_EQ(q.ssGetValue(0, 0), 4.0);

    // A text result that cannot be stored is no success either.
    ASSERT_EQ(q.ssPutCellFormulaStr(0, 1, 127, "+\"a\"&\"b\""), 1);
    for (long n = 1; n <= 4; ++n) {
        quireAllocFailAt(n, 1);
        short rc = q.ssEvalCellValue(0, 1);
        long asked = quireAllocCount();
        quireAllocFailAt(0, 0);
        if (asked < n) break;
        EXPECT_NE(rc, 0) << "allocation " << n;
    }
}

// ---- putting a cell with its format byte --------------------------------------------------

TEST_F(FormulaEntry, PutWithFormatStoresContentThenFormat) {
    EXPECT_EQ(q.ssPutCellLabel(0, 0, 0x02, "abc"), 1);
    EXPECT_EQ(label(q, 0, 0), "'abc");
    EXPECT_EQ(q.ssGetCellAddr(0, 0)->format, 0x02);
    q.ssPutCellLabel(0, 1, 0x02, "^abc");
    EXPECT_EQ(label(q, 0, 1), "^abc");
    q.ssPutCellLabel(0, 2, 0x02, "|abc");  // kept for ssPutLabel, which adds its own prefix
    EXPECT_EQ(label(q, 0, 2), "'|abc");

    EXPECT_EQ(q.ssPutCellInt(1, 0, 0x11, -7), 1);
    EXPECT_EQ(q.ssGetValue(1, 0), -7.0);
    EXPECT_EQ(q.ssGetCellAddr(1, 0)->format, 0x11);

    q.ssPutDecimal(2, 0, 5);
    EXPECT_EQ(q.ssPutCellDbl(2, 0, 0x22, errDouble()), 1);
    EXPECT_EQ(q.ssGetCellFlag(2, 0) & 0x01, 0x01);
    EXPECT_EQ(q.ssGetCellAddr(2, 0)->attr.decimals, 2);  // the old cell went first
    q.ssPutCellDbl(2, 1, 0x22, naDouble());
    EXPECT_EQ(q.ssGetCellFlag(2, 1) & 0x02, 0x02);

    q.ssPutCellBlank(3, 0, 0x71);
    EXPECT_EQ(q.ssGetCellFlag(3, 0), 0);
    EXPECT_EQ(q.ssGetCellAddr(3, 0)->format, 0x71);

    EXPECT_EQ(q.ssPutCellFormulaStr(4, 0, 127, "+b1*2"), 1);
    EXPECT_EQ(q.ssGetValue(4, 0), -14.0);
    EXPECT_EQ(q.ssGetCellAddr(4, 0)->format, 127);

    q.ssPutCellFormat(9, 9, 0x05);
    EXPECT_EQ(q.ssGetCellAddr(9, 9), nullptr);  // no cell, nothing created
}

TEST_F(FormulaEntry, PutWithFormatRefusesTextsBeyondItsScratchBuffer) {
    std::string huge(3000, 'x');
    EXPECT_EQ(q.ssPutCellLabel(0, 0, 0, huge.c_str()), 0);
    EXPECT_EQ(q.ssPutCellFormulaStr(0, 0, 0, ("+" + huge).c_str()), 0);
    EXPECT_EQ(q.ssGetCellAddr(0, 0), nullptr);
    std::string fits(2078, 'y');
    EXPECT_EQ(q.ssPutCellLabel(0, 1, 0, fits.c_str()), 1);
}
