// Record input and output of native worksheet files: what is written reads
// back record for record, a damaged file stops the reading with a message
// naming the file and the byte, and a failed write never replaces the old
// file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "sheetfile.h"
#include "sheetfile_testing.h"

namespace {

struct Record {
    short type;
    std::string data;
};

// Words in the file have their low byte first, whatever the machine.
std::string u16(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// A well-formed header block with a zero header.
std::string headerBlock() {
    // The block is 8 signature bytes, the layout version at byte 8, the header size at byte 10,
    // then the header itself.
    return std::string("\x89QSF\r\n\x1A\n", 8) + u16(1) + u16(QSF_HEADER_SIZE) +
           std::string(QSF_HEADER_SIZE, '\0');
}

// A record is a 4-byte head, type and data length, followed by that many bytes.
std::string rec(unsigned type, const std::string &data) {
    return u16(type) + u16(unsigned(data.size())) + data;
}

const std::string kEnd = rec(1, "");
constexpr long kFirstRecord = 12 + QSF_HEADER_SIZE;

// The caller supplies the memory for the file handle, so this object must outlive every use of h.
struct Handle {
    alignas(8) unsigned char storage[LFILE_STORAGE_SIZE];
    lfile *h = nullptr;
};

// Each record is built inside the handle: its bytes go into the data buffer, then type and length
// are set, then it is written. The data must fit LFILE_DATA_CAPACITY, since the copy does not
// check it. The result of wksclose counts too, because the file is put in place only at the close.
bool writeFile(const std::string &path, const std::vector<Record> &records) {
    Handle w;
    w.h = wksopen(w.storage, "", path.c_str());
    if (!w.h) return false;
    for (const Record &r : records) {
        std::memcpy(wks_record_data(w.h), r.data.data(), r.data.size());
        wks_set_record(w.h, r.type, short(r.data.size()));
        if (wkswrec(w.h) != 0) {
            wksclose(w.h);
            return false;
        }
    }
    return wksclose(w.h) == 0;
}

// Reads every record; `error` gets wks_error at the end ("" when none).
std::vector<Record> readFile(const std::string &path, std::string *error = nullptr) {
    std::vector<Record> out;
    Handle r;
    // An output name with an empty input name opens for writing; here it is the other way round.
    r.h = wksopen(r.storage, path.c_str(), "");
    if (!r.h) {
        if (error) *error = "cannot open";
        return out;
    }
    // The reader returns -1 both at the end record and at damage, so wks_error has to tell them
    // apart, and it is asked before the handle is closed.
    while (wksnextr(r.h) != -1)
        out.push_back(
            {wks_record_type(r.h), std::string(reinterpret_cast<char *>(wks_record_data(r.h)),
                                               size_t(wks_record_length(r.h)))});
    if (error) *error = wks_error(r.h) ? wks_error(r.h) : "";
    wksclose(r.h);
    return out;
}

TEST(Records, WrittenRecordsReadBackInOrderWithTheirBytes) {
    ScratchDir dir;
    std::string path = dir.path("a.qsf");
    // The records cover the edges: no data at all, a full buffer, a negative type and a lone zero
    // byte.
    std::vector<Record> records = {{2, "\xFF"},
                                   {6, std::string(8, '\x07')},
                                   {12, ""},
                                   {-2, "odd type"},
                                   {15, std::string(LFILE_DATA_CAPACITY, 'x')},
                                   {36, std::string(1, '\0')}};
    ASSERT_TRUE(writeFile(path, records));

    std::string error;
    std::vector<Record> back = readFile(path, &error);
    EXPECT_EQ(error, "");
    // The end record is on disk but is not delivered, so the counts agree.
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].type, records[i].type) << i;
        EXPECT_EQ(back[i].data, records[i].data) << i;
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.qsf"});  // no temporary file stays

    // The bytes on disk are the layout of the format note.
    std::string bytes = ScratchDir::read(path);
    EXPECT_EQ(bytes.substr(0, kFirstRecord), headerBlock());
    EXPECT_EQ(bytes.substr(kFirstRecord, 5), rec(2, "\xFF"));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), kEnd);
}

TEST(Records, AMissingFileGivesNoHandleAndAnUnknownFileNoRecords) {
    ScratchDir dir;
    Handle r;
    EXPECT_EQ(wksopen(r.storage, dir.path("none.qsf").c_str(), ""), nullptr);
    EXPECT_EQ(wksopen(r.storage, "", ""), nullptr);
    EXPECT_EQ(wksopen(r.storage, "", dir.path("no/such/dir.qsf").c_str()), nullptr);
}

// An offset of 0 means that the message is not checked for a byte position.
struct DamageCase {
    const char *what;
    std::string bytes;
    size_t goodRecords;  // records delivered before the damage
    long offset;         // the byte the message names
    const char *says;
};

TEST(Records, DamagedFilesStopWithTheFileAndTheByteNamed) {
    const std::string h = headerBlock();
    // This record takes 4 + 16 = 20 bytes, so whatever follows it starts at kFirstRecord + 20.
    const std::string cell = rec(12, std::string(16, '\0'));
    std::string badVersion = h;
    badVersion[8] = 2;
    // Damage in a record is named by the byte where its head starts: the record that claims 40
    // bytes but has 3 is reported at its head, not where the data runs out. A cut header block is
    // named by the byte where the file ends, here 100.
    const DamageCase cases[] = {
        {"wrong magic", "PK\x03\x04" + h.substr(4) + kEnd, 0, 0, "not a worksheet file"},
        {"empty file", "", 0, 0, "not a worksheet file"},
        {"header cut off", h.substr(0, 100), 0, 100, "header block is cut off"},
        {"layout version", badVersion + kEnd, 0, 8, "layout version"},
        {"no end record", h + cell, 1, kFirstRecord + 20, "without its end record"},
        {"head cut off", h + cell + "\x0c", 1, kFirstRecord + 20, "head is cut off"},
        {"oversized record",
         h + u16(15) + u16(LFILE_DATA_CAPACITY + 1) + std::string(LFILE_DATA_CAPACITY + 1, 'x') +
             kEnd,
         0, kFirstRecord, "longer than"},
        {"length past the end", h + cell + u16(15) + u16(40) + "abc", 1, kFirstRecord + 20,
         "past the end"},
    };
    ScratchDir dir;
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.path("bad.qsf");
        ScratchDir::write(path, c.bytes);
        std::string error;
        EXPECT_EQ(readFile(path, &error).size(), c.goodRecords);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        if (c.offset > 0) {
            // The colon belongs to the search, so that byte 8 is not found in a message about byte
            // 80.
            EXPECT_NE(error.find("byte " + std::to_string(c.offset) + ":"), std::string::npos)
                << error;
        }
    }
}

TEST(Records, BytesAfterTheEndRecordAreNotRead) {
    ScratchDir dir;
    std::string path = dir.path("tail.qsf");
    ScratchDir::write(path, headerBlock() + rec(2, "\x01") + kEnd + "trailing junk");
    std::string error;
    EXPECT_EQ(readFile(path, &error).size(), 1u);
    EXPECT_EQ(error, "");
}

TEST(Records, ARecordLongerThanTheHandleIsRefusedAndSpoilsTheFile) {
    ScratchDir dir;
    std::string path = dir.path("a.qsf");
    ScratchDir::write(path, "old contents");
    Handle w;
    ASSERT_NE(w.h = wksopen(w.storage, "", path.c_str()), nullptr);
    // One byte over the capacity and a negative length are the nearest values outside the valid
    // range.
    for (short length : {short(LFILE_DATA_CAPACITY + 1), short(-1)}) {
        wks_set_record(w.h, 15, length);
        EXPECT_EQ(wkswrec(w.h), -1);
    }
    // This record would be valid by itself; it is refused because of the earlier failure, and the
    // close then fails and leaves the old file in place.
    wks_set_record(w.h, 2, 1);
    EXPECT_EQ(wkswrec(w.h), -1);  // the first failure sticks
    EXPECT_NE(wks_error(w.h), nullptr);
    EXPECT_EQ(wksclose(w.h), -1);
    EXPECT_EQ(ScratchDir::read(path), "old contents");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.qsf"});
}

TEST(Records, AFailureAtAnyWriteStepLeavesTheOldFileAsItWas) {
    ScratchDir dir;
    std::string path = dir.path("a.qsf");
    // Enough records to pass the write buffer several times.
    std::vector<Record> records;
    for (int i = 0; i < 200; ++i) records.push_back({15, std::string(1000, char('a' + i % 26))});
    ScratchDir::write(path, "old contents");

    long steps = 0;
    // Each round makes the n-th write step fail, starting from the first. Once n is larger than
    // the number of steps nothing fails, the file is written and the loop ends, so every step has
    // been tried without knowing their number beforehand.
    for (long n = 1;; ++n) {
        sheetfile_fail_write_at(n);
        bool ok = writeFile(path, records);
        steps = sheetfile_write_steps();
        sheetfile_fail_write_at(0);
        if (ok) break;
        ASSERT_EQ(ScratchDir::read(path), "old contents") << "failing step " << n;
        ASSERT_EQ(dir.names(), std::vector<std::string>{"a.qsf"}) << "failing step " << n;
    }
    // The 200 records, flush, close and rename make 203 steps, so a larger count proves that
    // buffer writes were counted as well.
    EXPECT_GT(steps, 200 + 3);  // every record, several buffer writes, flush, close, rename
    EXPECT_EQ(readFile(path).size(), records.size());
}

TEST(Records, AFileReadToItsEndInAMainLoadBringsItsHeader) {
    ScratchDir dir;
    std::string path = dir.path("v.qsf");
    char header[QSF_HEADER_SIZE] = {};
    std::strcpy(header + QSF_HEADER_VERSION_OFFSET, "7.25");
    // The current header is shared by the whole program and goes into files written from here on.
    SetQsfHeader(header);
    ASSERT_TRUE(writeFile(path, {{2, "\x01"}}));
    std::string bytes = ScratchDir::read(path);
    EXPECT_EQ(bytes.substr(12 + QSF_HEADER_VERSION_OFFSET, 5), std::string("7.25\0", 5));

    // An all-zero header counts as none, so get_qsf_header returns null until a load brings one.
    char zeros[QSF_HEADER_SIZE] = {};
    SetQsfHeader(zeros);
    set_open_for_load(0);  // a side read leaves the current header alone
    readFile(path);
    set_open_for_load(1);
    EXPECT_EQ(get_qsf_header(), nullptr);

    // Dropping the last 4 bytes removes exactly the end record. The header block is intact, yet it
    // is not taken because the reading did not reach a proper end.
    ScratchDir::write(dir.path("cut.qsf"), bytes.substr(0, bytes.size() - 4));
    readFile(dir.path("cut.qsf"));  // damaged: no header taken
    EXPECT_EQ(get_qsf_header(), nullptr);

    readFile(path);
    ASSERT_NE(get_qsf_header(), nullptr);
    EXPECT_STREQ(get_qsf_header() + QSF_HEADER_VERSION_OFFSET, "7.25");
    // Clears the shared header again so that later tests do not inherit it.
    SetQsfHeader(zeros);
}

TEST(NameContexts, EachNewContextIsFreshAndReleasingOneForgetsItsNames) {
    int32_t a = wks_new_context(), b = wks_new_context();
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    ASSERT_EQ(wkslr_define(a, "RATE", 1, 1, 1, 1), 0);
    EXPECT_EQ(wkslr(b, "RATE"), nullptr);
    wks_release_context(a);
    EXPECT_EQ(wkslr(a, "RATE"), nullptr);
    int32_t c = wks_new_context();
    // The new number is compared with b alone, which is still in use; the released one may be
    // given out again.
    EXPECT_NE(c, b);
    wks_release_context(b);
    wks_release_context(c);
}

TEST(StoredNames, NamesAreTakenAsFilesSpellThem) {
    int32_t k = wks_new_context();
    // Names from files may contain spaces and hyphens, start with a digit or look like a cell.
    // Still refused are more than 15 characters, an empty name, control characters and bytes from
    // 0x80 up.
    struct Case {
        const char *name;
        bool accepted;
    } cases[] = {
        {"MY RANGE", true},
        {"COST-2025", true},
        {"A1", true},
        {"1st", true},
        {"FIFTEEN_CHARS_X", true},
        {"SIXTEEN_CHARS_XX", false},
        {"", false},
        {"TAB\tNAME", false},
        {"\x80"
         "BC",
         false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wkslr_define_stored(k, c.name, 0, 0, 1, 1) == 0, c.accepted) << c.name;
    EXPECT_NE(wkslr_define_stored(k, "OUTSIDE", 0, 0, 256, 1), 0);
    ASSERT_NE(wkslr(k, "my range"), nullptr);
    EXPECT_STREQ(wkslr(k, "my range"), "MY RANGE");
    EXPECT_NE(wkslr(k, "cost-2025"), nullptr);
    // The stored A1 is present by now, but defining it the strict way is still refused.
    EXPECT_NE(wkslr_define(k, "A1", 0, 0, 0, 0), 0);  // the compiler's rule is unchanged
    wks_release_context(k);
}

}  // namespace
