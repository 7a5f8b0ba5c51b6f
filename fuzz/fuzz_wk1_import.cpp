// WK1 files from anywhere through import into an engine. Whatever imports
// must export again, and the exported file must import as well.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "CQuire.h"
#include "fuzz_support.h"
#include "sheetfile.h"

namespace {

// Import and export put temporary files in the current directory: each
// fuzzing process works in a directory of its own.
void enterScratchDirectory() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz::silenceEngine();
    std::random_device random;
    std::filesystem::path dir;
    do {
        dir = std::filesystem::temp_directory_path() / ("quire-fuzz-wk1-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(dir));
    std::filesystem::current_path(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    enterScratchDirectory();
    std::FILE *f = std::fopen("input.wk1", "wb");
    if (!f) fuzz::fail("cannot write the input file");
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CQuire q;
    if (q.sslib_import_from_WK1("input.wk1") == 0) {
        if (!q.sheet) fuzz::fail("import succeeded without a sheet");
        if (q.sslib_export_to_WK1("again.wk1") != 0) fuzz::fail("an imported sheet did not export");
        CQuire back;
        if (back.sslib_import_from_WK1("again.wk1") != 0) fuzz::fail("an exported sheet did not import");
        back.sslib_close();
    }
    q.sslib_close();
    std::remove("input.wk1");
    std::remove("again.wk1");
    return 0;
}
