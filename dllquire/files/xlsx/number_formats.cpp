#include "files/xlsx/number_formats.h"

namespace quire_xlsx {

namespace {

std::string decimals(int d) { return d > 0 ? "." + std::string(size_t(d), '0') : ""; }

// Sub-codes of the special type (7), as the display shows them.
const char *specialFormat(int sub) {
    switch (sub) {
        // Years show as two digits up to 1999 and as four from 2000 on
        // (serial 36526), as the engine shows them.
        case 2: return "[<36526]dd\\-mmm\\-yy;dd\\-mmm\\-yyyy";
        case 3: return "dd\\-mmm";
        case 4: return "[<36526]mmm\\-yy;mmm\\-yyyy";
        case 6: return ";;;";  // hidden
        case 7: return "hh:mm:ss AM/PM";
        case 8: return "hh:mm AM/PM";
        case 9: return "[<36526]mm/dd/yy;mm/dd/yyyy";
        case 10: return "mm/dd";
        case 11: return "hh:mm:ss";
        case 12: return "hh:mm";
        default: return "";  // +/- bar, general, text, default
    }
}

}  // namespace

std::string numberFormat(unsigned char format) {
    const int type = (format >> 4) & 7, d = format & 15;
    switch (type) {
        case 0: return "0" + decimals(d);
        case 1: return "0" + decimals(d) + "E+000";  // three exponent digits, as shown
        case 2: return "\\$#,##0" + decimals(d) + "_);\\(\\$#,##0" + decimals(d) + "\\)";
        case 3: return "0" + decimals(d) + "%";
        case 4: return "#,##0" + decimals(d) + "_);\\(#,##0" + decimals(d) + "\\)";
        case 7: return specialFormat(d);
        default: return "";
    }
}

}  // namespace quire_xlsx
