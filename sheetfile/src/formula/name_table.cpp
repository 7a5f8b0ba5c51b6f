/*
 * Keeps the range names of each context in one process-wide map, from context to a list in order
 * of definition. Definitions are validated, then either overwrite the record of the same name or
 * append one; lookups go by name, ignoring ASCII case, or by corners. The pointers handed out
 * belong to the table and last until that name is deleted or its context cleared.
 */
#include "formula/name_table.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "formula/address_text.h"
#include "wk1/opcodes.h"

namespace sheetfile::formula {

namespace {

// Records live on the heap, one allocation each, so that neither growing
// nor shrinking the list moves a record a caller may still hold.
using NameList = std::vector<std::unique_ptr<NameRecord>>;

std::unordered_map<int32_t, NameList> &tables() {
    static std::unordered_map<int32_t, NameList> all;
    return all;
}

// Uses find rather than operator[], so that a mere lookup leaves no empty list behind for an
// unknown context.
NameList *listOf(int32_t context) {
    auto it = tables().find(context);
    return it == tables().end() ? nullptr : &it->second;
}

// `name` needs no terminator. The last test rejects a mere prefix: "SALES" does not match a stored
// "SALES2".
bool sameName(const NameRecord &record, const char *name, size_t length) {
    const char *stored = nameOf(record);
    for (size_t i = 0; i < length; ++i)
        if (stored[i] == '\0' || upperAscii(stored[i]) != upperAscii(name[i])) return false;
    return stored[length] == '\0';
}

NameList::iterator position(NameList &list, const char *name, size_t length) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (sameName(**it, name, length)) return it;
    return list.end();
}

bool inSheet(int col, int row) {
    return col >= 0 && col < wk1::kColumns && row >= 0 && row < wk1::kRows;
}

// Zeroing first also supplies the terminator that sameName stops at.
void fill(NameRecord &record, const char *name, size_t length, const RangeCorners &c) {
    std::memset(record.bytes, 0, sizeof record.bytes);
    std::memcpy(record.bytes, name, length);
    unsigned char *at = record.bytes + WKS_NAME_COORDS_OFFSET;
    wk1::writeU16(at, uint16_t(c.col1));
    wk1::writeU16(at + 2, uint16_t(c.row1));
    wk1::writeU16(at + 4, uint16_t(c.col2));
    wk1::writeU16(at + 6, uint16_t(c.row2));
}

}  // namespace

RangeCorners cornersOf(const NameRecord &record) {
    const unsigned char *at = record.bytes + WKS_NAME_COORDS_OFFSET;
    return {int16_t(wk1::readU16(at)), int16_t(wk1::readU16(at + 2)),
            int16_t(wk1::readU16(at + 4)), int16_t(wk1::readU16(at + 6))};
}

bool isValidRangeName(const char *name, size_t length) {
    if (length == 0 || length > WKS_NAME_MAX || !isAsciiLetter(name[0])) return false;
    for (size_t i = 0; i < length; ++i)
        if (!isNameChar(name[i])) return false;
    char copy[WKS_NAME_MAX + 1];
    std::memcpy(copy, name, length);
    copy[length] = '\0';
    CellAddress cell;
    // A name is refused only if the address takes up its whole length: "AB12" scans as 4 of 4
    // characters, and so does not pass, while "ABC1" scans as 0 and does.
    return scanCellAddress(copy, cell) != int(length);
}

const NameRecord *findName(int32_t context, const char *name, size_t length) {
    NameList *list = listOf(context);
    if (!list || length > WKS_NAME_MAX) return nullptr;
    auto it = position(*list, name, length);
    return it == list->end() ? nullptr : it->get();
}

const NameRecord *findNameByCorners(int32_t context, const RangeCorners &c) {
    NameList *list = listOf(context);
    if (!list) return nullptr;
    for (const auto &record : *list) {
        RangeCorners r = cornersOf(*record);
        // Corners must agree in order too, so A1..B2 does not find a name stored as B2..A1. With
        // several names on one range, the earliest in the list wins.
        if (r.col1 == c.col1 && r.row1 == c.row1 && r.col2 == c.col2 && r.row2 == c.row2)
            return record.get();
    }
    return nullptr;
}

// Looser than isValidRangeName: any printable ASCII passes, so "Q1 SALES" or "A1" can be stored
// though formula text could not use it as a name.
bool isValidStoredName(const char *name, size_t length) {
    if (length == 0 || length > WKS_NAME_MAX) return false;
    for (size_t i = 0; i < length; ++i)
        if (name[i] < 0x20 || name[i] > 0x7E) return false;
    return true;
}

int defineName(int32_t context, const char *name, size_t length, const RangeCorners &c) {
    if (!isValidRangeName(name, length)) return 1;
    return defineStoredName(context, name, length, c);
}

int defineStoredName(int32_t context, const char *name, size_t length, const RangeCorners &c) {
    if (!isValidStoredName(name, length) || !inSheet(c.col1, c.row1) || !inSheet(c.col2, c.row2))
        return 1;
    // operator[] creates the list on first use, hence the checks come before it.
    NameList &list = tables()[context];
    auto it = position(list, name, length);
    if (it != list.end()) {
        // Redefining in place keeps the index and any held pointer, but takes over the new
        // spelling's letter case.
        fill(**it, name, length, c);
        return 0;
    }
    auto record = std::make_unique<NameRecord>();
    fill(*record, name, length, c);
    list.push_back(std::move(record));
    return 0;
}

int deleteName(int32_t context, const char *name, size_t length) {
    NameList *list = listOf(context);
    if (!list) return 1;
    auto it = position(*list, name, length);
    if (it == list->end()) return 1;
    list->erase(it);
    // `list` dangles after this erase, so nothing may use it afterwards.
    if (list->empty()) tables().erase(context);
    return 0;
}

int nameCount(int32_t context) {
    NameList *list = listOf(context);
    return list ? int(list->size()) : 0;
}

// Deleting a name moves the later ones down by one index.
const NameRecord *nameAt(int32_t context, int index) {
    NameList *list = listOf(context);
    if (!list || index < 0 || index >= int(list->size())) return nullptr;
    return (*list)[size_t(index)].get();
}

void clearNames(int32_t context) { tables().erase(context); }

}  // namespace sheetfile::formula
