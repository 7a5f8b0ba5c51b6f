// The engine object, its fields and the registry of live engines.
#include <cstdio>
#include <cstring>

#include "engine/alloc.h"
#include "quire_test.h"
#include "roster.h"

namespace {

// Gives the engine a sheet with a heap copy of the name. A failed ASSERT_NE returns from this
// helper alone, not from the calling test.
void nameSheet(CQuire &q, const char *name) {
    ASSERT_NE(q.sslib_new(), nullptr);
    q.sheet->fileName = quireStrdup(name);
}

}  // namespace

TEST(EngineObject, ConstructionGivesTheInitialFields) {
    CQuire q;
    EXPECT_EQ(q.cacheSheet, nullptr);
    // Column and row 0 are real positions, so an empty cache is marked with -1.
    EXPECT_EQ(q.cacheCol, -1);
    EXPECT_EQ(q.cacheRow, -1);
    EXPECT_STREQ(q.version, "");
    EXPECT_EQ(q.sheet, nullptr);
    EXPECT_EQ(q.Recalc, nullptr);
    EXPECT_EQ(q.formTab, nullptr);
    EXPECT_EQ(q.usedRange.col1, 0);
    EXPECT_EQ(q.usedRange.row2, 0);
    // The argument counts come from the function table of the vocabulary.
    EXPECT_EQ(q.argCount[0x1F - 0x1F], 0);    // @NA
    // The table is indexed by opcode less 0x1F, so @SUM is entry 0x31, which is 49.
    EXPECT_EQ(q.argCount[0x50 - 0x1F], 255);  // @SUM
    EXPECT_EQ(q.argCount[0x6A - 0x1F], 4);    // @REPLACE
    EXPECT_EQ(q.argCount[0x79 - 0x1F], 4);    // @DDB
}

TEST(EngineObject, NewSheetSetsTheWorksheetSettings) {
    CQuire q;
    ASSERT_NE(q.sslib_new(), nullptr);
    EXPECT_EQ(q.formTabSize, 64);
    EXPECT_EQ(q.formTabCount, 0);
    EXPECT_EQ(q.calcMode, 0xFF);
    EXPECT_EQ(q.calcOrder, 0);
    EXPECT_EQ(q.CalcCount, 1);
    EXPECT_EQ(q.protect, 0);
    EXPECT_NE(q.fileContext, 0);  // a name context of its own
    EXPECT_EQ(q.Recalc->CTblEntrys, 1);
    EXPECT_EQ(q.sheet->reservedCount, 1);
    EXPECT_EQ(q.sheet->reservedMode, 0xFF);
    q.sslib_close();
    // Closing clears the pointers, so a null sheet tells that no worksheet is open.
    EXPECT_EQ(q.sheet, nullptr);
    EXPECT_EQ(q.formTab, nullptr);
    EXPECT_EQ(q.Recalc, nullptr);
}

TEST(Registry, LastEngineReleasesItAndTheNextCreatesANewOne) {
    // Holds only if no engine from elsewhere in the test program is still alive, since the
    // registry is shared by all of them.
    ASSERT_EQ(registry, nullptr);
    {
        CQuire a;
        ASSERT_NE(registry, nullptr);
        {
            CQuire b;
            EXPECT_EQ(list2_length(registry), 2);
        }
        EXPECT_EQ(list2_length(registry), 1);
    }
    EXPECT_EQ(registry, nullptr);
    CQuire c;
    EXPECT_NE(registry, nullptr);
    EXPECT_EQ(list2_length(registry), 1);
}

TEST(Registry, KeysAreTheEngineAddresses) {
    CQuire q;
    char expected[32];
    // The key is the address as unsigned decimal text: 0x1000 would give "4096". A 64-bit value
    // needs at most 20 digits, so 32 bytes are enough.
    std::snprintf(expected, sizeof expected, "%llu", (unsigned long long)(uintptr_t)&q);
    // Item 0 is this engine because no other one is registered.
    EXPECT_STREQ(list2_get_item(registry, 0, nullptr), expected);
}

TEST(Registry, FindsAnOpenWorksheetByNameInAnyCase) {
    // none never gets a sheet and is constructed first, so the search has to pass over an engine
    // without one.
    CQuire none, first, second;
    nameSheet(first, "C:\\Data\\Costs.qsf");
    nameSheet(second, "c:\\data\\costs.QSF");
    EXPECT_EQ(gGetOpenedCQuire("c:\\DATA\\costs.qsf"), &first);  // the first registered wins
    EXPECT_EQ(gGetOpenedCQuire("C:\\Data\\..\\Data\\Costs.qsf"), nullptr);  // no path folding
    EXPECT_EQ(gGetOpenedCQuire("other.qsf"), nullptr);
    // first stays registered but has no sheet now, so the same name leads to second.
    first.sslib_close();
    EXPECT_EQ(gGetOpenedCQuire("C:\\Data\\Costs.qsf"), &second);
    second.sslib_close();
    EXPECT_EQ(gGetOpenedCQuire("C:\\Data\\Costs.qsf"), nullptr);  // no sheet, never found
}

TEST(Registry, SameFileComparesWithoutCase) {
    EXPECT_EQ(gIsSameFile("a.QSF", "A.qsf"), 1);
    EXPECT_EQ(gIsSameFile("a.qsf", "b.qsf"), 0);
    // The names are compared as text, so two spellings of one path count as different files.
    EXPECT_EQ(gIsSameFile("dir/../a.qsf", "a.qsf"), 0);
}

TEST(EngineObject, AssignmentSharesTheSheet) {
    CQuire a, b;
    nameSheet(a, "shared.qsf");
    a.ssPutValue(1, 1, 5.0);
    // Copies the sheet pointer and not the cells, so the 5.0 stored through a is read back through
    // b.
    b = a;
    EXPECT_EQ(b.sheet, a.sheet);
    EXPECT_STREQ(b.sslib_get_filename(), a.sslib_get_filename());
    EXPECT_EQ(b.ssGetValue(1, 1), 5.0);
    EXPECT_EQ(list2_length(registry), 2);  // b stays registered under its own address
    a.sslib_close();                         // only one of the two closes the sheet
}
