// WK1 export and import. Both go through a temporary native worksheet file
// in the current directory, which the worksheet-file library converts with
// the engine's WK1 options (code page, reference form); the sheet keeps the
// name it had before.
#include <cstdio>
#include <cstring>

#include "CQuire.h"
#include "engine/alloc.h"
#include "sheetfile.h"

namespace {

constexpr long kTempNames = 1000000;
constexpr short kNoSheet = -3;
constexpr short kNoTempName = -5;
// The temporary native file could not be saved (export) or loaded (import).
// A conversion cannot pass this value on: its failures are -1 to -4.
constexpr short kTempFileFailed = -6;

bool fileExists(const char *name) {
    std::FILE *probe = std::fopen(name, "r");
    if (!probe) return false;
    std::fclose(probe);
    return true;
}

// The first of "$000000$.QSF" .. "$999999$.QSF" that no file has.
bool freeTempName(char (&name)[16]) {
    for (long n = 0; n < kTempNames; ++n) {
        std::snprintf(name, sizeof name, "$%06ld$.QSF", n);
        if (!fileExists(name)) return true;
    }
    return false;
}

}  // namespace

// The sheet's own name is held aside while the sheet is saved under the
// temporary name; handing the sheet that name first spares the save a copy
// of it, so nothing here can run out of memory after the file is written.
short CQuire::sslib_export_to_WK1(const char *wk1Name) {
    if (!sheet) return kNoSheet;
    char temp[16];
    if (!freeTempName(temp)) return kNoTempName;
    char *tempName = quireStrdup(temp);
    if (!tempName) {
        sslib_mem_err("sslib_export_to_WK1");
        return WK1_CONVERT_NO_MEMORY;
    }
    char *ownName = sheet->fileName;
    sheet->fileName = tempName;
    sslib_save(temp);
    // Saving reports its own failures and leaves no file behind.
    const wk1_options options{wk1CodePage_, wk1AbsoluteReferences_};
    const int result = fileExists(temp) ? qsf_to_wk1_with(temp, wk1Name, &options) : kTempFileFailed;
    quireFree(sheet->fileName);
    sheet->fileName = ownName;
    std::remove(temp);
    return short(result);
}

// The current sheet keeps its name until the converted file has replaced it.
short CQuire::sslib_import_from_WK1(const char *wk1Name) {
    char temp[16];
    if (!freeTempName(temp)) return kNoTempName;
    const wk1_options options{wk1CodePage_, 0};
    int result = wk1_to_qsf_with(wk1Name, temp, &options);
    if (result == 0) {
        char *ownName = nullptr;
        if (sheet) {
            ownName = sheet->fileName;
            sheet->fileName = nullptr;
            sslib_close();
        }
        if (sslib_open(temp, nullptr)) {
            quireFree(sheet->fileName);
            sheet->fileName = ownName;
            sslib_recalc(1);
        } else {
            quireFree(ownName);
            result = kTempFileFailed;  // converted but not loaded: the engine holds no sheet
        }
    }
    std::remove(temp);
    return short(result);
}

short CQuire::sslib_set_WK1_options(const char *codePage, int absoluteReferences) {
    if (!codePage) codePage = "";
    if (std::strlen(codePage) >= sizeof wk1CodePage_ || !wk1_code_page_known(codePage)) return 0;
    std::strcpy(wk1CodePage_, codePage);
    wk1AbsoluteReferences_ = absoluteReferences ? 1 : 0;
    return 1;
}
