// Range names: one table per context, any letter case, a record with the
// corners at fixed offsets, and only names the compiler can read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formula_helpers.h"
#include "sheetfile.h"

using formula_test::compile;
using formula_test::write;

namespace {

// Two contexts let the tests show that a change in one leaves the other alone. Both are cleared
// after each test.
constexpr int32_t kA = 4501, kB = 4502;

class RangeNameTest : public ::testing::Test {
protected:
    void TearDown() override {
        wkslr_clear(kA);
        wkslr_clear(kB);
    }
};

// Reads one corner value from a record, low byte first; index 0 to 3 stands for first column,
// first row, last column, last row. The bytes are read as unsigned because a low byte such as 0x2C
// or 0xFF must not spread its sign: 300 is 0x2C | 0x01 << 8.
int16_t corner(const char *record, int index) {
    const auto *p = reinterpret_cast<const unsigned char *>(record) + WKS_NAME_COORDS_OFFSET;
    return int16_t(p[2 * index] | (p[2 * index + 1] << 8));
}

TEST_F(RangeNameTest, RecordHoldsTheNameAndTheCornersAtTheirOffsets) {
    ASSERT_EQ(wkslr_define(kA, "Costs", 2, 300, 7, 8191), 0);
    const char *record = wkslr(kA, "COSTS");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record, "Costs");
    EXPECT_EQ(corner(record, 0), 2);
    EXPECT_EQ(corner(record, 1), 300);
    EXPECT_EQ(corner(record, 2), 7);
    EXPECT_EQ(corner(record, 3), 8191);
    // Comparing pointers shows that the other spellings find the one stored record and not a copy.
    EXPECT_EQ(wkslr(kA, "costs"), record);
    EXPECT_EQ(wkslr(kA, " Costs "), record);  // as an argument is often typed
    // Neither a shorter nor a longer name may match: the whole name is compared.
    EXPECT_EQ(wkslr(kA, "Cost"), nullptr);
    EXPECT_EQ(wkslr(kA, "CostsX"), nullptr);
    EXPECT_EQ(wkslr(kA, nullptr), nullptr);
}

TEST_F(RangeNameTest, EachContextHasItsOwnNames) {
    ASSERT_EQ(wkslr_define(kA, "RATE", 1, 1, 1, 1), 0);
    ASSERT_EQ(wkslr_define(kB, "RATE", 5, 5, 6, 6), 0);
    EXPECT_EQ(corner(wkslr(kA, "rate"), 0), 1);
    EXPECT_EQ(corner(wkslr(kB, "rate"), 0), 5);
    wkslr_clear(kA);
    EXPECT_EQ(wkslr(kA, "RATE"), nullptr);
    EXPECT_NE(wkslr(kB, "RATE"), nullptr);
    EXPECT_EQ(wkslr_count(kA), 0);
    EXPECT_EQ(wkslr_count(kB), 1);
}

TEST_F(RangeNameTest, RedefiningKeepsTheRecordAndItsPlaceDeletingRemovesIt) {
    ASSERT_EQ(wkslr_define(kA, "FIRST", 0, 0, 0, 0), 0);
    ASSERT_EQ(wkslr_define(kA, "SECOND", 1, 1, 1, 1), 0);
    ASSERT_EQ(wkslr_define(kA, "THIRD", 2, 2, 2, 2), 0);
    const char *second = wkslr(kA, "SECOND");
    // The new definition is written into the existing record: the old pointer stays good, shows
    // the new corners, and the name takes the new spelling without a fourth entry being added.
    ASSERT_EQ(wkslr_define(kA, "second", 9, 9, 10, 10), 0);
    EXPECT_EQ(wkslr(kA, "SECOND"), second);
    EXPECT_EQ(corner(second, 2), 10);
    ASSERT_EQ(wkslr_count(kA), 3);
    EXPECT_STREQ(wkslr_at(kA, 1), "second");

    const char *third = wkslr(kA, "THIRD");
    // Deleting closes the gap in the numbering, so SECOND moves from index 1 to 0, while the
    // records keep their addresses.
    EXPECT_EQ(wkslr_delete(kA, "first"), 0);
    EXPECT_NE(wkslr_delete(kA, "FIRST"), 0);
    EXPECT_NE(wkslr_delete(kB, "SECOND"), 0);
    EXPECT_NE(wkslr_delete(kA, nullptr), 0);
    ASSERT_EQ(wkslr_count(kA), 2);
    EXPECT_STREQ(wkslr_at(kA, 0), "second");
    EXPECT_EQ(wkslr_at(kA, 1), third);  // the other records did not move
    EXPECT_EQ(wkslr_at(kA, 2), nullptr);
    EXPECT_EQ(wkslr_at(kA, -1), nullptr);
}

TEST_F(RangeNameTest, OnlyNamesTheCompilerCanReadAreAccepted) {
    // AAA1 and A1X pass because neither has the shape of a cell address: one has three letters,
    // the other goes on after the digit. The last name has 15 characters, the longest allowed.
    const char *valid[] = {"A", "AAA1", "A1X", "TAX_RATE", "Q1_2", "ABCDEFGHIJKLMNO"};
    for (const char *name : valid) EXPECT_EQ(wkslr_define(kA, name, 0, 0, 1, 1), 0) << name;
    // One or two letters followed by digits are refused even where no such cell exists, as with
    // IW1, ZZ99 and A0.
    const char *invalid[] = {"", "ABCDEFGHIJKLMNOP", "1AB", "_A", "A1", "a1", "IV8192", "IW1",
                             "ZZ99", "A0", "$A$1", "AB C", "A-B", "A.B", "@SUM"};
    for (const char *name : invalid) EXPECT_NE(wkslr_define(kA, name, 0, 0, 1, 1), 0) << name;
    EXPECT_NE(wkslr_define(kA, nullptr, 0, 0, 1, 1), 0);
    // The corners must be sheet coordinates: the name compiles to them.
    EXPECT_NE(wkslr_define(kA, "OFF", 256, 0, 1, 1), 0);
    EXPECT_NE(wkslr_define(kA, "OFF", 0, 8192, 1, 1), 0);
    EXPECT_NE(wkslr_define(kA, "OFF", 0, 0, -1, 1), 0);
    EXPECT_EQ(wkslr(kA, "OFF"), nullptr);
}

TEST_F(RangeNameTest, FormulasUseTheNamesOfTheirOwnContext) {
    ASSERT_EQ(wkslr_define(kA, "Block", 1, 2, 3, 4), 0);
    // Compiling turns the name into its absolute corners, and writing looks for a name with those
    // corners in the context it is given. So the bytecode outlives the name: without one, columns
    // 1 to 3 and rows 2 to 4 come out as $B$3..$D$5.
    auto code = compile("@SUM(block)", 0, 0, kA);
    ASSERT_TRUE(code);
    EXPECT_FALSE(compile("@SUM(block)", 0, 0, kB));
    EXPECT_EQ(write(*code, 0, 0, kA), "@SUM(Block)");
    EXPECT_EQ(write(*code, 0, 0, kB), "@SUM($B$3..$D$5)");
    ASSERT_EQ(wkslr_delete(kA, "BLOCK"), 0);
    EXPECT_FALSE(compile("@SUM(block)", 0, 0, kA));
    EXPECT_EQ(write(*code, 0, 0, kA), "@SUM($B$3..$D$5)");
}

}  // namespace
