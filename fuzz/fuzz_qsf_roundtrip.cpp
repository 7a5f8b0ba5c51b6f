// A worksheet file loaded, saved and loaded again gives the same sheet: the
// same cells with the same flags, formats, attributes, value bits (negative
// zero and the ERR and NA patterns included), texts and bytecode, the same
// range names and settings; and so does the sheet after a recalculation.
// Whatever a file holds, a save must not change it.
//
// Input: as for load_qsf, the records of a file behind a valid header block,
// or a whole file when it starts with the file magic.
#include <string>

#include "CQuire.h"
#include "fuzz_files.h"
#include "fuzz_support.h"
#include "sheet_state.h"
#include "sheetfile.h"

namespace {

// Saves `q` and loads the file into a new engine, which must give the state
// `q` had; `what` names the step in the message.
void expectSameAfterReload(CQuire &q, const std::string &path, const char *what) {
    const fuzz::SheetState before = fuzz::sheetState(q);
    std::string name = path;
    if (q.sslib_write_to_wks_file(&name[0]) != 0) fuzz::fail("a loaded sheet did not save", what);
    CQuire again;
    if (!again.sslib_open(&name[0], nullptr)) fuzz::fail("a saved file did not load", what);
    const std::string change = fuzz::difference(before, fuzz::sheetState(again));
    if (!change.empty()) fuzz::fail(what, change);
    again.sslib_close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = (fuzz::silenceEngine(), true);
    (void)ready;
    std::string input = fuzz::scratch("qsf_roundtrip", "in.qsf");
    const std::string saved = fuzz::scratch("qsf_roundtrip", "saved.qsf");
    fuzz::writeFile(input, fuzz::worksheetBytes(std::string(reinterpret_cast<const char *>(data), size)));
    CQuire q;
    if (q.sslib_open(&input[0], nullptr)) {
        expectSameAfterReload(q, saved, "load, save and load changed the sheet");
        q.sslib_recalc(1);
        expectSameAfterReload(q, saved, "a recalculated sheet changed on a save and load");
        q.sslib_close();
    }
    char zeros[QSF_HEADER_SIZE] = {};
    SetQsfHeader(zeros);
    return 0;
}
