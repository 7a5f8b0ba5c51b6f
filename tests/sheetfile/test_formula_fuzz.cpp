// Random input through the compiler and the writer: nothing crashes,
// nothing is read or written past a buffer (the sanitizer build checks
// that), and whatever compiles also writes back and compiles to itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "formula_helpers.h"
#include "sheetfile.h"

using formula_test::compile;
using formula_test::hex;
using formula_test::write;

namespace {

constexpr int32_t kContext = 4404;

// Defines TOTAL so that random text can also hit a known name. Text is compiled and written for
// one fixed cell, column 3 and row 7, because relative references mean something else at another
// cell.
class FuzzTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(wkslr_define(kContext, "TOTAL", 0, 0, 1, 1), 0); }
    void TearDown() override { wkslr_clear(kContext); }

    // Any text that compiles must survive the round trip too.
    void check(const std::string &text, short size) {
        // Copied to a block that ends right at the terminator, so that a sanitizer reports a read
        // beyond it.
        std::vector<char> exactText(text.begin(), text.end());
        exactText.push_back('\0');
        std::vector<char> code(static_cast<size_t>(size));
        // A refusal is a valid outcome for random text; the remaining checks apply to accepted
        // text alone.
        if (wksfe(kContext, 3, 7, exactText.data(), code.data(), size) != 0) return;
        size_t length = size_t((unsigned char)code[0] | ((unsigned char)code[1] << 8));
        // The prefix does not count its own two bytes, hence the + 2 here and below.
        ASSERT_LE(length + 2, size_t(size));
        std::string first(code.data(), length + 2);
        std::string written = write(first, 3, 7, kContext);
        auto second = compile(written, 3, 7, kContext);
        ASSERT_TRUE(second) << "'" << text << "' written as '" << written << "'";
        // The codes are compared, not the texts, since the writer may spell a formula differently
        // from the input.
        EXPECT_EQ(hex(*second), hex(first)) << text;
    }
};

TEST_F(FuzzTest, RandomBytesAsFormulaText) {
    // A fixed seed replays the same inputs on each run, so a failure can be reproduced.
    std::mt19937 rng(11);
    for (int i = 0; i < 20000; ++i) {
        std::string text(size_t(rng() % 24), ' ');
        // Values run from 1 to 255; a zero would end the C string early.
        for (char &c : text) c = char(1 + rng() % 255);
        // Sizes of 0 to 63 bytes make buffers that are too small a common case.
        check(text, short(rng() % 64));
    }
}

TEST_F(FuzzTest, RandomTokenSoupAsFormulaText) {
    static const char *pieces[] = {
        "A1", "$B$2", "iv8192", "IW1", "A0", "..", ".", "(", ")", "@SUM", "@PI", "@IF", "@@",
        "@TODAY", "@FOO", "+", "-", "*", "/", "^", "=", "<>", "<=", "<", ">", "#AND#", "#OR#",
        "#NOT#", "&", "\"x\"", "\"", "1", "1.5", ".5", "1E3", "1e", "32768", ",", ";", " ",
        "TOTAL", "name", "$", "#", "%", "@",
    };
    std::mt19937 rng(12);
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        int n = 1 + int(rng() % 12);
        // Valid and broken fragments are joined without separators, so neighbours can merge into
        // new tokens, such as "." and "." into a range separator.
        for (int k = 0; k < n; ++k) text += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        // About a quarter of the texts get a buffer of 0 to 39 bytes; the others get 512.
        check(text, short(rng() % 4 == 0 ? rng() % 40 : 512));
    }
}

TEST_F(FuzzTest, RandomBytesAsBytecode) {
    std::mt19937 rng(13);
    for (int i = 0; i < 50000; ++i) {
        size_t length = rng() % 40;
        std::vector<char> code(2 + length);
        // The length stays below 40, so it fits the low byte of the prefix and the high byte is 0.
        code[0] = char(length);
        code[1] = 0;
        for (size_t k = 2; k < code.size(); ++k) {
            // Mostly opcodes that exist, so that programs get past the first byte.
            unsigned v = rng() % 4 == 0 ? rng() % 256 : rng() % 0x1A;
            code[k] = char(v);
        }
        // At least 1, as even an empty text needs room for its terminator.
        short size = short(1 + rng() % 80);
        std::vector<char> out(static_cast<size_t>(size));
        wksfr(kContext, short(rng() % 256), short(rng() % 8192), code.data(), out.data(), size);
        // The return code is ignored because random bytecode may be refused. Whatever the outcome,
        // the buffer must hold a terminated string.
        ASSERT_NE(std::find(out.begin(), out.end(), '\0'), out.end());
    }
}

TEST_F(FuzzTest, MutatedBytecodeOfRealFormulas) {
    const char *formulas[] = {
        "@SUM(A1..B2,\"text\",1.5)*-C3^2", "@IF(#NOT#A1=1#AND#B1,TOTAL,@PI)",
        "@ROUND(@AVG($A$1..A10)*1.05,2)&\"x\"", "(1+2)*3-@CHOOSE(1,2,3)",
    };
    std::mt19937 rng(14);
    for (const char *f : formulas) {
        auto code = compile(f, 0, 0, kContext);
        ASSERT_TRUE(code);
        for (int i = 0; i < 5000; ++i) {
            std::vector<char> mutated(code->begin(), code->end());
            int flips = 1 + int(rng() % 3);
            // The two prefix bytes can be hit as well, which changes the claimed length.
            for (int k = 0; k < flips; ++k) mutated[rng() % mutated.size()] = char(rng() % 256);
            // The length prefix may now claim more than there is: keep it honest.
            size_t length = size_t((unsigned char)mutated[0] | ((unsigned char)mutated[1] << 8));
            // The block only grows: a prefix that claims less than there is stays as it is, and
            // the surplus bytes lie after the program's end.
            if (length + 2 > mutated.size()) mutated.resize(length + 2, char(rng() % 256));
            std::vector<char> out(2048);
            wksfr(kContext, 0, 0, mutated.data(), out.data(), short(out.size()));
        }
    }
}

}  // namespace
