// Formula results a cost engineer relies on, entered as typed, shown, saved
// and opened again: the reopened sheet gives the same values and shows the
// same texts, and recalculating it changes nothing.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CQuire.h"
#include "eval/special_values.h"
#include "quire_test.h"
#include "scratch_dir.h"

namespace {

struct Entry {
    const char *formula;  // into column A, one row each
    const char *shown;    // the display text, fixed with 2 decimals for numbers
};

// Column B holds inputs: B1..B3 flows 10, 20, 30; B4 ERR; B5 NA; B6 the
// label 'x; B7..B11 the flows -500, 100, 200, 300, 100; B12 0.125.
const Entry kEntries[] = {
    {"1E308*10", "ERR"},
    {"(-1)^0.5", "ERR"},
    {"@NPV(-1,B1..B3)", "ERR"},
    {"@PMT(-500,0,0)", "ERR"},
    {"@EXP(1000)", "ERR"},
    {"@ISERR(1E308*10)", "1.00"},
    {"@NPV(0.1,B3..B4)", "ERR"},
    {"@NPV(0.1,B5..B6)", "NA"},
    {"@IRR(0.1,B7..B11)", "0.14"},
    {"@IRR(10,B7..B11)*1000", "143.06"},
    {"@IRR(0,B1..B3)", "ERR"},
    {"@PV(100,0,10)", "1000.00"},
    {"@FV(100,0,10)", "1000.00"},
    {"@ATAN2(1,-1)*4", "-3.14"},
    {"@ATAN2(0,0)", "ERR"},
    {"@DDB(1000,900,5,2)", "0.00"},
    {"@STRING(1234.567,-1)", "1230"},
    {"@STRING(2.5,0)", "3"},
    {"@STRING(0.125,2)", "0.13"},
    {"+B12", "0.13"},
    {"65536#AND#1", "1.00"},
    {"@IF(0.5,1,2)", "1.00"},
    {"+\"'x\"", "'x"},
    {"+\"^centred\"", "^centred"},
    {"@CHAR(34)&\"quoted\"", "\"quoted"},
    {"+B6", "x"},
    {"@CELL(\"prefix\",B6)", "'"},
    {"@DATE(2026,12,22)-@DATE(126,12,22)", "0.00"},
    {"@DATEVALUE(\"2026-12-22\")", "46378.00"},
    {"@UPPER(\"r\xc3\xa9" "acteur\")", "R\xc3\x89" "ACTEUR"},
    {"@LENGTH(\"R\xc3\xa9" "acteur\")", "8.00"},
    {"@LEFT(\"R\xc3\xa9" "acteur\",2)", "R\xc3\xa9"},
};
constexpr short kCount = short(sizeof kEntries / sizeof kEntries[0]);

void fillInputs(CQuire &q) {
    const double flows[] = {10, 20, 30};
    for (short r = 0; r < 3; ++r) q.ssPutValue(1, r, flows[r]);
    q.ssPutCellDbl(1, 3, 255, q.ssErrValue(TYPE_ERR));
    q.ssPutCellDbl(1, 4, 255, q.ssErrValue(TYPE_NA));
    q.ssPutLabel(1, 5, "'x");
    const double plant[] = {-500, 100, 200, 300, 100};
    for (short r = 0; r < 5; ++r) q.ssPutValue(1, short(6 + r), plant[r]);
    q.ssPutValue(1, 11, 0.125);
}

// What a host shows for the cell: ERR and NA by their flags, a text result
// without its stored prefix, a number in fixed format with 2 decimals.
std::string shown(CQuire &q, short col, short row) {
    const MemCell *cell = q.ssGetCellAddr(col, row);
    if (!cell) return "(none)";
    if (cell->Flag & CELL_ERR) return "ERR";
    if (cell->Flag & CELL_NA) return "NA";
    double value;
    char *text;
    const unsigned char code = q.ssGetCellValue(col, row, &value, &text);
    if (code == TYPE_TEXT) return text;
    char out[32];
    q.ssFmtConv(value, out, 20, char(0x02));
    return out;
}

struct Seen {
    std::string text;
    uint64_t bits;  // the stored number's bits; 0 for a text
};

std::vector<Seen> look(CQuire &q) {
    std::vector<Seen> seen;
    for (short r = 0; r < kCount; ++r) {
        const MemCell *cell = q.ssGetCellAddr(0, r);
        const bool number = cell && !(cell->Flag & CELL_TEXT) && !(cell->Flag & CELL_ERROR_MASK);
        seen.push_back({shown(q, 0, r), number ? bitsOfDouble(cell->value) : 0});
    }
    return seen;
}

}  // namespace

TEST(ResultsSaved, MendedResultsShowAndComeBackTheSame) {
    ScratchDir dir;
    std::string path = dir.path("plant.qsf");
    CQuire a;
    ASSERT_NE(a.sslib_new(), nullptr);
    fillInputs(a);
    for (short r = 0; r < kCount; ++r) {
        char text[128];
        std::strcpy(text, kEntries[r].formula);
        a.ssStrToFormula(0, r, text);
    }
    const std::vector<Seen> before = look(a);
    for (short r = 0; r < kCount; ++r)
        EXPECT_EQ(before[size_t(r)].text, kEntries[r].shown) << kEntries[r].formula;
    a.sslib_save(&path[0]);
    ASSERT_EQ(a.sheet->fileName, path);

    CQuire b;
    ASSERT_NE(b.sslib_open(&path[0], nullptr), nullptr);
    const std::vector<Seen> loaded = look(b);
    b.sslib_recalc(1);
    const std::vector<Seen> recalculated = look(b);
    for (short r = 0; r < kCount; ++r) {
        SCOPED_TRACE(kEntries[r].formula);
        EXPECT_EQ(loaded[size_t(r)].text, before[size_t(r)].text);
        EXPECT_EQ(loaded[size_t(r)].bits, before[size_t(r)].bits);
        EXPECT_EQ(recalculated[size_t(r)].text, before[size_t(r)].text);
        EXPECT_EQ(recalculated[size_t(r)].bits, before[size_t(r)].bits);
    }
    b.sslib_close();
    a.sslib_close();
}
