// Worksheet files made byte by byte for the file tests, and the record
// stream of a file read back through the record calls.
#ifndef QUIRE_TEST_QSF_FILES_H
#define QUIRE_TEST_QSF_FILES_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sheetfile.h"

namespace qsf {

// Low byte first, whatever the host's order, and only the low 16 bits survive: -3 becomes FD FF.
inline std::string u16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// Copies the double in the host's byte order, unlike u16, which fixes its own.
inline std::string f64(double d) {
    std::string out(8, '\0');
    std::memcpy(&out[0], &d, 8);
    return out;
}

// Takes the pattern itself, so a value field can hold an exact NaN pattern without passing through
// a double.
inline std::string bits64(uint64_t bits) {
    std::string out(8, '\0');
    std::memcpy(&out[0], &bits, 8);
    return out;
}

// The version must fit between its offset and the end of the header, as nothing checks its length.
// It is copied without a terminator; the zero fill supplies one when the text is shorter than that
// space.
inline std::string headerBlock(const char *version = "") {
    std::string header(QSF_HEADER_SIZE, '\0');
    std::memcpy(&header[QSF_HEADER_VERSION_OFFSET], version, std::strlen(version));
    return std::string("\x89QSF\r\n\x1A\n", 8) + u16(1) + u16(QSF_HEADER_SIZE) + header;
}

// The length counts the data alone, not the 4 bytes of type and length before it, and must stay
// within 65535 to fit its field.
inline std::string record(int type, const std::string &data) {
    return u16(type) + u16(int(data.size())) + data;
}

inline std::string endRecord() { return record(1, ""); }

// The 16-byte cell head: attributes, format byte, column, row.
struct Head {
    int col = 0, row = 0;
    unsigned char format = 0xFF;
    uint16_t wordA = 0, wordB = 0;
    unsigned char flags = 0;  // 8: read-only
    unsigned char byteA = 0, byteB = 0, byteC = 0, byteD = 0, decimals = 0;
};

// The order of bytes here is the file's, not that of the struct: byteA comes after byteD. Twelve
// bytes of attributes and format are followed by two each for column and row, which makes 16.
inline std::string head(const Head &h) {
    std::string out = u16(h.wordA) + u16(h.wordB);
    out += char(0);
    out += char(h.flags);
    out += char(h.byteB);
    out += char(h.byteC);
    out += char(h.byteD);
    out += char(h.byteA);
    out += char(h.decimals);
    out += char(h.format);
    return out + u16(h.col) + u16(h.row);
}

// Column and row count from 0, so at(1, 6) is cell B7.
inline std::string at(int col, int row, unsigned char format = 0xFF, unsigned char decimals = 0) {
    Head h;
    h.col = col;
    h.row = row;
    h.format = format;
    h.decimals = decimals;
    return head(h);
}

inline std::string blank(const std::string &h) { return record(12, h); }
inline std::string integer(const std::string &h, int v) { return record(13, h + u16(v)); }
inline std::string number(const std::string &h, double v) { return record(14, h + f64(v)); }
// The terminator is part of the record's length: a 4-character text gives 16 + 4 + 1 = 21 bytes of
// data.
inline std::string label(const std::string &h, const std::string &text) {
    return record(15, h + text + std::string(1, '\0'));
}
// The value must be exactly 8 raw bytes, from f64 or bits64, because the code length is expected
// right behind it at offset 24.
inline std::string formula(const std::string &h, const std::string &value,
                           const std::string &code) {
    return record(16, h + value + u16(int(code.size())) + code);
}
// Has a label's layout under its own type. It holds only the text; the formula's code needs a
// separate formula record.
inline std::string textResult(const std::string &h, const std::string &text) {
    return record(51, h + text + std::string(1, '\0'));
}
inline std::string byteRecord(int type, int value) {
    return record(type, std::string(1, char(value)));
}
inline std::string range(int c1, int r1, int c2, int r2) {
    return record(6, u16(c1) + u16(r1) + u16(c2) + u16(r2));
}
// The name field is always 16 bytes: a shorter name is padded with zeros, a longer one is cut, and
// one of 16 or more has no terminator.
inline std::string name(const std::string &text, int c1, int r1, int c2, int r2) {
    std::string field = text;
    field.resize(16, '\0');
    return record(11, field + u16(c1) + u16(r1) + u16(c2) + u16(r2));
}

// A whole file: header block, the records, the end record.
inline std::string file(const std::vector<std::string> &records, const char *version = "") {
    // The end record is added here, so callers leave it out of their list.
    std::string out = headerBlock(version);
    for (const std::string &r : records) out += r;
    return out + endRecord();
}

struct Record {
    int type;
    std::string data;
    bool operator==(const Record &o) const { return type == o.type && data == o.data; }
};

// The records of a file as wksnextr delivers them; `error` gets wks_error.
inline std::vector<Record> records(const std::string &path, std::string *error = nullptr) {
    std::vector<Record> out;
    // The handle is built in this caller-owned block, which therefore has to stay in scope until
    // wksclose.
    alignas(8) unsigned char storage[LFILE_STORAGE_SIZE];
    // This setting outlives the call, so it is set back to 1 below on both the opened and the
    // failed path.
    set_open_for_load(0);
    lfile *h = wksopen(storage, path.c_str(), "");
    if (h) {
        // The loop ends on -1 for a proper end and for damage alike; the error text tells them
        // apart. Records read before the damage are still returned.
        while (wksnextr(h) != -1)
            out.push_back(
                {wks_record_type(h), std::string(reinterpret_cast<char *>(wks_record_data(h)),
                                                 size_t(wks_record_length(h)))});
        // Has to be fetched before wksclose ends the handle. A null message becomes an empty
        // string, so empty means no error.
        if (error) *error = wks_error(h) ? wks_error(h) : "";
        wksclose(h);
    } else if (error) {
        *error = "cannot open";
    }
    set_open_for_load(1);
    return out;
}

}  // namespace qsf

#endif

#ifndef QUIRE_TEST_USER_MESSAGES
#define QUIRE_TEST_USER_MESSAGES
// Collects what reaches the user message sink while alive.
class UserMessages {
public:
    // The sink keeps the address of this object, so it must not be copied or moved while in use.
    // The destructor clears the sink instead of restoring an earlier one, so two of these should
    // not overlap.
    UserMessages() { wkswin_set_sink(collect, this); }
    ~UserMessages() { wkswin_set_sink(nullptr, nullptr); }
    std::vector<std::string> messages;

private:
    // Static because the sink takes a plain function; the object comes back through self.
    static void collect(const char *text, void *self) {
        static_cast<UserMessages *>(self)->messages.push_back(text);
    }
};
#endif
