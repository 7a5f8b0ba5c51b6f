// WK1 import: what other programs write comes in as they wrote it, and
// damaged files are refused with the byte offset of the fault.
#include <cmath>
#include <string>
#include <vector>

#include "quire_test.h"
#include "sheetfile.h"
#include "sheet_snapshot.h"
#include "wk1_file.h"

using namespace wk1_test;

namespace {

// The valid start shared by most damaged files: BOF and a used range of A1..A1. Its size is the
// offset at which the damaged part begins.
std::string sheetHead() {
    Wk1File f;
    f.bof().record(6, std::string(8, '\0'));
    return f.bytes;
}

// Frames one record without BOF or EOF, so its first byte is the offset the error message has to
// give.
std::string withRecord(uint16_t type, const std::string &data) {
    Wk1File f;
    f.record(type, data);
    return f.bytes;
}

// Puts the format byte, column and row before the content. Nothing is checked, so addresses off
// the sheet can be built: 0xFFFF as a row reads as -1.
std::string cellBody(int col, int row, const std::string &content) {
    std::string d(1, char(0xFF));
    put16(d, uint16_t(col));
    put16(d, uint16_t(row));
    return d + content;
}

// Adds only the length word. No end opcode is supplied, which lets the caller build programs that
// lack one.
std::string codeOf(const std::string &program) {
    std::string c;
    put16(c, uint16_t(program.size()));
    return c + program;
}

struct Damaged {
    const char *label;
    std::string good;  // the file up to the damaged part
    std::string bad;   // the damaged part; its offset is good.size()
    // A part of the expected message, searched for as a substring.
    const char *says;
    bool closed;       // followed by an EOF record
};

std::vector<Damaged> damagedFiles() {
    const std::string head = sheetHead();
    const std::string endless = Bytecode().cell(1, 1).body();  // no end opcode
    // 1022 filler bytes and a closing 0x03 make 1023, one more than allowed, so the length is the
    // fault to be found and not a missing end.
    std::string longCode(1023, char(0x17));
    longCode.back() = 0x03;
    std::string name16 = "RATE";
    name16.resize(16, '\0');
    std::string outsideName = name16;
    // The first corner is A1; the second is in column 256, the first one past the sheet's last,
    // 255.
    for (int v : {0, 0, 256, 3}) put16(outsideName, uint16_t(v));
    // Strings with NULs inside need their length given, or the literal would end at the first NUL.
    // Addresses are the first ones outside: column 256 and row 8192. Lengths promise more than is
    // there: 0x32 announces 50 bytes before the three of "abc", and 0x20 announces 32 bytes of
    // code before two.
    return {
        {"empty file", "", "", "no BOF", false},
        {"first record not BOF", "", withRecord(6, std::string(8, '\0')), "no BOF", true},
        {"revision of a later format", "", Wk1File().bof(0x1000).bytes, "revision 0x1000", true},
        {"record head cut short", head, std::string("\x0d\x00\x07", 3), "past the end", false},
        {"record longer than the file", head, std::string("\x0d\x00\x32\x00", 4) + "abc",
         "past the end", false},
        {"no EOF record", head + withRecord(13, cellBody(0, 0, std::string("\x01\x00", 2))), "",
         "without its EOF", false},
        {"column 256", head, withRecord(13, cellBody(256, 0, std::string("\x01\x00", 2))),
         "outside the sheet", true},
        {"row 8192", head, withRecord(14, cellBody(0, 8192, bytesOf(1))), "outside the sheet", true},
        {"negative row", head, withRecord(15, cellBody(0, 0xFFFF, std::string("'a\0", 3))),
         "outside the sheet", true},
        {"integer without its value", head, withRecord(13, cellBody(0, 0, "\x01")),
         "shorter than its value", true},
        {"cell without its head", head, withRecord(14, "\xFF\x00"), "shorter than its head", true},
        {"label without NUL", head, withRecord(15, cellBody(0, 0, "'abc")), "without its NUL", true},
        {"formula without end opcode", head,
         withRecord(16, cellBody(0, 0, bytesOf(0) + codeOf(endless))), "without its end opcode", true},
        {"formula string operand without NUL", head,
         withRecord(16, cellBody(0, 0, bytesOf(0) + codeOf(std::string("\x06" "ab", 3)))),
         "without its end opcode", true},
        {"formula code past its record", head,
         withRecord(16, cellBody(0, 0, bytesOf(0) + std::string("\x20\x00\x05\x01", 4))),
         "runs past its record", true},
        {"formula code of 1023 bytes", head,
         withRecord(16, cellBody(0, 0, bytesOf(0) + codeOf(longCode))), "longer than 1022", true},
        {"name record cut short", head, withRecord(11, "RATE"), "shorter than 24", true},
        {"name outside the sheet", head, withRecord(11, outsideName), "outside the sheet", true},
        {"password-protected", head, withRecord(75, "\x01\x02\x03\x04"), "password", true},
    };
}

class Wk1ImportTest : public ScratchDirTest {};

TEST_F(Wk1ImportTest, DamagedFilesAreRefusedAndWriteNothing) {
    for (const Damaged &d : damagedFiles()) {
        SCOPED_TRACE(d.label);
        std::string bytes = d.good + d.bad;
        // The EOF record keeps a missing end from being a second fault in the file.
        if (d.closed) bytes += Wk1File().eof().bytes;
        writeFile("in.wk1", bytes);
        // A new log for each case, so a message from an earlier file cannot satisfy the checks.
        MessageLog log;
        EXPECT_EQ(wk1_to_qsf("in.wk1", "out.qsf"), WK1_CONVERT_DAMAGED);
        EXPECT_NE(log.all.find("in.wk1"), std::string::npos) << log.all;
        EXPECT_NE(log.all.find(d.says), std::string::npos) << log.all;
        // The offset is that of the damaged part: 0 when nothing good comes before it, and the
        // file's size when only the EOF record is missing.
        EXPECT_NE(log.all.find("at byte " + std::to_string(d.good.size())), std::string::npos)
            << log.all;
        EXPECT_EQ(strayFiles({"in.wk1"}), std::vector<std::string>{});
    }
}

TEST_F(Wk1ImportTest, MissingInputAndUnwritableOutputFail) {
    MessageLog log;
    EXPECT_EQ(wk1_to_qsf("absent.wk1", "out.qsf"), WK1_CONVERT_CANNOT_READ);
    // BOF and EOF alone make a valid file, so the failure has to come from the output path.
    writeFile("in.wk1", Wk1File().bof().eof().bytes);
    EXPECT_EQ(wk1_to_qsf("in.wk1", "no-such-dir/out.qsf"), WK1_CONVERT_CANNOT_WRITE);
    EXPECT_EQ(strayFiles({"in.wk1"}), std::vector<std::string>{});
}

}  // namespace
