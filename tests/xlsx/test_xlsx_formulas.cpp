// Formulas in the workbook language: one row per operator and @function,
// the formula as the engine takes it (entered in C3) beside the workbook
// text it must become.
#include <cstdio>
#include <string>

#include "quire_test.h"
#include "sheetfile.h"

namespace {

// Checks how engine formulas become workbook formulas. The fixture enters a formula in C3, fetches
// its bytecode from formTab through the cell's formIndex, and hands that to wksfr_xlsx together
// with the cell's position. The two tables run through check, which compares the text, or expects
// the formula to be declined where xlsx is null. The last two tests call wksfr_xlsx directly, to
// vary the position, the bytecode and the buffer size.
struct Case {
    const char *formula;
    const char *xlsx;  // null: no faithful form, the cell goes out as its value
};

class XlsxFormula : public EngineTest {
protected:
    // The workbook text of `formula` entered in C3; "(value)" when refused.
    std::string translate(const char *formula) {
        char text[2048];  // the entry may rewrite the text in place, within a grid cell's size
        std::snprintf(text, sizeof text, "%s", formula);
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and so
        // cannot stand in a function that returns a string.
        EXPECT_EQ(q.ssStrToFormula(2, 2, text), 1) << formula;
        const MemCell *cell = q.ssGetCellAddr(2, 2);
        // A negative formIndex is no place in formTab, so it must be caught before the lookup
        // below.
        if (!cell || cell->formIndex < 0) return "(not entered)";
        char out[1024];
        // 0 means the text is in out, 1 that the formula has no workbook form, and any other
        // result, such as -1, that it could not be read or did not fit. The markers returned for
        // these are in parentheses, so a failing row shows which case it met.
        const int rc = wksfr_xlsx(2, 2, q.formTab[cell->formIndex].code, out, sizeof out);
        if (rc == 1) return "(value)";
        if (rc != 0) return "(unreadable)";
        return out;
    }
    // Each row is entered over the one before in the same cell, and a mismatch does not stop the
    // rows that follow.
    void check(const Case *cases, size_t n) {
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(translate(cases[i].formula), cases[i].xlsx ? cases[i].xlsx : "(value)")
                << cases[i].formula;
    }
};

TEST_F(XlsxFormula, ReferencesAndOperators) {
    // Comparisons and logical operators are wrapped in IF(...,1,0) because the engine's truth
    // values are the numbers 1 and 0, where a workbook has TRUE and FALSE. The parentheses in
    // -(A1^2) matter: a workbook applies a leading minus before ^, so with A1 at 3 a bare -A1^2
    // would give 9 and not -9.
    const Case cases[] = {
        {"+A1", "A1"},
        {"+$A$1+B$2+$C3", "$A$1+B$2+$C3"},
        {"@SUM(A1..B5)", "SUM(A1:B5)"},
        {"@SUM($A$1..$B$5)", "SUM($A$1:$B$5)"},
        {"+A1-B1*2/C1", "A1-B1*2/C1"},
        {"+A1-(B1-C1)", "A1-(B1-C1)"},
        {"+A1-B1-C1", "A1-B1-C1"},
        {"-A1^2", "-(A1^2)"},
        {"(A1+B1)*2", "(A1+B1)*2"},
        {"+A1^2", "A1^2"},
        {"-A1", "-A1"},
        {"-(A1+1)", "-(A1+1)"},
        {"2^-3", "2^-3"},
        // & binds more loosely than = in the engine's language: the tree is kept
        {"+A1&\"x\"=\"ax\"", "A1&IF(\"x\"=\"ax\",1,0)"},
        {"(A1&\"x\")=\"ax\"", "IF((A1&\"x\")=\"ax\",1,0)"},
        {"+A1=B1", "IF(A1=B1,1,0)"},
        {"+A1<>B1", "IF(A1<>B1,1,0)"},
        {"+A1<=B1", "IF(A1<=B1,1,0)"},
        {"+A1>=B1", "IF(A1>=B1,1,0)"},
        {"+A1<B1", "IF(A1<B1,1,0)"},
        {"+A1>B1", "IF(A1>B1,1,0)"},
        {"+A1#AND#B1", "IF(AND(A1,B1),1,0)"},
        {"+A1#OR#B1", "IF(OR(A1,B1),1,0)"},
        {"(#NOT#A1)", "(IF(NOT(A1),1,0))"},
        {"+\"a\"&\"b\"", "\"a\"&\"b\""},
        {"+1.5+A1", "1.5+A1"},
        {"+0.1", "0.1"},
        {"+1E+300", "1e+300"},
        {"+@NA", "NA()"},
        {"+@ERR", "#VALUE!"},
    };
    check(cases, sizeof cases / sizeof cases[0]);
}

// Where the same name would mean something else, the expected text spells out the engine's rule.
// @INT cuts toward zero, so -1.5 gives -1, which is TRUNC; a workbook's INT gives -2. @ROUND takes
// halves upward: -0.125 at 2 digits becomes INT(-12.5+0.5)/100 = -0.12, where ROUND gives -0.13.
// @YEAR counts from 1900, so 2026 is 126, and @DATE adds the 1900 back to years below it.
TEST_F(XlsxFormula, EveryFunction) {
    // Positions count from 0 in the engine and from 1 in a workbook, hence the +1 in CHOOSE, MID,
    // the lookups and the D functions, and the -1 after FIND. Argument order changes too: @INDEX
    // gives column before row, and @PMT(A1,B1,C1) has the amount first, which moves last with its
    // sign turned. A text key makes VLOOKUP exact (FALSE), a cell or number key approximate
    // (TRUE). In @AVG and @COUNT a single value outside a range counts as 1, added to COUNTA.
    const Case cases[] = {
        {"@NA", "NA()"},
        {"@ERR", "#VALUE!"},
        {"@ABS(A1)", "ABS(A1)"},
        {"@INT(A1)", "TRUNC(A1)"},
        {"@SQRT(A1)", "SQRT(A1)"},
        {"@LOG(A1)", "LOG10(A1)"},
        {"@LN(A1)", "LN(A1)"},
        {"@PI", "PI()"},
        {"@SIN(A1)", "SIN(A1)"},
        {"@COS(A1)", "COS(A1)"},
        {"@TAN(A1)", "TAN(A1)"},
        {"@ATAN2(A1,B1)", "ATAN2(A1,B1)"},
        {"@ATAN(A1)", "ATAN(A1)"},
        {"@ASIN(A1)", "ASIN(A1)"},
        {"@ACOS(A1)", "ACOS(A1)"},
        {"@EXP(A1)", "EXP(A1)"},
        {"@MOD(A1,B1)", "MOD(A1,B1)"},
        {"@CHOOSE(A1,10,20,30)", "CHOOSE(A1+1,10,20,30)"},
        {"@CHOOSE(A1+1,10,20)", "CHOOSE((A1+1)+1,10,20)"},
        {"@ISNA(A1)", "IF(ISNA(A1),1,0)"},
        {"@ISERR(A1)", "IF(ISERR(A1),1,0)"},
        {"@FALSE", "0"},
        {"@TRUE", "1"},
        {"@RAND", "RAND()"},
        {"@DATE(A1,B1,C1)", "DATE(IF(A1<1900,A1+1900,A1),B1,C1)"},
        {"@NOW", "NOW()"},
        {"@PMT(A1,B1,C1)", "PMT(B1,C1,-A1)"},
        {"@PV(A1,B1,C1)", "PV(B1,C1,-A1)"},
        {"@FV(A1,B1,C1)", "FV(B1,C1,-A1)"},
        {"@IF(A1,B1,C1)", "IF(A1,B1,C1)"},
        {"@DAY(A1)", "DAY(A1)"},
        {"@MONTH(A1)", "MONTH(A1)"},
        {"@YEAR(A1)", "(YEAR(A1)-1900)"},
        {"@ROUND(A1,2)", "(INT(A1*10^2+0.5)*10^(-2))"},
        {"@TIME(A1,B1,C1)", "TIME(A1,B1,C1)"},
        {"@HOUR(A1)", "HOUR(A1)"},
        {"@MINUTE(A1)", "MINUTE(A1)"},
        {"@SECOND(A1)", "SECOND(A1)"},
        {"@ISNUMBER(A1)", "IF(ISNUMBER(A1),1,0)"},
        {"@ISSTRING(A1)", "IF(ISTEXT(A1),1,0)"},
        {"@LENGTH(A1)", "LEN(A1)"},
        {"@VALUE(A1)", "VALUE(A1)"},
        {"@STRING(A1,2)", "FIXED(A1,2,TRUE)"},
        {"@MID(A1,0,3)", "MID(A1,0+1,3)"},
        {"@CHAR(A1)", "UNICHAR(A1)"},
        {"@CODE(A1)", "UNICODE(A1)"},
        {"@FIND(\"b\",A1,0)", "(FIND(\"b\",A1,0+1)-1)"},
        {"@DATEVALUE(A1)", "DATEVALUE(A1)"},
        {"@TIMEVALUE(A1)", "TIMEVALUE(A1)"},
        {"@CELLPOINTER(\"row\")", nullptr},
        {"@SUM(A1..A3,5)", "SUM(A1:A3,5)"},
        {"@AVG(A1..A3,5)", "(SUM(A1:A3,5)/(COUNTA(A1:A3)+1))"},
        {"@COUNT(A1..A3,B1)", "(COUNTA(A1:A3)+1)"},
        {"@MIN(A1..A3)", "MIN(A1:A3)"},
        {"@MAX(A1..A3)", "MAX(A1:A3)"},
        {"@VLOOKUP(A1,D1..F9,2)", "VLOOKUP(A1,D1:F9,2+1,TRUE)"},
        {"@VLOOKUP(\"x\",D1..F9,2)", "VLOOKUP(\"x\",D1:F9,2+1,FALSE)"},
        {"@NPV(0.1,A1..A9)", "NPV(0.1,A1:A9)"},
        {"@VAR(A1..A3)", "VARPA(A1:A3)"},
        {"@STD(A1..A3)", "STDEVPA(A1:A3)"},
        {"@IRR(0.1,A1..A9)", "IRR(A1:A9,0.1)"},
        {"@HLOOKUP(A1,D1..F9,2)", "HLOOKUP(A1,D1:F9,2+1,TRUE)"},
        {"@DSUM(A1..C9,1,E1..E2)", "DSUM(A1:C9,1+1,E1:E2)"},
        {"@DAVG(A1..C9,1,E1..E2)", "DAVERAGE(A1:C9,1+1,E1:E2)"},
        {"@DCOUNT(A1..C9,1,E1..E2)", "DCOUNTA(A1:C9,1+1,E1:E2)"},
        {"@DMIN(A1..C9,1,E1..E2)", "DMIN(A1:C9,1+1,E1:E2)"},
        {"@DMAX(A1..C9,1,E1..E2)", "DMAX(A1:C9,1+1,E1:E2)"},
        {"@DVAR(A1..C9,1,E1..E2)", "DVARP(A1:C9,1+1,E1:E2)"},
        {"@DSTD(A1..C9,1,E1..E2)", "DSTDEVP(A1:C9,1+1,E1:E2)"},
        {"@INDEX(A1..C9,1,2)", "INDEX(A1:C9,2+1,1+1)"},
        {"@COLS(A1..C9)", "COLUMNS(A1:C9)"},
        {"@ROWS(A1..C9)", "ROWS(A1:C9)"},
        {"@REPEAT(\"ab\",3)", "REPT(\"ab\",3)"},
        {"@UPPER(A1)", "UPPER(A1)"},
        {"@LOWER(A1)", "LOWER(A1)"},
        {"@LEFT(A1,2)", "LEFT(A1,2)"},
        {"@RIGHT(A1,2)", "RIGHT(A1,2)"},
        {"@REPLACE(A1,1,2,\"x\")", "IF(1>=LEN(A1),A1,REPLACE(A1,1+1,2,\"x\"))"},
        {"@PROPER(A1)", "PROPER(A1)"},
        {"@CELL(\"type\",A1)", nullptr},
        {"@TRIM(A1)", "TRIM(A1)"},
        {"@CLEAN(A1)", "CLEAN(A1)"},
        {"@S(A1)", "T(A1)"},
        {"@N(A1)", "N(A1)"},
        {"@EXACT(A1,B1)", "IF(EXACT(A1,B1),1,0)"},
        {"@@(\"B5\")", "INDIRECT(\"B5\")"},
        {"@@(\"<<costs.qsf>>B7\")", nullptr},
        {"@RATE(A1,B1,C1)", "((A1/B1)^(1/C1)-1)"},
        {"@TERM(A1,B1,C1)", "(LN(1+C1*B1/A1)/LN(1+B1))"},
        {"@CTERM(A1,B1,C1)", "(LN(B1/C1)/LN(1+A1))"},
        {"@SLN(A1,B1,C1)", "SLN(A1,B1,C1)"},
        {"@SYD(A1,B1,C1,D1)", "SYD(A1,B1,C1,D1)"},
        {"@DDB(A1,B1,C1,D1)", "DDB(A1,B1,C1,D1)"},
    };
    check(cases, sizeof cases / sizeof cases[0]);
}

// Relative references are written as the cells they name from C3.
TEST_F(XlsxFormula, RelativeReferencesNameTheirCells) {
    // A non-const string, because ssStrToFormula takes a writable buffer and may rewrite it.
    std::string text = "+B2+D4";
    ASSERT_EQ(q.ssStrToFormula(2, 2, text.data()), 1);
    const MemCell *cell = q.ssGetCellAddr(2, 2);
    char out[64];
    ASSERT_EQ(wksfr_xlsx(2, 2, q.formTab[cell->formIndex].code, out, sizeof out), 0);
    EXPECT_STREQ(out, "B2+D4");
    // The same bytecode seen from another cell names other cells.
    ASSERT_EQ(wksfr_xlsx(5, 9, q.formTab[cell->formIndex].code, out, sizeof out), 0);
    // F10 is three columns right of C3 and seven rows down, so B2 moves to E9 and D4 to G11. The
    // position passed in, not the cell the formula was entered in, decides the names.
    EXPECT_STREQ(out, "E9+G11");
}

TEST_F(XlsxFormula, RefusesWhatItCannotReadOrHold) {
    // Kept to 8 bytes for the last check, where SUM(A1:B5)+SUM(C1:D5) needs 21 characters and a
    // terminator.
    char out[8];
    EXPECT_EQ(wksfr_xlsx(0, 0, nullptr, out, sizeof out), -1);
    const char truncated[] = {2, 0, 0x01, 0x03};  // a cell opcode without its operand
    EXPECT_EQ(wksfr_xlsx(0, 0, truncated, out, sizeof out), -1);
    std::string text = "@SUM(A1..B5)+@SUM(C1..D5)";
    // The entry has to succeed first, since -1 also stands for bytecode that cannot be read; only
    // then does the result below speak of the buffer.
    ASSERT_EQ(q.ssStrToFormula(2, 2, text.data()), 1);
    const MemCell *cell = q.ssGetCellAddr(2, 2);
    EXPECT_EQ(wksfr_xlsx(2, 2, q.formTab[cell->formIndex].code, out, sizeof out), -1)
        << "a text longer than the buffer is refused, not cut";
}

}  // namespace
