// The C interface of the range-name tables.
#include <cstring>
#include <new>

#include "formula/name_table.h"
#include "sheetfile.h"

using namespace sheetfile::formula;

namespace {

// Names are looked up as the engine finds them in formula text, where
// blanks around an argument are common; no name holds a blank.
void trimBlanks(const char *&name, size_t &length) {
    while (length > 0 && (*name == ' ' || *name == '\t')) ++name, --length;
    while (length > 0 && (name[length - 1] == ' ' || name[length - 1] == '\t')) --length;
}

const char *asText(const NameRecord *record) {
    return record ? reinterpret_cast<const char *>(record->bytes) : nullptr;
}

}  // namespace

extern "C" {

const char *wkslr(int32_t context, const char *name) {
    if (!name) return nullptr;
    size_t length = std::strlen(name);
    trimBlanks(name, length);
    return asText(findName(context, name, length));
}

int wkslr_define(int32_t context, const char *name, short col1, short row1, short col2,
                 short row2) {
    if (!name) return 1;
    try {
        return defineName(context, name, std::strlen(name), {col1, row1, col2, row2});
    } catch (const std::bad_alloc &) {
        return 1;
    }
}

int wkslr_define_stored(int32_t context, const char *name, short col1, short row1, short col2,
                        short row2) {
    if (!name) return 1;
    try {
        return defineStoredName(context, name, std::strlen(name), {col1, row1, col2, row2});
    } catch (const std::bad_alloc &) {
        return 1;
    }
}

int wkslr_delete(int32_t context, const char *name) {
    if (!name) return 1;
    return deleteName(context, name, std::strlen(name));
}

int wkslr_count(int32_t context) { return nameCount(context); }

const char *wkslr_at(int32_t context, int index) { return asText(nameAt(context, index)); }

void wkslr_clear(int32_t context) { clearNames(context); }

}  // extern "C"
