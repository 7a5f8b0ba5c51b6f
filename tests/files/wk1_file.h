// Helpers of the WK1 and linked-worksheet tests: WK1 files built record by
// record, parsed back, and a scratch directory per test.
#ifndef QUIRE_TESTS_WK1_FILE_H
#define QUIRE_TESTS_WK1_FILE_H

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sheetfile.h"

namespace wk1_test {

inline void put16(std::string &s, uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
inline uint16_t get16(const std::string &s, size_t at) {
    return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8));
}
inline std::string bytesOf(double v) {
    char raw[8];
    std::memcpy(raw, &v, 8);
    return std::string(raw, 8);
}
inline std::string bytesOfBits(uint64_t bits) {
    char raw[8];
    std::memcpy(raw, &bits, 8);
    return std::string(raw, 8);
}
inline double doubleAt(const std::string &s, size_t at) {
    double d;
    std::memcpy(&d, s.data() + at, 8);
    return d;
}
inline uint64_t bitsAt(const std::string &s, size_t at) {
    uint64_t b;
    std::memcpy(&b, s.data() + at, 8);
    return b;
}

constexpr uint64_t kErrBits = 0x7FF0000000000000ull;
constexpr uint64_t kNaBits = 0xFFF0000000000000ull;
constexpr uint64_t kTextBits = 0x7FF1000000000000ull;

struct Record {
    uint16_t type;
    std::string data;
};

// A WK1 file written record by record. Cell bodies: format byte, column,
// row, content.
class Wk1File {
public:
    Wk1File &record(uint16_t type, const std::string &data) {
        put16(bytes, type);
        put16(bytes, uint16_t(data.size()));
        bytes += data;
        return *this;
    }
    Wk1File &bof(uint16_t revision = 0x0406) {
        std::string d;
        put16(d, revision);
        return record(0, d);
    }
    Wk1File &eof() { return record(1, ""); }
    Wk1File &cell(uint16_t type, int col, int row, const std::string &content, uint8_t format = 0xFF) {
        std::string d(1, char(format));
        put16(d, uint16_t(col));
        put16(d, uint16_t(row));
        return record(type, d + content);
    }
    Wk1File &blank(int col, int row) { return cell(12, col, row, ""); }
    Wk1File &integer(int col, int row, int16_t v) {
        std::string d;
        put16(d, uint16_t(v));
        return cell(13, col, row, d);
    }
    Wk1File &number(int col, int row, double v) { return cell(14, col, row, bytesOf(v)); }
    Wk1File &label(int col, int row, const std::string &text) {
        return cell(15, col, row, text + std::string(1, '\0'));
    }
    // `code` is bytecode with its length prefix (Bytecode::code()).
    Wk1File &formula(int col, int row, const std::string &value8, const std::string &code) {
        return cell(16, col, row, value8 + code);
    }
    Wk1File &string(int col, int row, const std::string &text) {
        return cell(51, col, row, text + std::string(1, '\0'));
    }
    Wk1File &name(const std::string &n, int c1, int r1, int c2, int r2) {
        std::string d = n;
        d.resize(16, '\0');
        for (int v : {c1, r1, c2, r2}) put16(d, uint16_t(v));
        return record(11, d);
    }
    std::string bytes;
};

// Records of a whole file, EOF included; fails the test on a record that
// runs past the end.
inline std::vector<Record> parse(const std::string &bytes) {
    std::vector<Record> out;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const uint16_t type = get16(bytes, at), length = get16(bytes, at + 2);
        EXPECT_LE(at + 4 + length, bytes.size()) << "record at " << at;
        if (at + 4 + length > bytes.size()) break;
        out.push_back({type, bytes.substr(at + 4, length)});
        at += 4 + length;
    }
    EXPECT_EQ(at, bytes.size());
    return out;
}

// The cell of a record of a cell type; the first record of `type` for the
// cell (col, row), or null.
inline int colOf(const Record &r) { return get16(r.data, 1); }
inline int rowOf(const Record &r) { return get16(r.data, 3); }
inline const Record *cellRecord(const std::vector<Record> &records, uint16_t type, int col,
                                int row) {
    for (const Record &r : records)
        if (r.type == type && colOf(r) == col && rowOf(r) == row) return &r;
    return nullptr;
}

// Messages the library shows while alive.
struct MessageLog {
    MessageLog() { wkswin_set_sink(&MessageLog::take, this); }
    ~MessageLog() { wkswin_set_sink(nullptr, nullptr); }
    static void take(const char *m, void *self) { static_cast<MessageLog *>(self)->all += m; }
    std::string all;
};

// A native worksheet file written through the library's record calls;
// cell records take the native head: 11 bytes of attributes (decimals 2),
// then the WK1 body.
inline std::string nativeCell(int col, int row, const std::string &content, uint8_t format = 0xFF) {
    std::string d(11, '\0');
    d[10] = 2;
    d.push_back(char(format));
    put16(d, uint16_t(col));
    put16(d, uint16_t(row));
    return d + content;
}

inline bool writeNativeFile(const std::string &path, const std::vector<Record> &records) {
    alignas(8) unsigned char storage[LFILE_STORAGE_SIZE];
    lfile *handle = wksopen(storage, "", path.c_str());
    if (!handle) return false;
    for (const Record &r : records) {
        wks_set_record(handle, short(r.type), short(r.data.size()));
        std::memcpy(wks_record_data(handle), r.data.data(), r.data.size());
        if (wkswrec(handle) != 0) {
            wksabandon(handle);
            return false;
        }
    }
    return wksclose(handle) == 0;
}

inline std::string readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void writeFile(const std::filesystem::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::filesystem::path fixtureDir() {
    return std::filesystem::path(__FILE__).parent_path() / "fixtures" / "wk1";
}

// Runs each test in a directory of its own, since import and export put
// their temporary files in the current directory.
class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::current_path();
        std::random_device random;
        do {
            dir_ = std::filesystem::temp_directory_path() /
                   ("quire-wk1-" + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(dir_));
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(dir_);
    }
    // Files in the scratch directory other than those named.
    std::vector<std::string> strayFiles(const std::vector<std::string> &expected) const {
        std::vector<std::string> stray;
        for (const auto &e : std::filesystem::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            bool known = false;
            for (const auto &x : expected) known = known || n == x;
            if (!known) stray.push_back(n);
        }
        return stray;
    }
    std::filesystem::path dir_, home_;
};

}  // namespace wk1_test

#endif
