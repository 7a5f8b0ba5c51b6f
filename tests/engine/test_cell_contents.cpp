// Numbers, labels, blanks and formulas in cells, read back with their flags.
#include <cmath>
#include <string>

#include "eval/special_values.h"
#include "quire_test.h"

using CellContents = EngineTest;

namespace {

unsigned char valueOf(CQuire &q, short col, short row, double *v, std::string *text) {
    char *t = nullptr;
    unsigned char code = q.ssGetCellValue(col, row, v, &t);
    *text = t;
    return code;
}

}  // namespace

TEST_F(CellContents, LabelsKeepOrGetTheirPrefix) {
    struct Case {
        const char *put, *stored, *body;
    } cases[] = {
        {"abc", "'abc", "abc"}, {"^abc", "^abc", "abc"}, {"\"abc", "\"abc", "abc"},
        {"'abc", "'abc", "abc"}, {"|abc", "'|abc", "|abc"}, {"", "'", ""},
    };
    short row = 0;
    for (const Case &c : cases) {
        ASSERT_EQ(q.ssPutLabel(0, row, c.put), 1);
        char out[256];
        ASSERT_EQ(q.ssGetCellLabel(0, row, out), 1);
        EXPECT_STREQ(out, c.stored);
        double v;
        std::string text;
        EXPECT_EQ(valueOf(q, 0, row, &v, &text), 32);
        EXPECT_EQ(text, c.body);
        EXPECT_EQ(q.ssGetCellFlag(0, row), 0x20 | 0x10);
        ++row;
    }
}

TEST_F(CellContents, NumberReplacesALabel) {
    q.ssPutLabel(1, 1, "abc");
    q.ssPutValue(1, 1, 4.5);
    double v;
    std::string text;
    EXPECT_EQ(valueOf(q, 1, 1, &v, &text), 128);
    EXPECT_EQ(v, 4.5);
    EXPECT_EQ(text, "");
    char out[256];
    EXPECT_EQ(q.ssGetCellLabel(1, 1, out), 0);
}

TEST_F(CellContents, ErrorBitsSurviveAPutAndDecideTheReading) {
    q.ssPutValue(0, 0, 1.0);
    q.ssPutCellFlag(0, 0, 0x80 | 0x01);
    q.ssPutValue(0, 0, 2.0);
    double v;
    std::string text;
    EXPECT_EQ(valueOf(q, 0, 0, &v, &text), 254);
    EXPECT_TRUE(std::isinf(v) && v > 0);
    EXPECT_EQ(q.ssGetCellDbl(0, 0, &v), 0);

    struct Case {
        unsigned char flag, code;
    } cases[] = {{0x02, 253}, {0x04, 253}, {0x06, 253}, {0x03, 254}, {0x10, 128},
                 {0x08, 128}, {0x00, 0}};
    for (const Case &c : cases) {
        q.ssPutBlank(3, 3);
        q.ssPutCellFlag(3, 3, c.flag);
        EXPECT_EQ(valueOf(q, 3, 3, &v, &text), c.code) << int(c.flag);
    }
    EXPECT_EQ(valueOf(q, 9, 9, &v, &text), 0);  // no cell
}

// A stored double is a finite number, or the ERR or NA it stands for.
TEST_F(CellContents, NonFiniteNumbersAreStoredAsErrOrNa) {
    struct Case {
        double put;
        unsigned char type;
        uint64_t stored;
    } cases[] = {
        {HUGE_VAL, TYPE_ERR, kErrBits},
        {-HUGE_VAL, TYPE_NA, kNaBits},
        {std::nan(""), TYPE_ERR, kErrBits},
        {-std::nan(""), TYPE_ERR, kErrBits},
        {doubleFromBits(kTextMarkerBits), TYPE_ERR, kErrBits},
        {-0.0, TYPE_NUMBER, bitsOfDouble(-0.0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(bitsOfDouble(c.put)));
        q.ssPutValue(0, 0, 1.0);
        q.ssDeleteCell(0, 0);
        q.ssPutValue(0, 0, c.put);
        double v;
        std::string text;
        EXPECT_EQ(valueOf(q, 0, 0, &v, &text), c.type);
        EXPECT_EQ(bitsOfDouble(q.ssGetCellAddr(0, 0)->value), c.stored);
        EXPECT_EQ(q.ssGetCellDbl(0, 0, &v), c.type == TYPE_NUMBER ? 1 : 0);
        // Entered through the host's grid the same way.
        q.ssPutCellDbl(1, 0, 0xFF, c.put);
        EXPECT_EQ(valueOf(q, 1, 0, &v, &text), c.type);
    }
}

// A label put over an ERR or NA cell is a plain label: it was read as NA,
// saved as a label and read back as text.
TEST_F(CellContents, ALabelOverAnErrorIsPlainText) {
    for (unsigned char code : {TYPE_ERR, TYPE_NA}) {
        q.ssPutCellDbl(0, 0, 0xFF, q.ssErrValue(code));
        q.ssPutLabel(0, 0, "abc");
        double v;
        std::string text;
        EXPECT_EQ(valueOf(q, 0, 0, &v, &text), TYPE_TEXT);
        EXPECT_EQ(text, "abc");
        EXPECT_EQ(q.ssGetCellFlag(0, 0) & CELL_ERROR_MASK, 0);
    }
}

TEST_F(CellContents, ReplacedFlagKeepsTextAndNumberApart) {
    // A label whose text bit is cleared gives its text back (the leak
    // check of the sanitizer build sees it) and reads as the number 0.
    ASSERT_EQ(q.ssPutLabel(0, 0, "abc"), 1);
    EXPECT_EQ(q.ssPutCellFlag(0, 0, 0x80 | 0x10), 0x90);
    double v = -1;
    char *t = nullptr;
    EXPECT_EQ(q.ssGetCellValue(0, 0, &v, &t), 128);
    EXPECT_EQ(v, 0.0);
    // A number given the text bit reads as an empty text, never its bits.
    ASSERT_EQ(q.ssPutValue(1, 1, 42.0), 1);
    q.ssPutCellFlag(1, 1, 0x20 | 0x10);
    char out[256] = "x";
    EXPECT_EQ(q.ssGetCellLabel(1, 1, out), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(q.ssPutLabel(1, 1, "def"), 1);
}

TEST_F(CellContents, UpdatedOnlyCellReadsAsZeroNumber) {
    q.ssPutCellFlag(2, 2, 0x10);
    double v = 7;
    std::string text;
    EXPECT_EQ(valueOf(q, 2, 2, &v, &text), 128);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(q.ssGetCellDbl(2, 2, &v), 0);
}

TEST_F(CellContents, NumericReadersAndTheirDefaults) {
    q.ssPutValue(0, 0, 3.9);
    q.ssPutValue(0, 1, -3.9);
    q.ssPutValue(0, 2, 1e9);
    q.ssPutLabel(0, 3, "x");
    short i = 0;
    EXPECT_EQ(q.ssGetCellInt(0, 0, &i), 1);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(q.ssGetCellInt(0, 1, &i), 1);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(q.ssGetCellInt(0, 2, &i), 1);
    EXPECT_EQ(i, 32767);  // beyond 16 bits: the nearest end
    EXPECT_EQ(q.ssGetCellInt(0, 3, &i), 0);
    EXPECT_EQ(q.ssGetValue(0, 3), 0.0);
    EXPECT_EQ(q.ssGetValueMod(0, 3), 1e38);
    EXPECT_EQ(q.ssGetValueMod(0, 0), 3.9);
}

TEST_F(CellContents, BlankLeavesAnEmptyCell) {
    q.ssPutValue(4, 4, 9.0);
    q.ssPutDecimal(4, 4, 6);
    EXPECT_EQ(q.ssPutBlank(4, 4), 1);
    double v;
    std::string text;
    EXPECT_EQ(valueOf(q, 4, 4, &v, &text), 0);
    EXPECT_EQ(q.ssGetCellFlag(4, 4), 0);
    unsigned char d = 0;
    EXPECT_EQ(q.ssGetDecimal(4, 4, &d), 1);
    EXPECT_EQ(d, 2);
}

TEST_F(CellContents, DecimalsReadCreatesTheCell) {
    unsigned char d = 0;
    EXPECT_EQ(q.ssGetCellAddr(6, 6), nullptr);
    EXPECT_EQ(q.ssGetDecimal(6, 6, &d), 1);
    EXPECT_EQ(d, 2);
    EXPECT_NE(q.ssGetCellAddr(6, 6), nullptr);
    EXPECT_EQ(q.ssPutDecimal(6, 6, 4), 1);
    EXPECT_EQ(q.ssGetCellFlag(6, 6) & 0x10, 0x10);
}

TEST_F(CellContents, LongLabelsAreKeptWholeAndReadBoundedly) {
    std::string big(3000, 'z');
    ASSERT_EQ(q.ssPutLabel(0, 0, big.c_str()), 1);
    char out[256];
    ASSERT_EQ(q.ssGetCellLabel(0, 0, out), 1);
    EXPECT_EQ(std::string(out), "'" + std::string(254, 'z'));
    double v;
    std::string text;
    EXPECT_EQ(valueOf(q, 0, 0, &v, &text), 32);
    EXPECT_EQ(text.size(), 3000u);  // the cell keeps it whole
}

TEST_F(CellContents, FormulaBytecodeIsSharedAndReleased) {
    std::string code = Bytecode().cell(0, 0).integer(1).op(0x09).code();
    ASSERT_EQ(q.ssPutCellFormulaBin(1, 0, code.data()), 1);
    ASSERT_EQ(q.ssPutCellFormulaBin(2, 0, code.data()), 1);
    MemCell *b = q.ssGetCellAddr(1, 0);
    MemCell *c = q.ssGetCellAddr(2, 0);
    ASSERT_EQ(b->formIndex, c->formIndex);
    short index = b->formIndex;
    EXPECT_EQ(q.formTab[index].refCount, 2);
    EXPECT_EQ(q.formTab[index].length, code.size());
    EXPECT_EQ(b->Flag & 0x40, 0x40);
    EXPECT_NE(b->calcIndex, c->calcIndex);
    EXPECT_EQ(q.ssGetRecalcIndex(1, 0), b->calcIndex);

    EXPECT_EQ(q.ssDelContents(1, 0), 1);
    EXPECT_EQ(q.formTab[index].refCount, 1);
    EXPECT_EQ(std::string(q.ssGetCellFormulaBin(2, 0), code.size()), code);
    EXPECT_EQ(q.ssDelContents(2, 0), 1);
    EXPECT_EQ(q.formTab[index].refCount, 0);
    EXPECT_EQ(q.formTab[index].code, nullptr);
    EXPECT_EQ(q.ssDelContents(2, 0), 0);

    std::string other = Bytecode().integer(7).code();
    ASSERT_EQ(q.ssPutCellFormulaBin(5, 5, other.data()), 1);
    EXPECT_EQ(q.ssGetCellAddr(5, 5)->formIndex, 63);  // the last free slot wins
}

TEST_F(CellContents, ReplacingASharedFormulaLeavesTheOtherCell) {
    std::string one = Bytecode().integer(1).code();
    std::string two = Bytecode().integer(2).code();
    q.ssPutCellFormulaBin(0, 0, one.data());
    q.ssPutCellFormulaBin(0, 1, one.data());
    ASSERT_EQ(q.ssPutCellFormulaBin(0, 1, two.data()), 1);
    EXPECT_EQ(std::string(q.ssGetCellFormulaBin(0, 0), one.size()), one);
    EXPECT_EQ(std::string(q.ssGetCellFormulaBin(0, 1), two.size()), two);
    EXPECT_EQ(q.formTab[q.ssGetCellAddr(0, 0)->formIndex].refCount, 1);
    EXPECT_EQ(q.Recalc->CTblEntrys, 3);  // the replaced entry was reused
}

TEST_F(CellContents, NewFormulasTakeTheLastFreeSlot) {
    // In a fresh table every slot is free, so the first formula takes the top.
    std::string codes[64];
    for (int i = 0; i < 64; ++i) {
        codes[i] = Bytecode().integer(int16_t(100 + i)).code();
        ASSERT_EQ(q.ssPutCellFormulaBin(0, short(i), codes[i].data()), 1);
        EXPECT_EQ(q.ssGetCellAddr(0, short(i))->formIndex, 63 - i);
    }
    // With slots 3 and 7 freed, a new formula goes to 7, the next to 3.
    q.ssDelContents(0, 63 - 3);
    q.ssDelContents(0, 63 - 7);
    std::string a = Bytecode().integer(1000).code(), b = Bytecode().integer(1001).code();
    q.ssPutCellFormulaBin(1, 0, a.data());
    q.ssPutCellFormulaBin(1, 1, b.data());
    EXPECT_EQ(q.ssGetCellAddr(1, 0)->formIndex, 7);
    EXPECT_EQ(q.ssGetCellAddr(1, 1)->formIndex, 3);
    // With none free, the table grows by 64 and the new formula takes the
    // first new slot.
    std::string c = Bytecode().integer(1002).code();
    q.ssPutCellFormulaBin(1, 2, c.data());
    EXPECT_EQ(q.formTabSize, 128);
    EXPECT_EQ(q.ssGetCellAddr(1, 2)->formIndex, 64);
}

TEST_F(CellContents, NullBytecodeChangesNothing) {
    EXPECT_EQ(q.ssPutCellFormulaBin(0, 0, nullptr), 1);
    EXPECT_EQ(q.ssGetCellAddr(0, 0), nullptr);
}

TEST_F(CellContents, CellsOwnBytecodeOrTextCanBePutBack) {
    // The old formula's bytecode is freed when the cell lets go of it, and
    // the old label when the new one is stored: putting either back must
    // not read freed memory.
    std::string code = Bytecode().cell(0, 0).integer(3).op(0x0B).code();
    ASSERT_EQ(q.ssPutCellFormulaBin(1, 1, code.data()), 1);
    ASSERT_EQ(q.ssPutCellFormulaBin(1, 1, q.ssGetCellFormulaBin(1, 1)), 1);
    EXPECT_EQ(std::string(q.ssGetCellFormulaBin(1, 1), code.size()), code);
    EXPECT_EQ(q.formTab[q.ssGetCellAddr(1, 1)->formIndex].refCount, 1);

    ASSERT_EQ(q.ssPutLabel(2, 2, "keep me"), 1);
    ASSERT_EQ(q.ssPutLabel(2, 2, q.ssGetCellAddr(2, 2)->text), 1);
    char out[256];
    ASSERT_EQ(q.ssGetCellLabel(2, 2, out), 1);
    EXPECT_STREQ(out, "'keep me");
}

TEST_F(CellContents, BytecodeLongerThanAnEntryHoldsIsRefused) {
    // A length field of 0xFFFE would wrap the entry's 16-bit length to 0,
    // and the stored copy would be shorter than the program read from it.
    std::string code(0xFFFE + 2, char(0x17));
    code[0] = char(0xFE);
    code[1] = char(0xFF);
    EXPECT_EQ(q.ssAddToFormTbl(code.data()), -1);
    EXPECT_EQ(q.ssPutCellFormulaBin(0, 0, code.data()), 0);
}
