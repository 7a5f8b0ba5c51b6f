// Cells of other worksheets, named in an @@ address as <<file>>address.
//
// Reading other worksheets, open in another engine or from their files,
// comes with the worksheet files. Until then a reference to another
// worksheet is recognised and answers ERR, so that @@ never takes it for a
// local address or a range name.
#include <cstring>

#include "CQuire.h"

int gAtAtForeignCell(char *text, short *type, double *value, char **textOut) {
    if (!text || std::strncmp(text, "<<", 2) != 0) return 0;
    static char empty[1] = {0};
    *type = TYPE_ERR;
    *value = 0;
    *textOut = empty;
    return 1;
}

short gReadForeignFileCell(const char *, short, short, double *value, char *text) {
    if (value) *value = 0;
    if (text) text[0] = '\0';
    return TYPE_ERR;
}
