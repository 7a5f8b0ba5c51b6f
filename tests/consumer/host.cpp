// A host that knows nothing but the engine's header.
#include <cstdio>

#include "CQuire.h"

int main() {
    CQuire engine;
    if (!engine.sslib_new()) return 1;
    engine.ssPutValue(2, 4, 42.0);
    double v = 0;
    int ok = engine.ssGetCellDbl(2, 4, &v) == 1 && v == 42.0 && engine.usedRange.col2 == 2 &&
             engine.usedRange.row2 == 4;
    engine.sslib_close();
    std::printf("%s\n", ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}
