// Display formats by name: the one table the reader and the writer share.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "textsheet.h"

namespace textsheet {
namespace {

// Formats without decimals: the special type (bits 6-4 all set) and a sub-code.
struct SpecialFormat {
    const char *name;
    const char *code;  // the short code of the format
    unsigned char subCode;
};

constexpr SpecialFormat kSpecial[] = {
    {"+/-", "(+-)", 0},  {"general", "G", 1}, {"date1", "D1", 2}, {"date2", "D2", 3},
    {"date3", "D3", 4},  {"text", "T", 5},    {"hidden", "H", 6}, {"time1", "D6", 7},
    {"time2", "D7", 8},  {"date4", "D4", 9},  {"date5", "D5", 10}, {"time3", "D8", 11},
    {"time4", "D9", 12}, {"default", "", 15},
};

// Formats with 0 to 15 decimals: the type in bits 6-4.
struct DecimalFormat {
    const char *name;
    char code;
    unsigned char type;
};

constexpr DecimalFormat kDecimal[] = {
    {"fixed", 'F', 0}, {"scientific", 'S', 1}, {"currency", 'C', 2},
    {"percent", 'P', 3}, {"comma", ',', 4},
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool readDecimals(const std::string &text, unsigned *decimals) {
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *decimals = unsigned(std::atoi(text.c_str()));
    return *decimals <= 15;
}

}  // namespace

bool parseFormat(const std::string &given, unsigned char *format) {
    // "fixed 2", "fixed2" and "F2" all name the same format.
    std::string text = lower(given);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    for (const SpecialFormat &f : kSpecial)
        if (text == f.name || (*f.code && text == lower(f.code))) {
            *format = static_cast<unsigned char>(0x70 | f.subCode);
            return true;
        }
    // Names first: "comma 2" is no currency format of "omma2" decimals.
    for (int byCode = 0; byCode < 2; ++byCode)
        for (const DecimalFormat &f : kDecimal) {
            const std::string lead = byCode ? std::string(1, char(std::tolower(f.code))) : f.name;
            if (text.compare(0, lead.size(), lead) != 0) continue;
            unsigned decimals;
            if (!readDecimals(text.substr(lead.size()), &decimals)) return false;
            *format = static_cast<unsigned char>((f.type << 4) | decimals);
            return true;
        }
    return false;
}

std::string formatName(unsigned char format) {
    const unsigned type = (format >> 4) & 0x07, low = format & 0x0F;
    if (type == 7) {
        for (const SpecialFormat &f : kSpecial)
            if (f.subCode == low) return f.name;
        return "default";
    }
    for (const DecimalFormat &f : kDecimal)
        if (f.type == type) return std::string(f.name) + " " + std::to_string(low);
    return "default";  // types 5 and 6 have no rendering
}

}  // namespace textsheet
