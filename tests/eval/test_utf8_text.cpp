// The string functions on UTF-8 text: counts, positions and cuts in
// characters, Unicode case, code points; a byte that is no UTF-8 is one
// character and stays as it is.
#include <string>

#include "postfix.h"

namespace {

// A few characters, spelt out in bytes.
#define E_ACUTE "\xc3\xa9"     // é U+00E9
// Each character is a literal of its own, joined to its neighbours by adjacency, because a hex
// escape takes in every hex digit that follows. Written straight before "acteur", \xa9 would
// swallow the a and the c as well.
#define E_ACUTE_UP "\xc3\x89"  // É U+00C9
#define EURO "\xe2\x82\xac"    // € U+20AC
#define GRIN "\xf0\x9f\x98\x80" // U+1F600, four bytes
// In UTF-8 0xE9 opens a three-byte sequence, so it counts as a lone byte only while no two tail
// bytes follow it. The rows below put a plain t or the end of the text after it.
#define LATIN1_E "\xe9"        // é in a single-byte code page: no UTF-8

using Utf8Text = EvalTest;

}  // namespace

// Operands stand before their function, and positions start at 0. In "Réacteur" the a is character
// 2 but byte 3, so @FIND giving 2 shows that characters are counted. Malformed sequences count
// byte by byte: the three bytes of a surrogate give a length of 3, not 1.
TEST_F(Utf8Text, CountsAndCutsAreInCharacters) {
    const Row rows[] = {
        {"length of one accented letter", "\"" E_ACUTE "\" @LENGTH", num(1)},
        {"length of a word", "\"R" E_ACUTE "acteur\" @LENGTH", num(8)},
        {"three- and four-byte characters", "\"" EURO GRIN "\" @LENGTH", num(2)},
        {"single-byte code page: a byte each", "\"" LATIN1_E "t" LATIN1_E "\" @LENGTH", num(3)},
        {"a lead byte without its tail", "\"\xc3 \" @LENGTH", num(2)},
        {"an overlong form is bytes", "\"\xc0\xaf\" @LENGTH", num(2)},
        {"a surrogate's bytes are bytes", "\"\xed\xa0\x80\" @LENGTH", num(3)},
        {"left keeps the whole letter", "\"R" E_ACUTE "acteur\" 2 @LEFT", text("R" E_ACUTE)},
        {"right", "\"R" E_ACUTE "acteur\" 7 @RIGHT", text(E_ACUTE "acteur")},
        {"right of it all drops the prefix", "\"'" E_ACUTE "\" 5 @RIGHT", text(E_ACUTE)},
        {"mid", "\"R" E_ACUTE "acteur\" 1 2 @MID", text(E_ACUTE "a")},
        {"mid past the end", "\"" E_ACUTE EURO "\" 2 1 @MID", text("")},
        {"find counts characters", "\"a\" \"R" E_ACUTE "acteur\" 0 @FIND", num(2)},
        {"find from a start in characters", "\"" E_ACUTE "\" \"" E_ACUTE "x" E_ACUTE "\" 1 @FIND",
         num(2)},
        {"find past the end", "\"a\" \"" E_ACUTE "a\" 3 @FIND", errResult()},
        {"a lone tail byte never matches half a letter", "\"\xa9\" \"" E_ACUTE "\" 0 @FIND",
         errResult()},
        {"a lone lead byte never matches half a letter", "\"\xc3\" \"" E_ACUTE "\" 0 @FIND",
         errResult()},
        {"a lone byte finds itself", "\"" LATIN1_E "\" \"t" LATIN1_E "\" 0 @FIND", num(1)},
        {"replace in characters", "\"R" E_ACUTE "acteur\" 1 1 \"e\" @REPLACE", text("Reacteur")},
        {"replace after a wide letter", "\"" EURO "ab\" 1 1 \"" GRIN "\" @REPLACE",
         text(EURO GRIN "b")},
        {"repeat counts characters", "\"" E_ACUTE "\" 3 @REPEAT", text(E_ACUTE E_ACUTE E_ACUTE)},
        {"one character repeated once is empty", "\"" EURO "\" 1 @REPEAT", text("")},
        {"exact compares characters", "\"" E_ACUTE "\" \"" E_ACUTE "\" @EXACT", num(1)},
        {"exact minds the case", "\"" E_ACUTE "\" \"" E_ACUTE_UP "\" @EXACT", num(0)},
        {"trim", "\"  " E_ACUTE "   x \" @TRIM", text(E_ACUTE " x")},
    };
    run(rows);
}

// Case mapping may leave the Latin-1 range: U+00FF becomes U+0178, still two bytes. @PROPER lowers
// the rest of each word, and its first letter takes the title form: U+01C6 becomes U+01C5, not the
// full capital U+01C4.
TEST_F(Utf8Text, CaseIsUnicodes) {
    const Row rows[] = {
        {"upper", "\"r" E_ACUTE "acteur\" @UPPER", text("R" E_ACUTE_UP "ACTEUR")},
        {"lower", "\"" E_ACUTE_UP "T" E_ACUTE_UP "\" @LOWER", text(E_ACUTE "t" E_ACUTE)},
        {"upper of y diaeresis leaves Latin-1", "\"\xc3\xbf\" @UPPER", text("\xc5\xb8")},
        {"greek", "\"\xce\xb1\xce\xb2\" @UPPER", text("\xce\x91\xce\x92")},
        {"proper", "\"" E_ACUTE "LAN vital\" @PROPER", text(E_ACUTE_UP "lan Vital")},
        {"proper takes the title case", "\"\xc7\x86x\" @PROPER", text("\xc7\x85x")},
        {"no case: unchanged", "\"" EURO GRIN "\" @UPPER", text(EURO GRIN)},
        {"single-byte code page stays as it is", "\"" LATIN1_E "t" LATIN1_E "\" @UPPER",
         text(LATIN1_E "T" LATIN1_E)},
        {"the prefix is still dropped", "\"'" E_ACUTE "\" @UPPER", text(E_ACUTE_UP)},
    };
    run(rows);
}

// @CODE looks at the first character alone and gives a malformed byte its own value, so a lone
// 0xE9 and a proper é both yield 233. The way back is therefore not exact for such bytes: 0x80
// gives 128, but 128 @CHAR gives the two bytes c2 80.
TEST_F(Utf8Text, CharAndCodeAreCodePoints) {
    const Row rows[] = {
        {"char of a Latin-1 letter", "233 @CHAR", text(E_ACUTE)},
        {"char 128", "128 @CHAR", text("\xc2\x80")},
        {"char of the euro", "8364 @CHAR", text(EURO)},
        {"char of the last code point", "1114111.0 @CHAR", text("\xf4\x8f\xbf\xbf")},
        {"code of a Latin-1 letter", "\"" E_ACUTE "x\" @CODE", num(233)},
        {"code of the euro", "\"" EURO "\" @CODE", num(8364)},
        {"code of four bytes", "\"" GRIN "\" @CODE", num(0x1F600)},
        {"code of a byte that is no UTF-8", "\"" LATIN1_E "\" @CODE", num(233)},
        {"code of a lone tail byte", "\"\x80\" @CODE", num(128)},
        {"code and char meet", "200 @CHAR @CODE", num(200)},
        {"char and code meet", "\"" EURO "\" @CODE @CHAR", text(EURO)},
    };
    run(rows);
}

// A result that outgrows its 255 bytes is cut between characters, never
// inside one.
TEST_F(Utf8Text, CutsAtTheBufferFallBetweenCharacters) {
    std::string accents;
    // 127 letters of two bytes are the most that fit in 255; a 128th would need 256.
    for (int i = 0; i < 127; ++i) accents += E_ACUTE;  // 254 bytes
    const Row rows[] = {
        {"repeat: whole copies of 255 bytes at most", "\"" E_ACUTE "\" 300 @REPEAT",
         text(accents.c_str())},
    };
    run(rows);
    // 254 bytes and a two-byte letter make 256, one too many. A cut by bytes would keep the
    // letter's first byte alone, so the whole letter goes.
    const std::string ascii(254, 'a');
    expectOutcome(evaluate(q, "\"" + ascii + "\" \"" E_ACUTE "\" &"), text(ascii.c_str()),
                  "a join that would halve the letter stops before it");
    // Nothing is removed at position 253, so the euro would end at byte 256. The last a, which
    // follows the insertion, is left out too although it would fit: 253 letters are expected, not
    // 254.
    const std::string a253(253, 'a');
    expectOutcome(evaluate(q, "\"" + ascii + "\" 253 0 \"" EURO "\" @REPLACE"),
                  text(a253.c_str()), "replace stops where the euro would not fit");
    std::string upper;
    // Small and capital é both take two bytes, so the result is again 254 bytes and nothing is
    // cut.
    for (int i = 0; i < 127; ++i) upper += E_ACUTE_UP;
    expectOutcome(evaluate(q, "\"" + accents + "\" @UPPER"), text(upper.c_str()),
                  "upper of 254 bytes");
    // 240 lies between the 127 characters and the 254 bytes: taken as bytes it would keep only 120
    // letters, taken as characters it keeps them all.
    expectOutcome(evaluate(q, "\"" + accents + "\" 240 @LEFT"), text(accents.c_str()),
                  "left of 127 letters");
}
