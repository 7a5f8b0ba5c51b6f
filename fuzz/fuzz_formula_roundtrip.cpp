// Formula text through the compiler and back through the writer. Whatever
// compiles must write back to a text that compiles to the same bytecode,
// and a writer given a smaller buffer must give a prefix of the full text.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_support.h"
#include "sheetfile.h"

namespace {

const int32_t kContext = 7;

bool compile(const std::string &text, short col, short row, std::string *code) {
    std::vector<char> buffer(2048);
    if (wksfe(kContext, col, row, text.c_str(), buffer.data(), short(buffer.size())) != 0)
        return false;
    size_t length = size_t((unsigned char)buffer[0] | ((unsigned char)buffer[1] << 8));
    if (length + 2 > buffer.size()) fuzz::fail("compiled length past the buffer", text);
    code->assign(buffer.data(), length + 2);
    return true;
}

std::string write(const std::string &code, short col, short row, short size, short *rc) {
    std::vector<char> exact(code.begin(), code.end());  // exact size: reads past it are seen
    std::vector<char> out(static_cast<size_t>(size));
    *rc = wksfr(kContext, col, row, exact.data(), out.data(), size);
    if (!std::memchr(out.data(), 0, out.size())) fuzz::fail("written text not terminated");
    return std::string(out.data());
}

void defineNames() {
    static bool done = false;
    if (done) return;
    done = true;
    wkslr_define(kContext, "TOTAL", 1, 1, 4, 9);
    wkslr_define(kContext, "RATE", 2, 0, 2, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::silenceEngine();
    defineNames();
    fuzz::TextAndSettings input(data, size);
    if (input.text.size() > 4096) return 0;
    short col = short(input.next(256)), row = short(input.next(8192));
    std::string code;
    if (!compile(input.text, col, row, &code)) return 0;

    short rc;
    std::string text = write(code, col, row, 2048, &rc);
    if (rc != 0) fuzz::fail("compiled code does not write", input.text + "\n" + fuzz::hex(code));
    // A text that fills the buffer may have been cut (the writer keeps to
    // its size): only whole texts can compile back to the same code.
    if (text.size() >= 2047) return 0;
    std::string again;
    if (!compile(text, col, row, &again))
        fuzz::fail("written text does not compile", input.text + "\n-> " + text);
    if (again != code)
        fuzz::fail("written text compiles to other code",
                   input.text + "\n-> " + text + "\n" + fuzz::hex(code) + "\n" + fuzz::hex(again));

    short cut = short(1 + input.next(unsigned(text.size()) + 1));
    std::string prefix = write(code, col, row, cut, &rc);
    if (text.compare(0, prefix.size(), prefix) != 0 || prefix.size() != size_t(cut - 1))
        fuzz::fail("smaller buffer gives no prefix", text + "\n" + prefix);
    return 0;
}
