// Column widths of the open worksheets, one table per name context.
#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

#include "sheetfile.h"

namespace {

using Widths = std::array<uint8_t, 256>;

std::mutex gLock;
// A context with no table reads as width 0 in every column, and so does a column never set in a
// table, since a new table is zero-filled.
std::unordered_map<int32_t, Widths> gWidths;

}  // namespace

extern "C" int wkscw_set(int32_t context, short col, short width) {
    if (col < 0 || col > 255 || width < 0 || width > WKS_COLUMN_WIDTH_MAX) return 1;
    std::lock_guard<std::mutex> hold(gLock);
    try {
        auto it = gWidths.find(context);
        if (it == gWidths.end()) {
            // Width 0 is what a missing table already gives, so no table is made for it. In an
            // existing table the 0 is stored and undoes an earlier width.
            if (width == 0) return 0;
            it = gWidths.emplace(context, Widths{}).first;
        }
        it->second[size_t(col)] = uint8_t(width);
    } catch (const std::bad_alloc &) {
        // Running out of memory becomes a return code here, so that no exception crosses the C
        // interface.
        return 1;
    }
    return 0;
}

extern "C" short wkscw_get(int32_t context, short col) {
    if (col < 0 || col > 255) return 0;
    std::lock_guard<std::mutex> hold(gLock);
    auto it = gWidths.find(context);
    return it == gWidths.end() ? 0 : short(it->second[size_t(col)]);
}

extern "C" void wkscw_clear(int32_t context) {
    std::lock_guard<std::mutex> hold(gLock);
    gWidths.erase(context);
}
