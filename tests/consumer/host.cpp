// A host that knows nothing but the engine's header: it writes a worksheet
// file, opens it in a fresh engine, changes an input and recalculates.
#include <cstdio>

#include "CQuire.h"

#if defined(_WIN32)
#include <direct.h>
#define getcwd _getcwd
#else
#include <unistd.h>
#endif

namespace {

bool valueIs(CQuire &engine, short col, short row, double expected) {
    double v = -1;
    return engine.ssGetCellDbl(col, row, &v) == 1 &&
           v == expected;
}

// The file by its full name: on Windows a drive letter and backslashes.
void fileName(char *name, size_t size) {
    char dir[512] = "";
    if (!getcwd(dir, sizeof dir)) dir[0] = '\0';
#if defined(_WIN32)
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    std::snprintf(name, size, "%s%chost_costs.qsf", dir, separator);
}

}  // namespace

int main() {
    char name[600];
    fileName(name, sizeof name);
    std::remove(name);

    bool ok = true;
    {
        CQuire writer;
        if (!writer.sslib_new()) return 1;
        writer.ssPutValue(0, 0, 2.0);                           // A1: an input
        writer.ssPutCellFormulaStr(0, 1, 255, "+A1*3");         // A2
        writer.ssPutCellFormulaStr(0, 2, 255, "@SUM(A1..A2)");  // A3
        ok = ok && valueIs(writer, 0, 2, 8.0);
        writer.sslib_save(name);
        writer.sslib_close();
    }
    {
        CQuire reader;
        ok = ok && reader.sslib_open(name, nullptr) != nullptr;
        if (ok) {
            ok = valueIs(reader, 0, 1, 6.0) && valueIs(reader, 0, 2, 8.0);
            reader.ssPutValue(0, 0, 10.0);
            reader.sslib_recalc(1);
            ok = ok && valueIs(reader, 0, 1, 30.0) && valueIs(reader, 0, 2, 40.0);
            reader.sslib_close();
        }
    }
    std::remove(name);
    std::printf("%s %s\n", ok ? "ok" : "wrong", name);
    return ok ? 0 : 1;
}
