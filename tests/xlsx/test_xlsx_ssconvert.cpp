// Another program recalculates what we write: ssconvert (from gnumeric)
// reads our .xlsx, recalculates every formula and prints the values, which
// must be the engine's own, on the examples and on random sheets over
// every @function.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../files/outside_readers.h"
#include "outside_check.h"
#include "quire_test.h"

using namespace wk1_test;

namespace {

// Functions whose values may legitimately differ in the other program:
//   @RAND, @NOW        a new value on every recalculation
//   @DATEVALUE,        text dates and times are read by each program's own
//   @TIMEVALUE         rules (and locale)
//   @DDB               the engine's end-of-life correction for lives of 6
//                      periods or less; the random sheets use longer lives
// @CELL, @CELLPOINTER, @APP and references into other worksheet files have
// no workbook form and go out as values, so they are not compared either.
const std::set<std::string> kNotCompared = {"@RAND", "@NOW", "@DATEVALUE", "@TIMEVALUE"};

std::string sourceDir() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
}

// The random sheets: inputs in A1..H12, formulas from these forms below.
// N a number cell, P a positive one, U one in [-1, 1], I an index 0-2, T a
// label cell.
const char *const kForms[] = {
    "+N+N*N", "+N-N/P", "+P^0.5", "-N^2", "+N>N", "+N<=N", "(N>0)#AND#(N<5)", "(N>0)#OR#(N<5)",
    "(#NOT#N)", "+T&T", "+N=N", "+N<>0",
    "@ABS(N)", "@INT(N)", "@SQRT(P)", "@LOG(P)", "@LN(P)", "@PI*N", "@SIN(N)", "@COS(N)",
    "@TAN(U)", "@ATAN2(N,N)", "@ATAN(N)", "@ASIN(U)", "@ACOS(U)", "@EXP(U)", "@MOD(N,P)",
    "@CHOOSE(I,N,N,N)", "@ISNA(N)", "@ISERR(@SQRT(N))", "@FALSE+@TRUE", "@DATE(126,I+1,I+10)",
    "@DATE(2026,12,I+1)", "@PMT(P*100,0.01*P,P+1)", "@PV(P,0.05,P+1)", "@FV(P,0.05,P+1)",
    "@IF(N>N,N,N)", "@DAY(40000+P*10)", "@MONTH(40000+P*10)", "@YEAR(40000+P*10)",
    "@ROUND(N,I)", "@ROUND(N*1000,-I)", "@TIME(I+8,I*10,I)", "@HOUR(U*U)", "@MINUTE(U*U)",
    "@SECOND(U*U)", "@ISNUMBER(N)", "@ISSTRING(T)", "@LENGTH(T)", "@VALUE(\"12.5\")",
    "@STRING(N,I)", "@MID(T,I,2)", "@CHAR(65+I)", "@CODE(T)", "@FIND(\"a\",\"banana\",I)",
    "@SUM(A1..A6)", "@AVG(A1..A6)", "@COUNT(A1..C6)", "@MIN(A1..B6)", "@MAX(A1..B6)",
    "@VLOOKUP(P,F1..G8,1)", "@HLOOKUP(P,F10..M11,1)", "@NPV(0.08,B1..B6)", "@VAR(A1..A6)",
    "@STD(B1..B6)", "@IRR(0.1,H1..H6)", "@DSUM(J1..K7,1,L1..L2)", "@DAVG(J1..K7,1,L1..L2)",
    "@DCOUNT(J1..K7,1,L1..L2)", "@DMIN(J1..K7,1,L1..L2)", "@DMAX(J1..K7,1,L1..L2)",
    "@DVAR(J1..K7,1,L1..L2)", "@DSTD(J1..K7,1,L1..L2)", "@INDEX(A1..B6,I-I,I)",
    "@COLS(A1..C6)", "@ROWS(A1..C6)", "@REPEAT(T,I)", "@UPPER(T)", "@LOWER(T)", "@LEFT(T,I)",
    "@RIGHT(T,I)", "@REPLACE(T,I,1,\"x\")", "@PROPER(T)", "@TRIM(\"  a  b \")", "@CLEAN(T)",
    "@S(T)", "@N(N)", "@EXACT(T,T)", "@@(\"A1\")", "@RATE(P*2,P,P+1)", "@TERM(P,0.05,P*10)",
    "@CTERM(0.05,P*3,P)", "@SLN(P*100,P,P+1)", "@SYD(1000,100,10,I+1)", "@DDB(1000,100,10,I+1)",
};

class SheetMaker {
public:
    explicit SheetMaker(unsigned seed) : rng_(seed) {}

    void fill(CQuire &q) {
        const char *words[] = {"'Reactor", "'pump", "'Heat Exchanger", "'ab", "'banana", "'Feed"};
        for (short r = 0; r < 6; ++r) {
            q.ssPutValue(0, r, std::round(uniform(-50, 50) * 100) / 100);  // A: any sign
            q.ssPutValue(1, r, std::round(uniform(0.5, 9) * 100) / 100);   // B: positive
            char label[32];
            std::snprintf(label, sizeof label, "%s", words[pick(6)]);
            q.ssPutLabel(2, r, label);                                       // C: labels
            q.ssPutValue(3, r, std::round(uniform(-1, 1) * 100) / 100);    // D: in [-1, 1]
        }
        for (short r = 0; r < 8; ++r) {  // F1..G8: a lookup table, keys ascending
            q.ssPutValue(5, r, r + 1);
            q.ssPutValue(6, r, std::round(uniform(0, 100)));
        }
        for (short c = 0; c < 8; ++c) {  // F10..M11: the same across
            q.ssPutValue(short(5 + c), 9, c + 1);
            q.ssPutValue(short(5 + c), 10, std::round(uniform(0, 100)));
        }
        const double flows[] = {-1000, uniform(100, 400), uniform(100, 400), uniform(100, 400),
                                uniform(100, 400), uniform(100, 400)};
        for (short r = 0; r < 6; ++r) q.ssPutValue(7, r, flows[r]);  // H1..H6: cash flows
        q.ssPutLabel(9, 0, "'Item");  // J1..K7: a database, L1..L2 its criterion
        q.ssPutLabel(10, 0, "'Cost");
        for (short r = 1; r < 7; ++r) {
            q.ssPutLabel(9, r, r % 2 ? "'pump" : "'tank");
            q.ssPutValue(10, r, std::round(uniform(1, 100)));
        }
        q.ssPutLabel(11, 0, "'Item");
        q.ssPutLabel(11, 1, "'pump");
    }

    // A formula from a random form with its placeholders filled in.
    std::string formula(const char *form) {
        std::string out;
        for (const char *p = form; *p; ++p) {
            const bool alone = (p == form || (!std::isalpha(static_cast<unsigned char>(p[-1])) &&
                                              p[-1] != '@')) &&
                               !std::isalpha(static_cast<unsigned char>(p[1]));
            if (!alone || std::string("NPUIT").find(*p) == std::string::npos) {
                out += *p;
                continue;
            }
            const std::string row = std::to_string(1 + pick(6));
            switch (*p) {
                case 'N': out += pick(3) ? "A" + row : "3.5"; break;
                case 'P': out += "B" + row; break;
                case 'U': out += "D" + row; break;
                case 'I': out += std::to_string(pick(3)); break;
                case 'T': out += "C" + row; break;
            }
        }
        return out;
    }

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

private:
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    std::mt19937 rng_;
};

class XlsxSsconvert : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
#if defined(_WIN32)
        GTEST_SKIP() << "ssconvert is run on Linux only";
#else
        program_ = findProgram("ssconvert");
        if (program_.empty())
            QUIRE_SKIP_OUTSIDE_CI("ssconvert not found: install gnumeric (scripts/packages/ci-gnumeric.txt) "
                                  "to have another program recalculate our workbooks");
        setenv("HOME", dir_.string().c_str(), 1);
        unsetenv("DISPLAY");
#endif
    }
    void TearDown() override {
        q.sslib_close();
        ScratchDirTest::TearDown();
    }

    // Exports q, has ssconvert recalculate it, and compares every live
    // formula's value; returns how many were compared.
    int expectSameValues(const std::set<std::pair<int, int>> &skip = {}) {
        XlsxExportSummary sum{};
        EXPECT_EQ(q.sslib_export_to_XLSX("ours.xlsx", &sum), XLSX_EXPORT_OK);
        const std::string command = "'" + program_ +
                                    "' --recalc -T Gnumeric_stf:stf_assistant -O 'format=raw "
                                    "separator=,' ours.xlsx ours.csv > ssconvert.log 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << readFile("ssconvert.log");
        const auto rows = parseCsv(readFile("ours.csv"));
        auto fieldAt = [&](int col, int row) -> std::string {
            if (row >= int(rows.size()) || col >= int(rows[size_t(row)].size())) return "";
            return rows[size_t(row)][size_t(col)];
        };
        int compared = 0;
        const RangeType used = *q.sheet->sheetRange;
        for (short row = used.row1; row <= used.row2; ++row)
            for (short col = used.col1; col <= used.col2; ++col) {
                const MemCell *cell = q.ssGetCellAddr(col, row);
                if (!cell || !(cell->Flag & CELL_FORMULA) || skip.count({col, row})) continue;
                char code[2048];
                if (wksfr_xlsx(col, row, q.formTab[cell->formIndex].code, code, sizeof code) != 0)
                    continue;  // went out as its value
                char engineText[2048];
                wksfr(q.fileContext, col, row, q.formTab[cell->formIndex].code, engineText,
                      sizeof engineText);
                SCOPED_TRACE(testing::Message() << "cell " << col << "," << row << " +"
                                                << engineText << "  as  =" << code);
                compareCell(col, row, fieldAt(col, row));
                ++compared;
            }
        return compared;
    }

    void compareCell(short col, short row, const std::string &field) {
        double value;
        char *text = nullptr;
        const unsigned char type = q.ssGetCellValue(col, row, &value, &text);
        if (type == TYPE_ERR || type == TYPE_NA) {
            EXPECT_TRUE(!field.empty() && field[0] == '#') << "'" << field << "'";
        } else if (type == TYPE_TEXT) {
            EXPECT_EQ(field, text ? text : "");
        } else {
            char *end = nullptr;
            const double read = std::strtod(field.c_str(), &end);
            ASSERT_TRUE(!field.empty() && *end == '\0') << "'" << field << "' for " << value;
            EXPECT_LE(std::fabs(read - value), 1e-9 * std::max(1.0, std::fabs(value)))
                << field << " for " << value;
        }
    }

    std::string program_;
    CQuire q;
};

TEST_F(XlsxSsconvert, RecalculatesTheExamplesToOurValues) {
    for (const char *name : {"examples/plant/plant.qsf", "examples/loan_schedule.qsf"}) {
        SCOPED_TRACE(name);
        std::string path = sourceDir() + "/" + name;
        ASSERT_TRUE(q.sslib_open(path.data(), nullptr));
        q.sslib_recalc(1);
        EXPECT_GT(expectSameValues(), 40);
        q.sslib_close();
    }
}

TEST_F(XlsxSsconvert, RecalculatesRandomSheetsOverEveryFunctionToOurValues) {
    const size_t forms = sizeof kForms / sizeof kForms[0];
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ASSERT_NE(q.sslib_new(), nullptr);
        SheetMaker maker(seed);
        maker.fill(q);
        // Every form once on each sheet, in a shuffled order, from row 14 on.
        std::vector<size_t> order(forms);
        for (size_t i = 0; i < forms; ++i) order[i] = i;
        for (size_t i = forms; i > 1; --i) std::swap(order[i - 1], order[maker.pick(i)]);
        for (size_t i = 0; i < forms; ++i) {
            char text[2048];  // the entry may rewrite the text in place
            std::snprintf(text, sizeof text, "%s", maker.formula(kForms[order[i]]).c_str());
            const short col = short(i % 8), row = short(13 + i / 8);
            ASSERT_EQ(q.ssStrToFormula(col, row, text), 1) << text;
        }
        q.sslib_recalc(1);
        EXPECT_EQ(expectSameValues(), int(forms));
        q.sslib_close();
    }
}

}  // namespace

namespace {

// The other program's text with its typographic minus (U+2212) as the
// engine's "-", and no padding.
std::string trimmed(std::string s) {
    for (size_t at; (at = s.find("\xE2\x88\x92")) != std::string::npos;) s.replace(at, 3, "-");
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// Each display format shows a number in the workbook as it shows in the
// engine: the other program's formatted text is the engine's display text.
TEST_F(XlsxSsconvert, ShowsEachDisplayFormatAsTheEngineDoes) {
    ASSERT_NE(q.sslib_new(), nullptr);
    const unsigned char formats[] = {
        0x00, 0x02, 0x13, 0x22, 0x20, 0x31, 0x33, 0x42, 0x40,  // fixed, sci, currency, %, comma
        0x72, 0x73, 0x74, 0x79, 0x7A,                          // the date forms
        0x77, 0x78, 0x7B, 0x7C,                                // the time forms
    };
    const double values[] = {1234.5678, -1234.5678, 0.125, 34704, 46012.75, 0.75};
    short row = 0;
    for (unsigned char f : formats)
        for (double v : values) {
            // Dates start at day 1 (the other program calls day 0 the last
            // day of 1899); times take any day.
            const bool time = f == 0x77 || f == 0x78 || f == 0x7B || f == 0x7C;
            const bool date = (f & 0x70) == 0x70 && !time;
            if ((date && v < 1) || (time && v < 0)) continue;
            q.ssPutValue(0, row, v);
            q.ssGetCellAddr(0, row)->format = f;
            ++row;
        }
    XlsxExportSummary sum{};
    ASSERT_EQ(q.sslib_export_to_XLSX("formats.xlsx", &sum), XLSX_EXPORT_OK);
    const std::string command = "'" + program_ +
                                "' -T Gnumeric_stf:stf_assistant -O 'format=preserve separator=,' formats.xlsx "
                                "formats.csv > ssconvert.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile("ssconvert.log");
    const auto rows = parseCsv(readFile("formats.csv"));
    ASSERT_GE(rows.size(), size_t(row));
    for (short r = 0; r < row; ++r) {
        const MemCell *cell = q.ssGetCellAddr(0, r);
        char shown[64];
        q.ssFmtConv(cell->value, shown, 40, char(cell->format));
        EXPECT_EQ(trimmed(rows[size_t(r)][0]), trimmed(shown))
            << "value " << cell->value << ", format 0x" << std::hex << int(cell->format);
    }
}

}  // namespace
