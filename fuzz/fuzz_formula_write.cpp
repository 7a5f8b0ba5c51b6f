// The formula writer on arbitrary bytecode, held in a buffer of exactly its
// size. Whatever it writes must be terminated within the output size, and a
// smaller output buffer must give a prefix of the full text.
//
// Input: two bytes choosing the formula's cell, then the program; the
// length prefix is made to match the program.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sheetfile.h"

namespace {

const int32_t kContext = 9;

std::string write(const std::string &code, short col, short row, short size, short *rc) {
    std::vector<char> exact(code.begin(), code.end());
    std::vector<char> out(static_cast<size_t>(size), '\x7F');
    *rc = wksfr(kContext, col, row, exact.data(), out.data(), size);
    if (!std::memchr(out.data(), 0, out.size())) fuzz::fail("written text not terminated");
    return std::string(out.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::silenceEngine();
    static bool named = wkslr_define(kContext, "TOTAL", 1, 1, 4, 9) == 0;
    (void)named;
    if (size < 2) return 0;
    short col = short(data[0]), row = short((data[1] << 5) % 8192);
    std::string code = fuzz::framedCode(data + 2, size - 2);
    short rc;
    std::string text = write(code, col, row, 2048, &rc);
    if (rc != 0) {
        if (!text.empty()) fuzz::fail("refused code leaves a text", text);
        return 0;
    }
    short cut = short(1 + (data[1] * 7 + size) % (text.size() + 1));
    short cutRc;
    std::string prefix = write(code, col, row, cut, &cutRc);
    if (prefix.size() != size_t(cut - 1) || text.compare(0, prefix.size(), prefix) != 0)
        fuzz::fail("smaller buffer gives no prefix", text + "\n" + prefix);
    return 0;
}
