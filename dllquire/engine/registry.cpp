// The engine object's life and the process-wide registry of live engines,
// through which a formula in one worksheet finds another open worksheet.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CQuire.h"
#include "alloc.h"
#include "cell_lookup.h"
#include "platform.h"
#include "roster.h"

roster_list *registry = nullptr;

namespace {

// Registry keys are the engine's address as an unsigned decimal number.
struct RegistryKey {
    char text[24];
    explicit RegistryKey(const CQuire *engine) {
        std::snprintf(text, sizeof text, "%llu",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(engine)));
    }
};

}  // namespace

roster_list *gCQuireList2_create() {
    registry = list2_create();
    return registry;
}

int gCQuireList2_delete() {
    int result = list2_delete(registry);
    registry = nullptr;
    return result;
}

CQuire::CQuire()
    : cacheSheet(nullptr),
      cacheCell(nullptr),
      cacheCol(-1),
      cacheRow(-1),
      version{},
      sheet(nullptr),
      Recalc(nullptr),
      formTab(nullptr),
      formTabSize(0),
      formTabCount(0),
      fileContext(0),
      protect(0),
      calcMode(0),
      calcOrder(0),
      CalcCount(0),
      usedRange{0, 0, 0, 0},
      argCount{},
      formIndex_(nullptr),
      calcIndex_(nullptr),
      wk1CodePage_{},
      wk1AbsoluteReferences_(0) {
    for (int i = 0; i < wk1::kFunctionCount; ++i) argCount[i] = wk1::kFunctions[i].argc;
    if (!registry) gCQuireList2_create();
    list2_append_to_end(registry, RegistryKey(this).text, nullptr);
}

CQuire::~CQuire() {
    // The worksheet is not released here: the host closes it first.
    sheet = nullptr;
    resetCache(*this);
    usedRange = RangeType{0, 0, 0, 0};
    list2_delete_item(registry, RegistryKey(this).text);
    if (registry && list2_length(registry) == 0) gCQuireList2_delete();
}

// A shallow copy of every field: both engines then refer to the same sheet
// and tables, and only one of them may close it. The target stays
// registered under its own address.
CQuire &CQuire::operator=(const CQuire &other) {
    if (this == &other) return *this;
    cacheSheet = other.cacheSheet;
    cacheCell = other.cacheCell;
    cacheCol = other.cacheCol;
    cacheRow = other.cacheRow;
    std::memcpy(version, other.version, sizeof version);
    sheet = other.sheet;
    Recalc = other.Recalc;
    formTab = other.formTab;
    formTabSize = other.formTabSize;
    formTabCount = other.formTabCount;
    fileContext = other.fileContext;
    protect = other.protect;
    calcMode = other.calcMode;
    calcOrder = other.calcOrder;
    CalcCount = other.CalcCount;
    usedRange = other.usedRange;
    std::memcpy(argCount, other.argCount, sizeof argCount);
    formIndex_ = other.formIndex_;
    calcIndex_ = other.calcIndex_;
    std::memcpy(wk1CodePage_, other.wk1CodePage_, sizeof wk1CodePage_);
    wk1AbsoluteReferences_ = other.wk1AbsoluteReferences_;
    return *this;
}

char *CQuire::sslib_get_filename() { return sheet ? sheet->fileName : nullptr; }

short CQuire::sslib_set_filename(const char *name) {
    if (!sheet || !name) return 0;
    char *copy = quireStrdup(name);
    if (!copy) return 0;
    quireFree(sheet->fileName);
    sheet->fileName = copy;
    return 1;
}

int gIsSameFile(const char *name1, const char *name2) {
    if (!name1 || !name2) return 0;
    return platformStrCaseCmp(name1, name2) == 0 ? 1 : 0;
}

// The first registered engine whose open worksheet has that file name.
CQuire *gGetOpenedCQuire(const char *fileName) {
    if (!registry) return nullptr;
    int32_t count = list2_length(registry);
    for (int32_t i = 0; i < count; ++i) {
        uint64_t scratch = 0;
        const char *key = list2_get_item(registry, i, &scratch);
        if (!key) continue;
        auto *engine = reinterpret_cast<CQuire *>(
            static_cast<uintptr_t>(std::strtoull(key, nullptr, 10)));
        if (!engine->sheet) continue;
        if (gIsSameFile(engine->sslib_get_filename(), fileName) == 1) return engine;
    }
    return nullptr;
}
