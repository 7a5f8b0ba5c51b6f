// A WK1 file imported, exported and imported again gives the same sheet:
// the same cells with the same flags, formats, value bits, texts and
// formulas, and the same range names. The host's attribute bytes and the
// engine settings have no place in a WK1 file and are left out; formulas are
// compared as texts, since the export spells relative references with the
// unused bits clear.
//
// The first import's recalculation may leave a formula with the value the
// file gave it (a file from elsewhere need not be settled), so formula values
// are compared from the second round on: an imported sheet exported and
// imported again keeps them bit for bit, where one recalculation settles them.
#include <cstdio>
#include <random>
#include <string>

#include "CQuire.h"
#include "fuzz_files.h"
#include "fuzz_support.h"
#include "sheet_state.h"

namespace {

// Import and export put their temporary files in the current folder: each
// fuzzing process works in a folder of its own.
const std::string &inputName() {
    static const std::string name = [] {
        fuzz::silenceEngine();
        fuzz::enterPrivateFolder("wk1_roundtrip");
        return "wk1_roundtrip_input_" + std::to_string(std::random_device()()) + ".wk1";
    }();
    return name;
}

// Exports `q`, imports the file into `back` and compares the two.
void expectSameAfterExport(CQuire &q, CQuire &back, const std::string &file, bool values) {
    const fuzz::SheetState imported = fuzz::sheetState(q);
    if (q.sslib_export_to_WK1(file.c_str()) != 0) fuzz::fail("an imported sheet did not export");
    if (back.sslib_import_from_WK1(file.c_str()) != 0) fuzz::fail("an exported sheet did not import");
    const fuzz::SheetState reimported = fuzz::sheetState(back);
    fuzz::Leave leave;
    leave.attributes = leave.settings = leave.bytecode = true;
    leave.formulaValues = !values || !fuzz::settled(q, imported) || !fuzz::settled(back, reimported);
    const std::string change = fuzz::difference(imported, reimported, leave);
    if (!change.empty()) fuzz::fail("import, export and import changed the sheet", change);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string &input = inputName();
    const std::string again = input + ".again.wk1";
    fuzz::writeFile(input, std::string(reinterpret_cast<const char *>(data), size));
    CQuire q;
    if (q.sslib_import_from_WK1(input.c_str()) == 0) {
        CQuire second, third;
        expectSameAfterExport(q, second, again, false);
        expectSameAfterExport(second, third, again, true);
        second.sslib_close();
        third.sslib_close();
    }
    q.sslib_close();
    std::remove(input.c_str());
    std::remove(again.c_str());
    return 0;
}
