// Saving worksheet files: the exact record stream, the integer-or-number
// rule, the text-result record, the file name a save leaves, and saves that
// fail anywhere leaving the old file as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>

#include "CQuire.h"
#include "qsf_files.h"
#include "quire_test.h"
#include "scratch_dir.h"
#include "sheetfile_testing.h"
#include "wk1/opcodes.h"

using namespace qsf;

namespace {

// Fixture for tests that save the engine's sheet and read the file back as plain records, so the
// bytes are checked without going through the loader. EngineTest provides q.
class Saving : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        char zeros[QSF_HEADER_SIZE] = {};
        SetQsfHeader(zeros);
    }
    short save(const std::string &p) {
        // The call takes a writable char pointer, so it gets a copy and the caller's string stays
        // const.
        std::string copy = p;
        return q.sslib_write_to_wks_file(&copy[0]);
    }
    std::vector<Record> saved() {
        // This has to be EXPECT: a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(save(path), 0);
        return records(path);
    }
    ScratchDir dir;
    std::string path = dir.path("out.qsf");
    ErrorRecorder errors;
    UserMessages shown;
};

// The head of a cell as the engine makes it: default format, 2 decimals.
std::string made(int col, int row) { return at(col, row, 0xFF, 2); }

std::vector<int> typesOf(const std::vector<Record> &rs) {
    std::vector<int> out;
    for (const Record &r : rs) out.push_back(r.type);
    return out;
}

TEST_F(Saving, AnEmptySheetWritesItsSettingsOnly) {
    // Even an empty sheet gives five records, four in front of the cells and one behind them.
    // Later tests count on this when they look for the first cell at rs[4] and add 5 to the number
    // of cells.
    std::vector<Record> expected = {{2, "\xFF"},
                                    {3, std::string(1, '\0')},
                                    {6, std::string(8, '\0')},
                                    {47, "\x01"},
                                    {36, std::string(1, '\0')}};
    EXPECT_EQ(saved(), expected);
}

TEST_F(Saving, ASmallSheetWritesEveryRecordInOrder) {
    q.calcMode = 0;
    q.calcOrder = 0xFF;
    q.protect = 1;
    q.CalcCount = 5;
    ASSERT_EQ(q.ssPutValue(0, 0, 5), 1);
    ASSERT_EQ(q.ssPutValue(1, 0, 2.5), 1);
    ASSERT_EQ(q.ssPutLabel(0, 1, "abc"), 1);
    MemCell *a2 = q.ssGetCellAddr(0, 1);
    a2->format = 0x02;
    a2->attr = CELL_ATTR{0x1234, 0x5678, 2, 0xA1, 0xB1, 0xC1, 0xD1, 0xEE};
    a2->Flag |= CELL_READONLY;
    std::string code = Bytecode().cell(0, 0).integer(1).op(wk1::OP_ADD).code();
    // The formula is stored first and the value put on top of it. The formula stays and 6 becomes
    // its last result, as the type 16 record below shows; the other order would not test that.
    ASSERT_EQ(q.ssPutCellFormulaBin(1, 1, code.data()), 1);
    ASSERT_EQ(q.ssPutValue(1, 1, 6), 1);
    ASSERT_EQ(q.ssPutCellFormulaBin(2, 1, code.data()), 1);
    ASSERT_EQ(q.ssPutLabel(2, 1, "xyz"), 1);  // a text result
    ASSERT_EQ(wkslr_define(q.fileContext, "TOTAL", 0, 0, 1, 0), 0);

    std::vector<Record> rs = saved();
    // Settings and range come first, then the name (11), then the cells row by row, and the
    // protect record last. The cell with a text result takes two records, 16 followed directly by
    // 51.
    EXPECT_EQ(typesOf(rs), (std::vector<int>{2, 3, 6, 47, 11, 13, 14, 15, 16, 16, 51, 36}));
    ASSERT_EQ(rs.size(), 12u);
    EXPECT_EQ(rs[0].data, std::string(1, '\0'));
    EXPECT_EQ(rs[1].data, "\xFF");
    EXPECT_EQ(rs[2].data, u16(0) + u16(0) + u16(2) + u16(1));
    EXPECT_EQ(rs[3].data, "\x05");
    // The name fills a 16-byte field, here 5 letters and 11 zero bytes, followed by first column,
    // first row, last column and last row.
    EXPECT_EQ(rs[4].data,
              std::string("TOTAL") + std::string(11, '\0') + u16(0) + u16(0) + u16(1) + u16(0));
    EXPECT_EQ(rs[5].data, made(0, 0) + u16(5));
    EXPECT_EQ(rs[6].data, made(1, 0) + f64(2.5));
    Head h;
    h.col = 0;
    h.row = 1;
    h.format = 0x02;
    h.wordA = 0x1234;
    h.wordB = 0x5678;
    h.flags = 8;
    h.decimals = 2;
    h.byteA = 0xA1;
    h.byteB = 0xB1;
    h.byteC = 0xC1;
    h.byteD = 0xD1;
    // The length 5 is given explicitly so that the closing NUL is part of the string: the prefix,
    // three letters and the NUL. The prefix was added when the label was stored.
    EXPECT_EQ(rs[7].data, head(h) + std::string("'abc\0", 5));  // hostByteE is not saved
    // A formula's data is the head, the last value, the length of the program and the program
    // itself. The bytecode in memory already starts with its length, so that part is split off and
    // written out separately.
    EXPECT_EQ(rs[8].data, made(1, 1) + f64(6) + u16(int(code.size()) - 2) + code.substr(2));
    // Where the value would stand, a text result has the marker pattern; the text itself follows
    // in the next record.
    EXPECT_EQ(rs[9].data, made(2, 1) + bits64(0x7FF1000000000000ull) + u16(int(code.size()) - 2) +
                              code.substr(2));
    EXPECT_EQ(rs[10].data, made(2, 1) + std::string("'xyz\0", 5));
    EXPECT_EQ(rs[11].data, "\x01");
}

TEST_F(Saving, SmallIntegralNumbersBecomeIntegerRecords) {
    const struct {
        // Integer records reach from -32765 to 32766, one step inside the limits tested on either
        // side. Anything beyond, or with a fraction, becomes a number record.
        double value;
        int type;
    } cases[] = {{32766, 13},  {-32765, 13}, {0, 13},    {32767, 14},
                 {-32766, 14}, {2.5, 14},    {1e10, 14}, {-0.5, 14}};
    for (size_t i = 0; i < std::size(cases); ++i)
        ASSERT_EQ(q.ssPutValue(0, short(i), cases[i].value), 1);
    std::vector<Record> rs = saved();
    ASSERT_EQ(rs.size(), 5 + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rs[4 + i].type, cases[i].type) << cases[i].value;
}

TEST_F(Saving, ErrAndNaTravelAsTheirPatterns) {
    ASSERT_EQ(q.ssPutCellDbl(0, 0, 255, q.ssErrValue(TYPE_ERR)), 1);
    ASSERT_EQ(q.ssPutCellDbl(0, 1, 255, q.ssErrValue(TYPE_NA)), 1);
    std::vector<Record> rs = saved();
    // An error cell has no record type of its own; the pattern travels in the place of the value,
    // and loading turns it back into the flag.
    EXPECT_EQ(rs[4].data, made(0, 0) + bits64(0x7FF0000000000000ull));
    CQuire back;
    ASSERT_NE(back.sslib_open(&path[0], nullptr), nullptr);
    EXPECT_EQ(back.ssGetCellFlag(0, 0) & CELL_ERROR_MASK, CELL_ERR);
    EXPECT_EQ(back.ssGetCellFlag(0, 1) & CELL_ERROR_MASK, CELL_NA);
    back.sslib_close();
}

TEST_F(Saving, ASaveLeavesTheSheetNamedAsSaved) {
    EXPECT_EQ(save(path), 0);
    EXPECT_EQ(std::string(q.sheet->fileName), path);
    std::string upper = dir.path("OUT.QSF");
    EXPECT_EQ(save(upper), 0);
    // The comparison of names ignores case, so saving as OUT.QSF leaves the name the sheet already
    // had.
    EXPECT_EQ(std::string(q.sheet->fileName), path);  // the same name in other case is kept
    std::string other = dir.path("other.qsf");
    EXPECT_EQ(save(other), 0);
    EXPECT_EQ(std::string(q.sheet->fileName), other);
    EXPECT_EQ(q.sheet->file, nullptr);  // no pointer to a handle that is gone
}

TEST_F(Saving, AFileThatCannotBeCreatedIsReportedAndChangesNothing) {
    std::string bad = dir.path("no/such/dir.qsf");
    EXPECT_EQ(save(bad), -1);
    EXPECT_EQ(q.sheet->fileName, nullptr);
    EXPECT_EQ(q.sheet->file, nullptr);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "Cannot open file '" + bad + "' for writing.");
    EXPECT_EQ(shown.messages, errors.messages);
}

TEST_F(Saving, ASaveFailingAtAnyWriteLeavesTheOldFileByteForByte) {
    // Long labels pass the library's write buffer several times in few
    // records, so the sweep meets every kind of write step quickly.
    const std::string longLabel(1500, 'x');
    for (short r = 0; r < 150; ++r) {
        // Adding 0.5 makes each value fractional, so all of them become number records.
        ASSERT_EQ(q.ssPutValue(0, r, r + 0.5), 1);
        ASSERT_EQ(q.ssPutLabel(1, r, longLabel.c_str()), 1);
    }
    std::string old = file({integer(at(0, 0), 1)});
    ScratchDir::write(path, old);

    long n = 1;
    // Makes the first write step fail, then the second, and so on, until n lies past the last step
    // and the save succeeds. A fresh save is tried each time, so each failure must leave the sheet
    // fit to be saved again.
    for (;; ++n) {
        errors.messages.clear();
        sheetfile_fail_write_at(n);
        short result = save(path);
        // Switched off before anything is checked, and before the break, so that the injected
        // failure cannot reach later writes.
        sheetfile_fail_write_at(0);
        if (result == 0) break;
        ASSERT_EQ(result, -1);
        ASSERT_EQ(ScratchDir::read(path), old) << "write step " << n;
        // The listing must show the old file alone: a temporary file left behind by a failed save
        // would appear here.
        ASSERT_EQ(dir.names(), std::vector<std::string>{"out.qsf"}) << "write step " << n;
        ASSERT_EQ(q.sheet->fileName, nullptr);
        ASSERT_EQ(errors.messages.size(), 1u);
        ASSERT_NE(errors.messages[0].find(path), std::string::npos) << errors.messages[0];
    }
    EXPECT_GT(n, 300 + 3 + 4);  // every record, the buffer writes, flush, close, rename
    // 150 numbers and 150 labels make 300 cell records, plus the five that an empty sheet writes.
    EXPECT_EQ(records(path).size(), 305u);
}

TEST_F(Saving, AFormulaTooLongForAFileFailsTheSave) {
    std::string program;
    // The program is 1100 filler bytes, 3 for the integer and 1 for the end, 1104 in all. The
    // engine accepts it in memory, but loading refuses programs longer than 1022 bytes, so the
    // save must fail rather than write it.
    for (int i = 0; i < 1100; ++i) program += char(wk1::OP_PAREN);
    program += char(wk1::OP_INTEGER);
    program += std::string("\x01\x00", 2);
    program += char(wk1::OP_END);
    std::string code = u16(int(program.size())) + program;
    ASSERT_EQ(q.ssPutCellFormulaBin(0, 0, code.data()), 1);
    ScratchDir::write(path, "old");
    EXPECT_EQ(save(path), -1);
    EXPECT_EQ(ScratchDir::read(path), "old");
    EXPECT_FALSE(errors.messages.empty());
}

TEST_F(Saving, AFormulaMissingItsTextIsSavedAloneAfterTheNullMessage) {
    std::string code = Bytecode().integer(1).code();
    ASSERT_EQ(q.ssPutCellFormulaBin(3, 2, code.data()), 1);
    MemCell *cell = q.ssGetCellAddr(3, 2);
    // Builds by hand a cell that claims a text result but has no text: the number bit off, the
    // text bit on and a null pointer.
    cell->Flag = static_cast<unsigned char>((cell->Flag & ~CELL_NUMBER) | CELL_TEXT);
    cell->text = nullptr;
    ::testing::internal::CaptureStdout();
    std::vector<Record> rs = saved();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "NULL case col=3, row=2,Cell->Flag=" + std::to_string(unsigned(cell->Flag)) + "\n");
    // The formula record is written without a type 51 record behind it, and the save still reports
    // success.
    EXPECT_EQ(typesOf(rs), (std::vector<int>{2, 3, 6, 47, 16, 36}));
}

// The host writes the records around a range of cells itself: only the
// cells inside the range go out, bounds included, in file order.
TEST_F(Saving, ARangeSaveWritesOnlyTheCellsInsideTheRange) {
    for (short col = 0; col < 4; ++col)
        for (short row = 0; row < 4; ++row) ASSERT_EQ(q.ssPutValue(col, row, col * 10 + row), 1);
    ASSERT_EQ(q.ssPutValue(40, 100, 7), 1);  // another block, outside the range
    alignas(8) unsigned char storage[LFILE_STORAGE_SIZE];
    lfile *h = wksopen(storage, "", path.c_str());
    ASSERT_NE(h, nullptr);
    // Columns 1 to 2 and rows 1 to 3, so six of the cells qualify.
    RangeType range{1, 1, 2, 3};
    q.sslib_save_range_cells(h, &range);
    ASSERT_EQ(wksclose(h), 0);
    std::vector<Record> expected;
    // Rows are the outer loop because the file lists the cells of a block row by row. No settings
    // are expected: this call writes cells and leaves the rest to the host.
    for (short row = 1; row <= 3; ++row)
        for (short col = 1; col <= 2; ++col)
            expected.push_back({13, made(col, row) + u16(col * 10 + row)});
    EXPECT_EQ(records(path), expected);
}

TEST_F(Saving, TheVersionTravelsWithTheFile) {
    q.sslib_set_version("5.0");  // no header yet
    std::string p = path;
    q.sslib_save(&p[0]);
    char zeros[QSF_HEADER_SIZE] = {};
    // With the shared header wiped in between, the version that the second engine shows can only
    // have come from the file.
    SetQsfHeader(zeros);
    CQuire back;
    ASSERT_NE(back.sslib_open(&p[0], nullptr), nullptr);
    EXPECT_STREQ(back.version, "5.0");
    back.sslib_close();
}

TEST_F(Saving, TheTemporaryNameIsTheFirstFree) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The free name is looked for in the current directory, so the test moves into its scratch
    // directory, where _$_0.tmp is taken and _$_1.tmp is the next.
    ASSERT_EQ(chdir(dir.path("").c_str()), 0);
    ScratchDir::write("_$_0.tmp", "x");
    char name[260];
    q.sslib_get_temp_name(name, "tmp");
    // EXPECT rather than ASSERT, so that a mismatch still reaches the chdir back; later tests
    // should not run inside a directory that is about to go.
    EXPECT_STREQ(name, "_$_1.tmp");
    ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
