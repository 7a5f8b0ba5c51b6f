// Display formatting of any number (NaN, infinities, denormals, extremes:
// the input gives the raw bits) under every format byte, each into a
// buffer of exactly the width plus one, and the direct renderings into
// buffers of the display text size.
//
// Input: 8 bytes of the double (little-endian), then a width byte and a
// decimals byte; missing bytes count as 0.
#include <cstring>
#include <vector>

#include "CQuire.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kTextSize = 256;  // a display text and its terminator

void expectTerminated(const std::vector<char> &out, const char *what) {
    if (!std::memchr(out.data(), 0, out.size())) fuzz::fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::silenceEngine();
    uint8_t bytes[10] = {0};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    double value;
    std::memcpy(&value, bytes, sizeof value);
    const int width = 1 + bytes[8] % 255;
    const int decimals = bytes[9] % 16;

    static CQuire q;  // the routines touch no cell: one engine serves every input
    for (int f = 0; f < 256; ++f) {
        std::vector<char> out(size_t(width) + 1, '\x7F');
        int starred = q.ssFmtConv(value, out.data(), width, char(f));
        expectTerminated(out, "ssFmtConv text not terminated");
        if (std::strlen(out.data()) > size_t(width)) fuzz::fail("ssFmtConv text wider than its width");
        if (starred != 0 && starred != 1) fuzz::fail("ssFmtConv result not 0 or 1");
        std::vector<char> code(16, '\x7F');
        q.ssGetFormatStr(char(f), code.data());
        expectTerminated(code, "ssGetFormatStr text not terminated");
    }
    std::vector<char> out(kTextSize, '\x7F');
    q.ssToFixed(value, out.data(), decimals);
    expectTerminated(out, "ssToFixed text not terminated");
    q.ssToScientific(value, out.data(), decimals);
    expectTerminated(out, "ssToScientific text not terminated");
    q.ssToGeneral(value, out.data(), decimals, width);
    expectTerminated(out, "ssToGeneral text not terminated");
    q.ssToPict(value, out.data());
    std::vector<char> dated(12, '\x7F');
    q.ssToDate(value, short(decimals), dated.data());
    expectTerminated(dated, "ssToDate text not terminated");
    q.ssToTime(value, short(decimals), dated.data());
    expectTerminated(dated, "ssToTime text not terminated");
    return 0;
}
