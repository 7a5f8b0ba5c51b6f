// Column widths, kept with the sheet's names and saved in its file.
#include "CQuire.h"
#include "sheetfile.h"
#include "textsheet.h"

namespace textsheet {

int columnWidth(CQuire &engine, int col) {
    if (col < 0 || col > 255) return 0;
    return wkscw_get(engine.fileContext, short(col));
}

bool setColumnWidth(CQuire &engine, int col, int width) {
    if (col < 0 || col > 255 || width < 0 || width > WKS_COLUMN_WIDTH_MAX) return false;
    return wkscw_set(engine.fileContext, short(col), short(width)) == 0;
}

}  // namespace textsheet
