// A sheet saved and loaded again holds the same cells, values, flags,
// formats, attributes, formulas, text results, names and settings: checked
// on random sheets.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "CQuire.h"
#include "qsf_files.h"
#include "quire_test.h"
#include "scratch_dir.h"

namespace {

// Fills one engine with a random sheet, saves it, loads the file into a second engine and compares
// the two. Sheets makes the content from a seed, and expectSameCell then compares one cell
// position in both engines. Settings and counts are checked first, then each block of cells that
// either sheet holds, then the names. The formulas give numbers, texts and errors, so the
// different kinds of stored result all come up.
const char *const kFormulas[] = {
    "+A1+1",           "@SUM(A1..C5)*2",    "+B2/0",         "@NA",
    "\"abc\"&\"def\"", "@UPPER(\"x\")",     "@IF(A1>3,1,0)", "@ERR",
    "+A2&\"!\"",       "@PMT(1000,0.1,12)", "-$C$3",
};
const char *const kLabels[] = {"'left", "\"right", "^centre", "|pipe", "'", "'a longer label text"};
// The whole numbers near 32767 lie at the ends of what the two data bytes of an integer record can
// hold; the fractions and extreme exponents need a full double.
const double kNumbers[] = {0, 1, -1, 32766, -32765, 32767, -32766, 2.5, 1e300, -1e-300, 123456.789};

// A seed repeats its sheet within one build, but not necessarily elsewhere: the standard fixes
// what mt19937 yields, not how uniform_int_distribution uses it.
class Sheets {
public:
    explicit Sheets(unsigned seed) : rng_(seed) {}
    // Gives 0 to n - 1, so n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Needs an engine with a new sheet, as the cells and the names are stored in it.
    void fill(CQuire &q) {
        q.calcMode = pick(2) ? 0xFF : 0;
        // The nested picks give 0, 1 and 0xFF a chance of one third each.
        q.calcOrder = static_cast<unsigned char>(pick(3) == 0 ? 0 : pick(2) ? 1 : 0xFF);
        q.protect = static_cast<unsigned char>(pick(2));
        // Both choices survive being stored as one signed byte: 1 to 50, or -56, which is the byte
        // 200.
        q.CalcCount = short(pick(2) ? 1 + pick(50) : -56);
        int cells = 20 + pick(200);
        for (int i = 0; i < cells; ++i)
            put(q, short(pick(256)), short(pick(2) ? pick(40) : pick(8192)));
        int names = pick(4);
        for (int i = 0; i < names; ++i) {
            std::string n = "NAME " + std::to_string(i);
            // The two corners are drawn separately, so the second may lie before the first. Such a
            // range has to come back unchanged too.
            wkslr_define_stored(q.fileContext, n.c_str(), short(pick(256)), short(pick(8192)),
                                short(pick(256)), short(pick(8192)));
        }
    }

private:
    void put(CQuire &q, short col, short row) {
        q.ssDeleteCell(col, row);  // a label put over an ERR number would keep its mark
        // The default branch takes both 4 and 5, so a third of the cells are formulas.
        switch (pick(6)) {
            case 0: q.ssPutValue(col, row, kNumbers[pick(std::size(kNumbers))]); break;
            case 1:
                q.ssPutCellDbl(col, row, 255, q.ssErrValue(pick(2) ? TYPE_ERR : TYPE_NA));
                break;
            case 2: q.ssPutLabel(col, row, kLabels[pick(std::size(kLabels))]); break;
            case 3: q.ssPutBlank(col, row); break;
            default: {
                // The formula is copied because ssStrToFormula is given a writable buffer; the
                // longest text in the table is well under 64 characters.
                char text[64];
                std::strcpy(text, kFormulas[pick(std::size(kFormulas))]);
                q.ssStrToFormula(col, row, text);
            }
        }
        MemCell *cell = q.ssGetCellAddr(col, row);
        if (!cell) return;
        cell->format = static_cast<unsigned char>(pick(256));
        // Values in braces are evaluated from left to right, so these draws have a fixed order.
        cell->attr = CELL_ATTR{uint16_t(pick(65536)),
                               uint16_t(pick(65536)),
                               static_cast<unsigned char>(pick(16)),
                               static_cast<unsigned char>(pick(256)),
                               static_cast<unsigned char>(pick(256)),
                               static_cast<unsigned char>(pick(256)),
                               static_cast<unsigned char>(pick(256)),
                               0};
        if (pick(4) == 0) cell->Flag |= CELL_READONLY;
    }
    std::mt19937 rng_;
};

// An ASSERT in here leaves only this function, and the caller goes on with the next cell.
void expectSameCell(CQuire &a, CQuire &b, short col, short row) {
    SCOPED_TRACE("cell " + std::to_string(col) + "," + std::to_string(row));
    MemCell *x = a.ssGetCellAddr(col, row), *y = b.ssGetCellAddr(col, row);
    ASSERT_EQ(x == nullptr, y == nullptr);
    if (!x) return;
    // CELL_UPDATED is left out of the comparison; every other flag has to match.
    unsigned char ignored = CELL_UPDATED;
    EXPECT_EQ(x->Flag & ~ignored, y->Flag & ~ignored);
    EXPECT_EQ(x->format, y->format);
    EXPECT_EQ(x->attr.hostWordA, y->attr.hostWordA);
    EXPECT_EQ(x->attr.hostWordB, y->attr.hostWordB);
    EXPECT_EQ(x->attr.decimals, y->attr.decimals);
    EXPECT_EQ(x->attr.hostByteA, y->attr.hostByteA);
    EXPECT_EQ(x->attr.hostByteB, y->attr.hostByteB);
    EXPECT_EQ(x->attr.hostByteC, y->attr.hostByteC);
    EXPECT_EQ(x->attr.hostByteD, y->attr.hostByteD);
    if (x->Flag & CELL_TEXT) {
        EXPECT_STREQ(x->text ? x->text : "", y->text ? y->text : "");
    } else if ((x->Flag & CELL_NUMBER) && !(x->Flag & CELL_ERROR_MASK)) {
        // The numbers are compared by their stored bytes, so even 0 and -0 would count as
        // different. Error cells are skipped, since their flags have been compared already.
        EXPECT_EQ(qsf::f64(x->value), qsf::f64(y->value));
    }
    const char *cx = a.ssGetCellFormulaBin(col, row), *cy = b.ssGetCellFormulaBin(col, row);
    ASSERT_EQ(cx == nullptr, cy == nullptr);
    if (cx) {
        // The code starts with its length, low byte first: 5 and 0 give n = 7 with the prefix. The
        // casts keep bytes above 127 from turning negative.
        size_t n = 2 + size_t(static_cast<unsigned char>(cx[0]) |
                              (static_cast<unsigned char>(cx[1]) << 8));
        EXPECT_EQ(std::string(cx, n), std::string(cy, n));
    }
}

TEST(RoundTrip, RandomSheetsComeBackAsTheyWere) {
    ScratchDir dir;
    std::string path = dir.path("round.qsf");
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CQuire a;
        ASSERT_NE(a.sslib_new(), nullptr);
        Sheets(seed).fill(a);
        // At most three characters, well inside the 19 that the engine keeps.
        a.sslib_set_version(("v" + std::to_string(seed)).c_str());
        a.sslib_save(&path[0]);
        ASSERT_EQ(a.sheet->fileName, path);  // saved

        CQuire b;
        ASSERT_NE(b.sslib_open(&path[0], nullptr), nullptr);
        EXPECT_EQ(b.calcMode, a.calcMode);
        EXPECT_EQ(b.calcOrder, a.calcOrder);
        EXPECT_EQ(b.protect, a.protect);
        EXPECT_EQ(b.CalcCount, a.CalcCount);
        EXPECT_STREQ(b.version, a.version);
        EXPECT_EQ(std::memcmp(&b.usedRange, &a.usedRange, sizeof a.usedRange), 0);
        EXPECT_EQ(b.formTabCount, a.formTabCount);
        EXPECT_EQ(b.Recalc->CTblEntrys, a.Recalc->CTblEntrys);
        // Every 32 x 64 region that either sheet holds, cell by cell.
        for (int band = 0; band < 8; ++band)
            for (int block = 0; block < 128; ++block) {
                // Blocks are numbered by band first: column 40, row 130 lies in band 1, block 2,
                // so i = 130. 8 bands of 32 columns and 128 blocks of 64 rows cover the grid of
                // 256 by 8192.
                int i = band * 128 + block;
                // A block is passed over only if both sheets lack it, so cells that appear in just
                // one of them are caught.
                if (!a.sheet->blocks[i] && !b.sheet->blocks[i]) continue;
                for (int r = block * 64; r < block * 64 + 64; ++r)
                    for (int c = band * 32; c < band * 32 + 32; ++c)
                        expectSameCell(a, b, short(c), short(r));
            }
        // This has to stop the test on a mismatch, as the loop below uses the first sheet's count
        // to index both.
        ASSERT_EQ(wkslr_count(b.fileContext), wkslr_count(a.fileContext));
        for (int i = 0; i < wkslr_count(a.fileContext); ++i)
            EXPECT_EQ(std::memcmp(wkslr_at(a.fileContext, i), wkslr_at(b.fileContext, i),
                                  WKS_NAME_RECORD_SIZE),
                      0);
        // Failures in expectSameCell do not end the test by themselves, so the loop stops here at
        // the first seed that fails.
        if (::testing::Test::HasFailure()) break;
        a.sslib_close();
        b.sslib_close();
    }
    // Clears the library-wide header that the saves and loads may have set, so that later tests
    // start without one.
    char zeros[QSF_HEADER_SIZE] = {};
    SetQsfHeader(zeros);
}

}  // namespace
