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
#include <cstring>
#include <string>

#include "CQuire.h"
#include "fuzz_files.h"
#include "fuzz_support.h"
#include "sheetfile.h"

namespace {

using fuzz::readFile;
using fuzz::writeFile;

std::string scratch(const char *name) { return fuzz::scratch("load_qsf", name); }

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
    const std::string bytes =
        fuzz::worksheetBytes(std::string(reinterpret_cast<const char *>(data), size));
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
