/*
 * Ends the process on a broken property, discards the engine's messages, and frames or prints byte
 * strings for the targets.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "sheetfile.h"

namespace fuzz {

void fail(const char *what, const std::string &detail) {
    std::fprintf(stderr, "fuzz property broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

namespace {
void dropMessage(const char *, void *) {}
}  // namespace

void silenceEngine() { wkswin_set_sink(dropMessage, nullptr); }

std::string framedCode(const uint8_t *data, size_t size) {
    // The prefix is stored low byte first, so 300 bytes of data begin with 2C 01.
    if (size > 0xFFFF) size = 0xFFFF;
    std::string code;
    code += char(size & 0xFF);
    code += char(size >> 8);
    code.append(reinterpret_cast<const char *>(data), size);
    return code;
}

std::string hex(const std::string &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // As unsigned char, c >> 4 stays within 0..15; a negative char would index before the table.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

}  // namespace fuzz
