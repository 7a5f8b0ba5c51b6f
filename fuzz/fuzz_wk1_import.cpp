// WK1 files from anywhere through import into an engine. Whatever imports
// must export again, and the exported file must import as well.
#include <cstdio>
#include <random>
#include <string>

#include "CQuire.h"
#include "fuzz_files.h"
#include "fuzz_support.h"
#include "sheetfile.h"

namespace {

// Import and export put their temporary files in the current folder: each
// fuzzing process works in a folder of its own.
const std::string &inputName() {
    static const std::string name = [] {
        fuzz::silenceEngine();
        fuzz::enterPrivateFolder("wk1_import");
        return "wk1_import_input_" + std::to_string(std::random_device()()) + ".wk1";
    }();
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string &input = inputName();
    const std::string again = input + ".again.wk1";
    std::FILE *f = std::fopen(input.c_str(), "wb");
    if (!f) fuzz::fail("cannot write the input file");
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CQuire q;
    if (q.sslib_import_from_WK1(input.c_str()) == 0) {
        if (!q.sheet) fuzz::fail("import succeeded without a sheet");
        if (q.sslib_export_to_WK1(again.c_str()) != 0) fuzz::fail("an imported sheet did not export");
        CQuire back;
        if (back.sslib_import_from_WK1(again.c_str()) != 0) fuzz::fail("an exported sheet did not import");
        back.sslib_close();
    }
    q.sslib_close();
    std::remove(input.c_str());
    std::remove(again.c_str());
    return 0;
}
