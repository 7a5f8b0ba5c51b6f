// What stopped a conversion, and where in the file it stood.
#ifndef SHEETFILE_WK1_CONVERT_FAULT_H
#define SHEETFILE_WK1_CONVERT_FAULT_H

#include <cstddef>
#include <string>

namespace sheetfile::wk1conv {

struct ConvertFault {
    size_t offset = 0;  // byte offset of the record at fault
    std::string what;

    bool set(size_t at, std::string text) {
        offset = at;
        what = std::move(text);
        return false;
    }
};

}  // namespace sheetfile::wk1conv

#endif
