// Loading a worksheet file from arbitrary bytes, the values-only open of the
// same bytes, and files saved from what loaded: each must load again, and
// from the second save on, saving what loaded gives the same bytes. (The
// first save may differ from the next: a file may put its range record after
// cells that lie outside it, and a saved file puts it first.) The range
// record itself is left out of that comparison: a file may give an inverted
// or off-sheet range, which the cells widen differently each time.
//
// Input: the records of a file (type, length, data ...), put behind a valid
// header block; an input that starts with the file magic is taken whole, so
// that the header block is fuzzed as well.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "CQuire.h"
#include "fuzz_support.h"
#include "sheetfile.h"

namespace {

const char kMagic[] = "\x89QSF\r\n\x1A\n";

std::string headerBlock() {
    std::string h(kMagic, 8);
    h += std::string("\x01\x00", 2);
    h += char(QSF_HEADER_SIZE & 0xFF);
    h += char(QSF_HEADER_SIZE >> 8);
    return h + std::string(QSF_HEADER_SIZE, '\0');
}

// Scratch files of this process, in memory where the system offers it.
std::string scratch(const char *name) {
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/fuzz_load_qsf_" + std::to_string(getpid()) + "_" + name;
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) fuzz::fail("cannot write scratch file", path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string readFile(const std::string &path) {
    std::string out;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// A saved file's bytes with the data of its range record (always the third
// record) blanked.
std::string withoutRange(std::string bytes) {
    const size_t rangeData = 12 + QSF_HEADER_SIZE + 5 + 5 + 4;
    if (bytes.size() >= rangeData + 8) bytes.replace(rangeData, 8, 8, '\0');
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = (fuzz::silenceEngine(), true);
    (void)ready;
    std::string bytes(reinterpret_cast<const char *>(data), size);
    if (bytes.compare(0, 4, kMagic, 4) != 0) bytes = headerBlock() + bytes;
    std::string input = scratch("in.qsf"), first = scratch("a.qsf"), second = scratch("b.qsf"),
                third = scratch("c.qsf");
    writeFile(input, bytes);

    CQuire values;
    values.sslib_open_for_recalc(&input[0]);
    values.sslib_close();

    CQuire q;
    if (q.sslib_open(&input[0], nullptr)) {
        q.sslib_recalc(1);
        if (q.sslib_write_to_wks_file(&first[0]) != 0) fuzz::fail("a loaded sheet did not save");
        q.sslib_close();
        for (std::string *file : {&first, &second}) {
            CQuire again;
            if (!again.sslib_open(&(*file)[0], nullptr)) fuzz::fail("a saved file did not load");
            std::string &next = file == &first ? second : third;
            if (again.sslib_write_to_wks_file(&next[0]) != 0)
                fuzz::fail("a reloaded sheet did not save");
            again.sslib_close();
        }
        if (withoutRange(readFile(second)) != withoutRange(readFile(third)))
            fuzz::fail("load and save changed a saved file");
    }
    char zeros[QSF_HEADER_SIZE] = {};
    SetQsfHeader(zeros);
    return 0;
}
