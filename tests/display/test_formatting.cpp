// Display formats: the text a column of a given width shows for a number.
#include "quire_test.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

struct FmtCase {
    double value;
    int width;
    unsigned char format;
    const char *text;
    int result;
};

// Runs ssFmtConv into a buffer with a canary past width + 1 bytes.
std::string fmt(CQuire &q, double value, int width, unsigned char format, int *result) {
    std::string buf(size_t(width) + 1 + 16, '#');
    *result = q.ssFmtConv(value, &buf[0], width, char(format));
    for (size_t i = size_t(width) + 1; i < buf.size(); ++i)
        EXPECT_EQ(buf[i], '#') << "wrote past width + 1 at " << i;
    return std::string(buf.c_str());
}

const FmtCase kFmtCases[] = {
    // fixed: the text may use width - 1 characters
    {123.456, 6, 0x02, "******", 1},
    {123.456, 7, 0x02, "123.46", 0},
    {-3.14159, 10, 0x03, "-3.142", 0},
    {42.0, 3, 0x00, "42", 0},
    // the protection bit plays no part
    {123.456, 7, 0x82, "123.46", 0},
    {123.456, 6, 0x82, "******", 1},
    // scientific
    {12345.0, 12, 0x12, "1.23E+004", 0},
    {12345.0, 9, 0x12, "*********", 1},
    // currency: the sign is taken before rounding
    {-1234.5, 12, 0x22, "($1,234.50)", 0},
    {-1234.5, 11, 0x22, "***********", 1},
    {-0.001, 10, 0x22, "($0.00)", 0},
    {0.0, 10, 0x22, "$0.00", 0},
    {1234567.0, 12, 0x20, "$1,234,567", 0},
    // comma
    {1234567.0, 10, 0x40, "1,234,567", 0},
    {-999.0, 10, 0x40, "(999)", 0},
    {1234.5678, 10, 0x42, "1,234.57", 0},
    // percent: the one fixed form that may fill the whole width
    {0.1234, 6, 0x31, "12.3%", 0},
    {1.234, 6, 0x31, "123.4%", 0},
    {12.34, 6, 0x31, "******", 1},
    // general: its own width rule
    {3.14159265358979, 9, 0x71, "3.141592", 0},
    {1e15, 9, 0x71, "1.0E+015", 0},
    {1e15, 7, 0x71, "*******", 1},
    {123.456, 5, 0x71, "123.", 0},
    {-1e20, 12, 0x71, "-1.0000E+020", 0},
    {2.5, 9, 0x71, "2.5", 0},
    {100.0, 9, 0x71, "100", 0},
    // text renders as general
    {3.14159265358979, 9, 0x75, "3.141592", 0},
    // +/- bar: padded to the width
    {3.0, 5, 0x70, "+++  ", 0},
    {-2.2, 5, 0x70, "--   ", 0},
    {0.4, 3, 0x70, ".  ", 0},
    {5.0, 5, 0x70, "+++++", 0},
    {6.5, 5, 0x70, "*****", 1},
    {73.0, 5, 0x70, "*****", 1},
    {-73.0, 5, 0x70, "*****", 1},
    // dates and times; a value that cannot be shown is asterisks
    {34704.0, 10, 0x72, "05-Jan-95", 0},
    {34704.0, 9, 0x72, "*********", 1},
    {34704.0, 7, 0x73, "05-Jan", 0},
    {34704.0, 7, 0x74, "Jan-95", 0},
    {34704.0, 9, 0x79, "01/05/95", 0},
    {34704.0, 6, 0x7A, "01/05", 0},
    {36526.0, 12, 0x72, "01-Jan-2000", 0},
    {-1.0, 10, 0x72, "**********", 1},
    {73052.0, 10, 0x72, "**********", 1},
    {0.75, 12, 0x77, "06:00:00 PM", 0},
    {0.75, 9, 0x78, "06:00 PM", 0},
    {0.75, 9, 0x7B, "18:00:00", 0},
    {0.75, 6, 0x7C, "18:00", 0},
    {-0.5, 9, 0x7B, "*********", 1},
    // formats without a rendering
    {12.0, 9, 0x7F, "", 0},
    {12.0, 9, 0xFF, "", 0},
    {12.0, 9, 0x53, "", 0},
    {12.0, 9, 0x63, "", 0},
    {12.0, 9, 0x76, "", 0},
    {12.0, 9, 0x7D, "", 0},
    {12.0, 9, 0x7E, "", 0},
};

class FormatTable : public EngineTest, public ::testing::WithParamInterface<FmtCase> {};

TEST_P(FormatTable, RendersWithinWidth) {
    const FmtCase &c = GetParam();
    int result = -1;
    EXPECT_EQ(fmt(q, c.value, c.width, c.format, &result), c.text);
    EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(Examples, FormatTable, ::testing::ValuesIn(kFmtCases));

// A fixed text longer than the 255-character work buffer must come out as
// asterisks, even in a column wide enough to take it.
TEST_F(EngineTest, HugeValuesGiveAsterisksNotOverruns) {
    int result = 0;
    EXPECT_EQ(fmt(q, 1e300, 20, 0x02, &result), std::string(20, '*'));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fmt(q, 1e300, 400, 0x02, &result), std::string(400, '*'));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fmt(q, 1e300, 400, 0x31, &result), std::string(400, '*'));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fmt(q, -1e300, 400, 0x22, &result), std::string(400, '*'));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fmt(q, 1e250, 400, 0x40, &result), std::string(400, '*'));
    EXPECT_EQ(result, 1);
    // A fixed text that just fits the work buffer is shown whole.
    std::string big = fmt(q, 1e200, 400, 0x00, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(big.size(), 200u);  // 1e200 is held as 9.99...e199
    EXPECT_EQ(big.find('*'), std::string::npos);
    // General falls back to scientific when its fixed text does not fit.
    EXPECT_EQ(fmt(q, -1e300, 12, 0x71, &result), "-1.0000E+300");
    EXPECT_EQ(result, 0);
}

TEST_F(EngineTest, ZeroWidthShowsNothing) {
    char out[8] = "xxxxxxx";
    EXPECT_EQ(q.ssFmtConv(1.0, out, 0, 0x02), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(q.ssFmtConv(1.0, out, 0, 0x70), 1);
    EXPECT_STREQ(out, "");
}

struct Direct {
    double value;
    int decimals;
    const char *text;
};

TEST_F(EngineTest, FixedConversion) {
    const Direct cases[] = {
        {1234.567, 2, "1234.57"}, {0.001234, 5, "0.00123"}, {42.0, 0, "42"},
        {-3.14159, 3, "-3.142"},  {-0.001, 2, "-0.00"},     {0.0, 2, "0.00"},
        {0.0001, 2, "0.00"},      {0.5, 1, "0.5"},          {7.0, -3, "0"},
    };
    for (const Direct &c : cases) {
        char out[256];
        q.ssToFixed(c.value, out, c.decimals);
        EXPECT_STREQ(out, c.text) << c.value << " with " << c.decimals;
    }
}

// A decimal tie rounds away from zero, decided on the value's exact binary
// digits; negative decimals round left of the point the same way.
TEST_F(EngineTest, FixedConversionRounding) {
    const std::string stars(255, '*');  // too long for the work buffer
    const Direct cases[] = {
        {0.125, 2, "0.13"},          {-0.125, 2, "-0.13"},        {2.5, 0, "3"},
        {-2.5, 0, "-3"},             {0.5, 0, "1"},               {0.375, 2, "0.38"},
        {2.25, 1, "2.3"},            {1.005, 2, "1.00"},          {0.145, 2, "0.14"},
        {1.0000000005, 9, "1.000000001"}, {0.25, 2, "0.25"},       {4503599627370495.5, 0, "4503599627370496"},
        {1234.567, -1, "1230"},      {1234567.891, -2, "1234600"}, {1250.0, -2, "1300"},
        {-1250.0, -2, "-1300"},      {1249.99, -2, "1200"},       {999.5, -3, "1000"},
        {499.0, -3, "0"},            {9999.0, -1, "10000"},       {0.0, -2, "0"},
        {5.0, -1, "10"},             {1e300, -2, stars.c_str()},
    };
    for (const Direct &c : cases) {
        char out[256];
        q.ssToFixed(c.value, out, c.decimals);
        EXPECT_STREQ(out, c.text) << c.value << " with " << c.decimals;
    }
    // The display rounds the same way: 0.125 in a fixed column of 2 decimals.
    char out[32];
    EXPECT_EQ(q.ssFmtConv(0.125, out, 9, char(0x02)), 0);
    EXPECT_STREQ(out, "0.13");
    EXPECT_EQ(q.ssFmtConv(-1234.5, out, 12, char(0x20)), 0);
    EXPECT_STREQ(out, "($1,235)");
    EXPECT_EQ(q.ssFmtConv(0.00125, out, 9, char(0x32)), 0);
    EXPECT_STREQ(out, "0.13%");
    // And so does the grid, which shows a number with the cell's decimals.
    q.ssPutValue(0, 0, 0.125);
    q.ssGetCellAddr(0, 0)->attr.decimals = 2;
    GRIDCELL cell;
    q.sslib_get_data_from_SS(1, 1, &cell);
    EXPECT_STREQ(cell.text, "0.13");
}

// A value that is no ordinary number shows ERR, not the asterisks of a
// column too narrow, in every format.
TEST_F(EngineTest, NonFiniteValuesShowErr) {
    const double values[] = {HUGE_VAL, -HUGE_VAL, NAN};
    const unsigned char formats[] = {0x02, 0x12, 0x22, 0x32, 0x42, 0x70, 0x71, 0x72, 0x77, 0xFF};
    for (double v : values) {
        for (unsigned char f : formats) {
            char out[32];
            EXPECT_EQ(q.ssFmtConv(v, out, 9, char(f)), 0) << v << " " << int(f);
            EXPECT_STREQ(out, "ERR") << v << " " << int(f);
        }
        char narrow[8];
        EXPECT_EQ(q.ssFmtConv(v, narrow, 3, char(0x02)), 1);
        EXPECT_STREQ(narrow, "***");
    }
}

TEST_F(EngineTest, ScientificConversion) {
    const Direct cases[] = {
        {12345.0, 2, "1.23E+004"},  {-0.05, 1, "-5.0E-002"},    {0.0, 2, "0.00E+000"},
        {9.999, 2, "1.00E+001"},    {9.7e100, 2, "9.70E+100"},  {1.5e-200, 2, "1.50E-200"},
        {0.000999, 1, "1.0E-003"},  {1.0, 0, "1E+000"},         {0.5, 1, "5.0E-001"},
        {5e-320, 1, "5.0E-320"},    {-1e20, 4, "-1.0000E+020"},
    };
    for (const Direct &c : cases) {
        char out[256];
        q.ssToScientific(c.value, out, c.decimals);
        EXPECT_STREQ(out, c.text) << c.value << " with " << c.decimals;
    }
}

// Direct callers own 256 bytes: a text that would be longer fills them with
// asterisks and stops there.
TEST_F(EngineTest, DirectConversionsStayInTheirBuffer) {
    char out[256 + 8];
    std::memset(out, '#', sizeof out);
    q.ssToFixed(1e300, out, 2);
    EXPECT_EQ(std::string(out), std::string(255, '*'));
    EXPECT_EQ(out[256], '#');
    std::memset(out, '#', sizeof out);
    q.ssToScientific(1.5, out, 300);
    EXPECT_EQ(std::string(out), std::string(255, '*'));
    EXPECT_EQ(out[256], '#');
}

TEST_F(EngineTest, GeneralDirect) {
    char out[32];
    EXPECT_EQ(q.ssToGeneral(1e15, out, 3, 20), 0);
    EXPECT_STREQ(out, "1.000E+015");  // the most decimals cap the fallback
    EXPECT_EQ(q.ssToGeneral(0.1, out, 10, 9), 0);
    EXPECT_STREQ(out, "0.1");
}

TEST_F(EngineTest, PlusMinusPicture) {
    char out[80];
    EXPECT_EQ(q.ssToPict(3.7, out), 0);
    EXPECT_STREQ(out, "+++");
    EXPECT_EQ(q.ssToPict(-2.2, out), 0);
    EXPECT_STREQ(out, "--");
    EXPECT_EQ(q.ssToPict(0.4, out), 0);
    EXPECT_STREQ(out, ".");
    EXPECT_EQ(q.ssToPict(72.9, out), 0);
    EXPECT_EQ(std::strlen(out), 72u);
    std::strcpy(out, "kept");
    EXPECT_EQ(q.ssToPict(73.0, out), 1);
    EXPECT_EQ(q.ssToPict(-73.0, out), 1);
    EXPECT_EQ(q.ssToPict(std::nan(""), out), 1);
    EXPECT_STREQ(out, "kept");  // nothing written when out of range
}

TEST_F(EngineTest, InsertCommaAppendsGroupedDigits) {
    struct {
        const char *fixed;
        int decimals;
        const char *text;
    } cases[] = {
        {"1234567.89", 2, "1,234,567.89"}, {"123", 0, "123"},     {"0.50", 2, "0.50"},
        {"1234", 0, "1,234"},              {"123456", 0, "123,456"}, {"12.5", 1, "12.5"},
    };
    for (const auto &c : cases) {
        char out[64] = "[";
        q.ssInsertComma(out, c.fixed, c.decimals, ',', '.');
        EXPECT_EQ(std::string(out), std::string("[") + c.text) << c.fixed;
    }
    char out[64] = "";
    q.ssInsertComma(out, "1234567.89", 2, '.', ',');
    EXPECT_STREQ(out, "1.234.567,89");
}

TEST_F(EngineTest, StripLabelStart) {
    struct {
        const char *in;
        const char *out;
    } cases[] = {{"'abc", "abc"}, {"\"abc", "abc"}, {"^abc", "abc"},
                 {"|abc", "|abc"}, {"abc", "abc"},  {"", ""},  {"''x", "'x"}};
    for (const auto &c : cases) {
        char text[16];
        std::strcpy(text, c.in);
        q.ssStripLabelStart(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

TEST_F(EngineTest, FormatCodes) {
    struct {
        unsigned char format;
        const char *code;
    } cases[] = {{0x02, "F2 "}, {0x84, "F4 "}, {0x41, ",1 "}, {0x71, "G"},   {0x72, "D1"},
                 {0x7F, ""},    {0xFF, ""},    {0x53, "3 "},  {0x1A, "S10 "}, {0x2F, "C15 "},
                 {0x30, "P0 "}, {0x70, "(+-)"}, {0x73, "D2"}, {0x74, "D3"},  {0x75, "T"},
                 {0x76, "H"},   {0x77, "D6"},  {0x78, "D7"},  {0x79, "D4"},  {0x7A, "D5"},
                 {0x7B, "D8"},  {0x7C, "D9"},  {0x7D, ""},    {0x6E, "14 "}};
    for (const auto &c : cases) {
        char out[16] = "junk";
        EXPECT_STREQ(q.ssGetFormatStr(char(c.format), out), c.code) << int(c.format);
    }
}

}  // namespace
