// Loading worksheet files: every record type of the loading table, the load
// range, template mode, the password record, range names, and damaged files
// that must leave no sheet behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CQuire.h"
#include "engine/alloc.h"
#include "qsf_files.h"
#include "quire_test.h"
#include "scratch_dir.h"
#include "wk1/opcodes.h"

using namespace qsf;

namespace {

// Builds worksheet files in memory from single records, loads them and checks what the engine then
// holds. The fixture's open writes the bytes to a scratch path and passes that path to sslib_open;
// cells, settings and ranges are then read back from the same engine. Two recorders collect the
// messages, so a refused load can be checked for its wording as well as for its null result. A
// failed load must bring the allocation count back by itself, while a good one does so when the
// sheet is closed.
constexpr uint64_t kErr = 0x7FF0000000000000ull, kNa = 0xFFF0000000000000ull,
                   kTextMarker = 0x7FF1000000000000ull;

// A1 + 1, without its length prefix, as a file holds it.
std::string plusOne() { return Bytecode().cell(0, 0).integer(1).op(wk1::OP_ADD).code().substr(2); }

// The members depend on their order: path is initialised from dir, so dir has to be declared
// first. GoogleTest builds a new fixture for each test, so the engine and the recorders start
// fresh every time.
class Loading : public ::testing::Test {
protected:
    // The header set by SetQsfHeader is shared by the whole library and not held in q. Zeroing it
    // keeps a version loaded by one test from showing up in another that expects get_qsf_header to
    // give null.
    void TearDown() override {
        q.sslib_close();
        char zeros[QSF_HEADER_SIZE] = {};
        SetQsfHeader(zeros);
    }
    // Each call overwrites the same scratch file, so a test can open several sheets in turn. A
    // null range puts no limit on the cells taken; a null result means the load failed.
    spreadsheet *open(const std::string &bytes, RangeType *range = nullptr) {
        ScratchDir::write(path, bytes);
        return q.sslib_open(&path[0], range);
    }
    ScratchDir dir;
    std::string path = dir.path("sheet.qsf");
    CQuire q;
    ErrorRecorder errors;
    UserMessages shown;
};

// The file mixes settings before and after the cells, and record 99, which the loader has to pass
// over without a message. The protect setting comes last, so it also shows that loading went on
// after the unknown record.
TEST_F(Loading, EveryRecordOfTheLoadingTableTakesEffect) {
    // The four host bytes, the two host words and the decimals get different values, so two fields
    // swapped on loading would show. The flags value 8 is what comes back as CELL_READONLY.
    Head attrs;
    attrs.col = 2;
    attrs.row = 0;
    attrs.format = 0x12;
    attrs.wordA = 0xBEEF;
    attrs.wordB = 7;
    attrs.flags = 8;
    attrs.byteA = 1;
    attrs.byteB = 2;
    attrs.byteC = 3;
    attrs.byteD = 4;
    attrs.decimals = 5;
    ASSERT_NE(open(file({byteRecord(2, 0), byteRecord(3, 1), range(0, 0, 3, 5), byteRecord(47, 200),
                         integer(at(0, 0), -7), number(at(0, 1), 2.5),
                         number(at(0, 2), 0).replace(20, 8, bits64(kErr)),
                         record(14, at(0, 3) + bits64(kNa)), label(at(0, 4, 0x02), "'abc"),
                         blank(at(1, 0, 0x71)), formula(at(1, 1), f64(42), plusOne()),
                         formula(at(1, 2), bits64(kTextMarker), plusOne()),
                         textResult(at(1, 2), "abc"), label(head(attrs), "^mid"),
                         integer(at(3, 7), 1), record(99, "ignored"), byteRecord(36, 1)},
                        "5.1")),
              nullptr);
    // The fourth cell record is a number whose value is overwritten in place: 4 bytes of type and
    // length plus a 16-byte head put the value at byte 20. Its pattern, like that of A4, becomes
    // an error flag on the cell and raises no message.
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(q.calcMode, 0);
    EXPECT_EQ(q.calcOrder, 1);
    EXPECT_EQ(q.protect, 1);
    // 200 does not fit a signed byte, so it wraps to 200 - 256 = -56.
    EXPECT_EQ(q.CalcCount, -56);  // the byte read as signed
    EXPECT_STREQ(q.version, "5.1");
    // The cells give the used range (D8 the farthest); the record is the file's range.
    EXPECT_EQ(q.usedRange.row2, 7);
    EXPECT_EQ(q.usedRange.col2, 3);
    EXPECT_EQ(q.sheet->fileRange->row2, 5);
    EXPECT_EQ(q.sheet->fileRange->col2, 3);

    double v;
    ASSERT_TRUE(q.ssGetCellDbl(0, 0, &v));
    EXPECT_EQ(v, -7);
    ASSERT_TRUE(q.ssGetCellDbl(0, 1, &v));
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(q.ssGetCellFlag(0, 2) & CELL_ERROR_MASK, CELL_ERR);
    EXPECT_EQ(q.ssGetCellFlag(0, 3) & CELL_ERROR_MASK, CELL_NA);
    char text[256];
    ASSERT_TRUE(q.ssGetCellLabel(0, 4, text));
    EXPECT_STREQ(text, "'abc");
    EXPECT_EQ(q.ssGetCellAddr(0, 4)->format, 0x02);

    // A blank record still makes a cell, because it has a format to carry; only the content flags
    // stay clear.
    MemCell *blankCell = q.ssGetCellAddr(1, 0);
    ASSERT_NE(blankCell, nullptr);
    EXPECT_EQ(blankCell->Flag & (CELL_NUMBER | CELL_TEXT | CELL_FORMULA), 0);
    EXPECT_EQ(blankCell->format, 0x71);

    // The record gives 42 as the last value, although A1 + 1 would be -7 + 1 = -6. Finding 42
    // therefore proves that loading did not recalculate the cell.
    MemCell *f = q.ssGetCellAddr(1, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Flag & (CELL_FORMULA | CELL_NUMBER), CELL_FORMULA | CELL_NUMBER);
    EXPECT_EQ(f->value, 42);  // the last value, not evaluated again
    // The engine keeps the length prefix that the file's code lacks here, so two bytes are added
    // on both sides. The string is built with an explicit length because bytecode may contain zero
    // bytes.
    EXPECT_EQ(std::string(q.ssGetCellFormulaBin(1, 1), plusOne().size() + 2),
              u16(int(plusOne().size())) + plusOne());
    EXPECT_NE(f->calcIndex, 0);

    // A formula with a text result arrives in two records: the formula with kTextMarker as its
    // value, then the text itself. The cell must end as text and not as a number, and the loader
    // puts the label prefix ' before the bare "abc".
    MemCell *t = q.ssGetCellAddr(1, 2);
    EXPECT_EQ(t->Flag & (CELL_FORMULA | CELL_TEXT | CELL_NUMBER), CELL_FORMULA | CELL_TEXT);
    EXPECT_STREQ(t->text, "'abc");

    MemCell *a = q.ssGetCellAddr(2, 0);
    EXPECT_EQ(a->format, 0x12);
    EXPECT_EQ(a->attr.hostWordA, 0xBEEF);
    EXPECT_EQ(a->attr.hostWordB, 7);
    EXPECT_EQ(a->attr.hostByteA, 1);
    EXPECT_EQ(a->attr.hostByteB, 2);
    EXPECT_EQ(a->attr.hostByteC, 3);
    EXPECT_EQ(a->attr.hostByteD, 4);
    EXPECT_EQ(a->attr.decimals, 5);
    EXPECT_TRUE(a->Flag & CELL_READONLY);
    EXPECT_STREQ(a->text, "^mid");
}

// The range is given as first column, first row, last column, last row, and both ends count: B10
// (1, 9) is loaded, while C1 is one column too far and A11 one row too far. The protect record
// follows the skipped cells and must still be read.
TEST_F(Loading, ALoadRangeTakesOnlyItsCellsButEverySetting) {
    RangeType only{0, 0, 1, 9};
    ASSERT_NE(
        open(file({byteRecord(2, 0), range(0, 0, 5, 20), integer(at(0, 0), 1), integer(at(1, 9), 2),
                   integer(at(2, 0), 3), integer(at(0, 10), 4), byteRecord(36, 1)}),
             &only),
        nullptr);
    EXPECT_NE(q.ssGetCellAddr(0, 0), nullptr);
    EXPECT_NE(q.ssGetCellAddr(1, 9), nullptr);
    EXPECT_EQ(q.ssGetCellAddr(2, 0), nullptr);
    EXPECT_EQ(q.ssGetCellAddr(0, 10), nullptr);
    EXPECT_EQ(q.calcMode, 0);
    EXPECT_EQ(q.protect, 1);
    // The sheet's range ends at the farthest cell taken, B10, while the file's range keeps the 5
    // columns that the record claims.
    EXPECT_EQ(q.sheet->sheetRange->col2, 1);
    EXPECT_EQ(q.sheet->sheetRange->row2, 9);
    EXPECT_EQ(q.sheet->fileRange->col2, 5);
}

// A range record claims cells; only cells that exist widen the used range, so
// a one-cell file claiming A1..DKO3001 (or beyond the grid) exports one field.
TEST_F(Loading, OnlyCellsWidenTheUsedRangeAndTheRecordIsClippedToTheGrid) {
    // Turns a range into a list so that one comparison covers all four corners and a failure
    // prints them.
    auto rangeOf = [](const RangeType &r) {
        return std::vector<int>{r.col1, r.row1, r.col2, r.row2};
    };
    // The grid has columns 0 to 255 and rows 0 to 8191, and the file range is clipped to it: 3000
    // columns become 255, while -5 and -1 become 0. The used range starts at A1 and grows with
    // cells alone, so a single cell at C10 gives 0, 0, 2, 9.
    struct Case {
        std::string records;
        std::vector<int> used, file;
    } cases[] = {
        {range(1, 2, 3, 4), {0, 0, 0, 0}, {1, 2, 3, 4}},
        {range(0, 0, 3000, 3000) + integer(at(0, 0), 1), {0, 0, 0, 0}, {0, 0, 255, 3000}},
        {range(-5, -1, 32767, 32767) + integer(at(2, 9), 1), {0, 0, 2, 9}, {0, 0, 255, 8191}},
        {"", {0, 0, 0, 0}, {0, 0, 0, 0}},  // no records at all: an empty sheet
    };
    for (const Case &c : cases) {
        // Old values are planted here to show that a load resets the used range before widening
        // it.
        q.usedRange = RangeType{0, 0, 40, 40};  // what an earlier sheet left
        ASSERT_NE(open(file({c.records})), nullptr);
        EXPECT_EQ(rangeOf(q.usedRange), c.used);
        EXPECT_EQ(rangeOf(*q.sheet->sheetRange), c.used);
        EXPECT_EQ(rangeOf(*q.sheet->fileRange), c.file);
        // The export goes over the worksheet file, which the next round writes anew. Under 64
        // bytes is enough for the largest used range here, 3 columns by 10 rows, whereas the
        // second case's claimed 256 columns would need 255 commas for one row.
        ASSERT_EQ(q.sslib_write_ascii(path.c_str(), ","), 0);
        EXPECT_LT(std::filesystem::file_size(path), 64u);
        q.sslib_close();
    }
}

// Of the attributes, the format and host byte A survive a template open, while both host words
// come back as 0 and the read-only mark is dropped with the contents.
TEST_F(Loading, ATemplateBringsFormatsAndAttributesWithoutContents) {
    Head h;
    h.format = 0x02;
    h.wordA = 9;
    h.wordB = 9;
    h.flags = 8;
    h.byteA = 6;
    // An ordinary open and close comes first, so the template is loaded by an engine that has
    // already held a sheet.
    ASSERT_NE(open(file({}), nullptr), nullptr);
    q.sslib_close();
    ScratchDir::write(path,
                      file({label(head(h), "'abc"), formula(at(1, 1, 0x03), f64(2), plusOne())}));
    ASSERT_NE(q.sslib_open_template(&path[0], nullptr), nullptr);
    MemCell *a1 = q.ssGetCellAddr(0, 0);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->Flag & ~CELL_UPDATED, 0);
    EXPECT_EQ(a1->format, 0x02);
    EXPECT_EQ(a1->attr.hostWordA, 0);
    EXPECT_EQ(a1->attr.hostWordB, 0);
    EXPECT_EQ(a1->attr.hostByteA, 6);
    MemCell *b2 = q.ssGetCellAddr(1, 1);
    ASSERT_NE(b2, nullptr);
    // A formIndex of -1 means the cell has no formula, and a calculation table count of 1 is what
    // a sheet without formulas has.
    EXPECT_EQ(b2->formIndex, -1);
    EXPECT_EQ(b2->format, 0x03);
    EXPECT_EQ(q.Recalc->CTblEntrys, 1);
    // The flag lasts only for that open.
    q.sslib_close();
    ASSERT_NE(q.sslib_open(&path[0], nullptr), nullptr);
    EXPECT_EQ(q.ssGetCellAddr(1, 1)->Flag & CELL_FORMULA, CELL_FORMULA);
}

// Two cells are stored before the password record is met, one of them with text, so the unchanged
// allocation count shows that a half-loaded sheet is given back in full.
TEST_F(Loading, APasswordRecordStopsTheLoadAndKeepsNoSheet) {
    long live = quireAllocLive();
    EXPECT_EQ(open(file({integer(at(0, 0), 1), label(at(0, 1), "'x"), record(75, "secret")})),
              nullptr);
    EXPECT_EQ(q.sheet, nullptr);
    EXPECT_EQ(quireAllocLive(), live);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "Cannot load Protected worksheets");
    EXPECT_EQ(shown.messages, errors.messages);
}

TEST_F(Loading, AMissingFileIsReportedByName) {
    std::string missing = dir.path("none.qsf");
    EXPECT_EQ(q.sslib_open(&missing[0], nullptr), nullptr);
    EXPECT_EQ(q.sheet, nullptr);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "Cannot open file '" + missing + "' for reading.");
}

// The third name holds a control byte and the fourth reaches column 999, beyond the last column
// 255. Both are refused with a message each, yet the load goes on and the sheet is kept.
TEST_F(Loading, NameRecordsBecomeTheSheetsOwnNames) {
    ASSERT_NE(open(file({name("COSTS", 1, 0, 1, 4), name("my range-2", 0, 0, 3, 3),
                         name(std::string("BAD\x01", 4), 0, 0, 0, 0), name("OUT", 0, 0, 999, 0),
                         integer(at(1, 0), 5)})),
              nullptr);
    const char *costs = wkslr(q.fileContext, "costs");
    ASSERT_NE(costs, nullptr);
    // The coordinates are four 16-bit words, low byte first, in the order column, row, column,
    // row. The last row therefore starts at byte 6.
    const auto *c = reinterpret_cast<const unsigned char *>(costs) + WKS_NAME_COORDS_OFFSET;
    EXPECT_EQ(c[6], 4);  // last row
    EXPECT_NE(wkslr(q.fileContext, "MY RANGE-2"), nullptr);
    EXPECT_EQ(wkslr_count(q.fileContext), 2);
    // The two names a sheet cannot take are passed over, each with its byte.
    ASSERT_EQ(errors.messages.size(), 2u);
    // Each name record takes 28 bytes, so the third one begins two records after the start of the
    // first.
    EXPECT_NE(errors.messages[0].find("at byte " + std::to_string(12 + QSF_HEADER_SIZE + 2 * 28)),
              std::string::npos)
        << errors.messages[0];

    // Formulas of this sheet read its names; another sheet has none of them.
    char text[] = "@SUM(COSTS)";
    EXPECT_EQ(q.ssStrToFormula(5, 5, text), 1);
    CQuire other;
    ASSERT_NE(other.sslib_new(), nullptr);
    EXPECT_NE(other.fileContext, q.fileContext);
    EXPECT_EQ(wkslr(other.fileContext, "COSTS"), nullptr);
    other.sslib_close();

    // The context number is copied before the close, so that the lookup afterwards asks for the
    // sheet that is gone.
    int32_t context = q.fileContext;
    q.sslib_close();
    EXPECT_EQ(wkslr(context, "COSTS"), nullptr);  // gone with the sheet
}

// A host may put single records through the cell call: -2 for what is no
// cell or lies outside the range, else what storing the cell gave.
TEST_F(Loading, TheCellCallTellsWhatBecameOfTheRecord) {
    // The call stores into the current sheet, so one has to exist first.
    ASSERT_NE(q.sslib_new(), nullptr);
    alignas(8) unsigned char storage[LFILE_STORAGE_SIZE] = {};
    lfile *h = reinterpret_cast<lfile *>(storage);
    RangeType range{0, 0, 3, 3};
    const struct {
        const char *what;
        std::string record;  // as a file holds it: type, length, data
        short col, row;
        short result;
    } cases[] = {
        {"a setting", byteRecord(2, 0), 0, 0, -2},
        {"outside the range", integer(at(4, 0), 1), 4, 0, -2},
        {"an integer", integer(at(1, 1), 9), 1, 1, 1},
        {"a label", label(at(2, 2, 0x02), "'x"), 2, 2, 1},
        {"a text too short for its head", record(15, "x"), 3, 3, 0},
        {"a cell off the sheet", integer(at(0, 0), 1), 0, 9000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string &r = c.record;
        // Each record starts with its type and length, two bytes each and low byte first. The
        // length passed on is that of the data alone, hence the 4 taken off.
        wks_set_record(h, short(uint8_t(r[0]) | uint8_t(r[1]) << 8), short(r.size() - 4));
        std::memcpy(wks_record_data(h), r.data() + 4, r.size() - 4);
        // A last column and row of -1 set no limit. Row 9000 would otherwise fail the range test
        // and give -2; this way it reaches the store, which refuses it with 0. The record itself
        // says A1, so the position must come from the arguments.
        RangeType whole{0, 0, -1, -1};
        EXPECT_EQ(q.ssWksCellToSS(h, c.col, c.row, c.row > 8191 ? &whole : &range), c.result);
    }
    EXPECT_EQ(q.ssGetCellAddr(2, 2)->format, 0x02);
    EXPECT_EQ(q.ssGetCellAddr(3, 3), nullptr);
}

// One damaged file and the complaint it must raise; says is only a part of the message, as the
// path and the byte stand in it too.
struct Damage {
    const char *what;
    std::string bytes;
    long offset;  // -1: the message names no byte
    const char *says;
};

TEST_F(Loading, DamagedFilesFailCleanlyNamingTheFileAndTheByte) {
    // Records start after the header block. A good 22-byte integer record comes first in the
    // damaged files, so the fault lies at second and an offset that merely named the first record
    // would be noticed.
    const long first = 12 + QSF_HEADER_SIZE;
    const std::string one = integer(at(0, 0), 1);  // 22 bytes
    const long second = first + 22;
    // The end record is 4 bytes long. Cutting it off leaves two whole cells, so the truncation is
    // reported where the end record should have begun, at second + 22.
    std::string full = file({one, integer(at(0, 1), 2)});
    std::string longCode = Bytecode().integer(1).code().substr(2);
    // The filler goes in front, which leaves the end opcode in its place: the length is then the
    // only thing wrong with this code.
    longCode.insert(0, std::string(1020, char(wk1::OP_PAREN)));  // 1023 bytes
    const Damage cases[] = {
        {"truncated", full.substr(0, full.size() - 4), second + 22, "without its end record"},
        {"oversized record", file({one, record(15, std::string(3000, 'x'))}), second,
         "longer than"},
        {"length past the end", headerBlock() + one + u16(15) + u16(60) + at(0, 0), second,
         "past the end"},
        {"bytecode too long", file({one, formula(at(0, 1), f64(0), longCode)}), second,
         "longer than 1022"},
        {"no end opcode", file({one, formula(at(0, 1), f64(0), std::string("\x05\x01\x00", 3))}),
         second, "without its end opcode"},
        {"code past its record", file({one, record(16, at(0, 1) + f64(0) + u16(9) + "\x03")}),
         second, "runs past its record"},
        {"label without NUL", file({one, record(15, at(0, 1) + "abc")}), second, "without its NUL"},
        {"text result without NUL", file({one, record(51, at(0, 1) + "abc")}), second,
         "without its NUL"},
        {"short integer", file({one, record(13, at(0, 1) + "\x01")}), second, "too short"},
        {"short setting", file({one, record(2, "")}), second, "too short"},
        {"column outside", file({one, integer(at(256, 0), 1)}), second, "outside the sheet"},
        {"row outside", file({one, integer(at(0, 8192), 1)}), second, "outside the sheet"},
        {"negative row", file({one, integer(at(0, -1), 1)}), second, "outside the sheet"},
        {"wrong magic", "WK1" + full.substr(3), -1, "not a worksheet file"},
    };
    long live = quireAllocLive();
    for (const Damage &d : cases) {
        SCOPED_TRACE(d.what);
        // The recorders add up over the cases, and exactly one message is expected from each.
        errors.messages.clear();
        shown.messages.clear();
        EXPECT_EQ(open(d.bytes), nullptr);
        EXPECT_EQ(q.sheet, nullptr);
        EXPECT_EQ(quireAllocLive(), live);
        ASSERT_EQ(errors.messages.size(), 1u);
        const std::string &m = errors.messages[0];
        EXPECT_NE(m.find(path), std::string::npos) << m;
        EXPECT_NE(m.find(d.says), std::string::npos) << m;
        if (d.offset >= 0) {
            // The colon is part of the search so that a longer number starting with the same
            // digits does not match.
            EXPECT_NE(m.find("byte " + std::to_string(d.offset) + ":"), std::string::npos) << m;
        }
        EXPECT_EQ(shown.messages, errors.messages);
        EXPECT_EQ(get_qsf_header(), nullptr);  // a damaged file brings no header
    }
    // The engine is still usable.
    ASSERT_NE(open(full), nullptr);
    EXPECT_NE(q.ssGetCellAddr(0, 1), nullptr);
}

// Cell A1 gets a label, then a formula, then that formula's text result. The last record has to
// complete the formula and not replace it, so both flags must be set at the end.
TEST_F(Loading, ACellGivenTwiceTakesTheLastRecordAndDropsTheFirst) {
    long live = quireAllocLive();
    ASSERT_NE(
        open(file({label(at(0, 0), "'first"), formula(at(0, 0), bits64(kTextMarker), plusOne()),
                   textResult(at(0, 0), "second")})),
        nullptr);
    MemCell *cell = q.ssGetCellAddr(0, 0);
    EXPECT_EQ(cell->Flag & (CELL_FORMULA | CELL_TEXT), CELL_FORMULA | CELL_TEXT);
    EXPECT_STREQ(cell->text, "'second");
    q.sslib_close();
    EXPECT_EQ(quireAllocLive(), live);  // the first label's text went with it
}

TEST_F(Loading, CellsThatCannotBeStoredAreSkipped) {
    // Bytecode with an opcode no program holds still loads: it has its end
    // opcode, and evaluating it fails later in the evaluator's own way.
    ASSERT_NE(
        open(file({formula(at(0, 0), f64(3), std::string("\x07\x03", 2)), integer(at(0, 1), 4)})),
        nullptr);
    // A2 comes after the odd formula, so its presence shows that the load carried on past that
    // record.
    EXPECT_NE(q.ssGetCellAddr(0, 1), nullptr);
}

}  // namespace
