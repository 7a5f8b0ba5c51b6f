// String functions through whole formulas.
#include <string>
#include <vector>

#include "eval/stack.h"
#include "postfix.h"

// Fixture row 1 (EvalTest): A1 blank, B1 'abc, C1 2, D1 ERR, E1 NA,
// F1 'ab, G1 'cd, H1 5, I1 ^abc.
using TextFunctions = EvalTest;

// @VALUE compiles its text as a formula, so "1+C1" reads the cell and gives 1 + 2 = 3. It does not
// strip a prefix character, and a text that fails to compile or has a non-number result gives ERR.
// @LENGTH counts a prefix written in a string, yet B1 has length 3 because a label's own prefix is
// not part of its text.
TEST_F(TextFunctions, LengthValueAndString) {
    // Negative decimals round to the left of the point: 1234.5678 with -3 goes to the nearest
    // thousand, 1000. Text decimals count as 0, so 1.5 shows as 2. NA becomes ERR in @LENGTH and
    // @VALUE but passes through @STRING, where the first special argument wins over the second.
    const Row rows[] = {
        {"length", "\"abc\" @LENGTH", num(3)},
        {"length of nothing", "\"\" @LENGTH", num(0)},
        {"length of a label", "B1 @LENGTH", num(3)},
        {"a prefix character counts", "\"'abc\" @LENGTH", num(4)},
        {"length of a number", "5 @LENGTH", errResult()},
        {"length of a blank", "A1 @LENGTH", errResult()},
        {"length of NA", "na @LENGTH", errResult()},
        {"length of a two-cell range", "C1..H1 @LENGTH", fails()},
        {"value of a sum", "\"1+2\" @VALUE", num(3)},
        {"value of a negative", "\"-4.5\" @VALUE", num(-4.5)},
        {"value from a point", "\".5\" @VALUE", num(0.5)},
        {"value from a plus", "\"+2*3\" @VALUE", num(6)},
        {"value reads cells", "\"1+C1\" @VALUE", num(3)},
        {"value of a non-number text", "\"x1\" @VALUE", errResult()},
        {"value keeps the prefix", "\"'5\" @VALUE", errResult()},
        {"value that does not compile", "\"1+\" @VALUE", errResult()},
        {"value whose result is ERR", "\"1+@ERR\" @VALUE", errResult()},
        {"value of a number", "7 @VALUE", num(7)},
        {"value of a blank", "A1 @VALUE", num(0)},
        {"value of ERR", "D1 @VALUE", errResult()},
        {"value of NA", "na @VALUE", errResult()},
        {"value of a two-cell range", "C1..H1 @VALUE", fails()},
        {"string", "3.14159 2 @STRING", text("3.14")},
        {"string, decimals truncated", "2 2.9 @STRING", text("2.00")},
        {"string, negative decimals round left of the point", "1234.5678 -3 @STRING", text("1000")},
        {"string of a text is of 0", "\"abc\" 2 @STRING", text("0.00")},
        {"string of a blank", "A1 1 @STRING", text("0.0")},
        {"string with text decimals", "1.5 \"x\" @STRING", text("2")},
        {"string of ERR", "err 2 @STRING", errResult()},
        {"string with NA decimals", "1 na @STRING", naResult()},
        {"string, the first argument decides", "na err @STRING", naResult()},
        {"string of a two-cell range", "C1..H1 2 @STRING", fails()},
    };
    run(rows);
}

// Too long for the buffer: the fixed format shows a full buffer of
// asterisks rather than a cut number.
TEST_F(TextFunctions, StringThatDoesNotFit) {
    // 255 characters fill a 256-byte buffer together with the terminating zero.
    const std::string stars(255, '*');
    // 1e300 has 301 digits before the point, so it is too long even without decimals.
    expectOutcome(evaluate(q, "1e300 2 @STRING"), text(stars.c_str()), "a huge number");
    // One digit, the point and 300 decimals make 302 characters.
    expectOutcome(evaluate(q, "1 300 @STRING"), text(stars.c_str()), "many decimals");
    // Converting 1e20 to an int is undefined in C++, so the count has to be limited while it is
    // still a double.
    expectOutcome(evaluate(q, "1 1e20 @STRING"), text(stars.c_str()), "decimals beyond an int");
}

// Positions start at 0, so @MID of "abcdef" from 2 for 3 gives "cde". A count past the end is
// clipped, and a start equal to the length gives an empty text, but a negative start or count is
// ERR. NA in an argument also becomes ERR here and does not pass through.
TEST_F(TextFunctions, MidLeftAndRight) {
    // @MID and @LEFT treat a prefix in a string as an ordinary character. @RIGHT drops it only
    // when the result would begin with it: "'abc" has four characters, so asking for 3 or 4 gives
    // "abc" both times. The count 1e10 does not fit a 32-bit integer and must still act as "all
    // the rest".
    const Row rows[] = {
        {"mid", "\"abcdef\" 2 3 @MID", text("cde")},
        {"mid runs off the end", "\"abcdef\" 4 10 @MID", text("ef")},
        {"mid from the end", "\"abcdef\" 6 1 @MID", text("")},
        {"mid of nothing", "\"abcdef\" 2 0 @MID", text("")},
        {"mid truncates", "\"abcdef\" 2.9 2.9 @MID", text("cd")},
        {"mid with a huge count", "\"abc\" 0 1e10 @MID", text("abc")},
        {"mid keeps the prefix", "\"'abc\" 0 2 @MID", text("'a")},
        {"mid of a label", "B1 1 5 @MID", text("bc")},
        {"mid with a text start", "\"abc\" \"x\" 2 @MID", text("ab")},
        {"mid, negative start", "\"abc\" -1 1 @MID", errResult()},
        {"mid, negative count", "\"abc\" 1 -1 @MID", errResult()},
        {"mid of a number", "5 0 1 @MID", errResult()},
        {"mid with an NA start", "\"abc\" na 1 @MID", errResult()},
        {"mid with an ERR cell count", "\"abc\" 0 D1 @MID", errResult()},
        {"mid of a two-cell range", "C1..H1 0 1 @MID", fails()},
        {"left", "\"abcdef\" 2 @LEFT", text("ab")},
        {"left of none", "\"abc\" 0 @LEFT", text("")},
        {"left of more than there is", "\"abc\" 10 @LEFT", text("abc")},
        {"left keeps the prefix", "\"'abc\" 2 @LEFT", text("'a")},
        {"left, negative", "\"abc\" -1 @LEFT", errResult()},
        {"left of a number", "5 1 @LEFT", errResult()},
        {"left of NA", "na 1 @LEFT", errResult()},
        {"left, ERR count", "\"abc\" err @LEFT", errResult()},
        {"right", "\"abcdef\" 2 @RIGHT", text("ef")},
        {"right of more than there is", "\"abc\" 10 @RIGHT", text("abc")},
        {"right, fewer than the prefixed length", "\"'abc\" 3 @RIGHT", text("abc")},
        {"right of the prefixed length drops it", "\"'abc\" 4 @RIGHT", text("abc")},
        {"right of a part keeps the prefix", "\"'abc\" 2 @RIGHT", text("bc")},
        {"right, negative", "\"abc\" -1 @RIGHT", errResult()},
        {"right of a two-cell range", "C1..H1 1 @RIGHT", fails()},
    };
    run(rows);
}

// The 240 limit is on the result, below the 255 characters a text may hold, so an argument of 250
// tells the two limits apart.
TEST_F(TextFunctions, LeftAndRightStopAt240) {
    std::string long250;
    // Running letters make every neighbour different, so a cut that is off by one shows up.
    for (int i = 0; i < 250; ++i) long250 += char('a' + i % 26);
    expectOutcome(evaluate(q, "\"" + long250 + "\" 300 @LEFT"), text(long250.substr(0, 240).c_str()),
                  "left");
    // @RIGHT keeps the last 240 of 250 characters, which means it skips the first 10.
    expectOutcome(evaluate(q, "\"" + long250 + "\" 300 @RIGHT"), text(long250.substr(10).c_str()),
                  "right");
}

// @CHAR takes a Unicode code point, truncates it first and writes UTF-8. Truncation comes before
// the range check, so -0.5 becomes 0 and gives an empty text while -1 is ERR. @CODE decodes the
// whole character again: 200 is stored as two bytes, of which the first alone would read as 195.
TEST_F(TextFunctions, CharAndCode) {
    // 1114112 is one past the last code point, 1114111, and 55296 is the first surrogate, which
    // has no valid UTF-8 form.
    const Row rows[] = {
        {"char", "65 @CHAR", text("A")},
        {"char truncates", "65.9 @CHAR", text("A")},
        {"char 255 and a half is 255, in UTF-8", "255.5 @CHAR", text("\xc3\xbf")},
        {"char 0 is empty", "0 @CHAR", text("")},
        {"char of a blank is empty", "A1 @CHAR", text("")},
        {"char of less than a whole negative", "-0.5 @CHAR", text("")},
        {"char above 255", "256 @CHAR", text("\xc4\x80")},
        {"char beyond U+10FFFF", "1114112.0 @CHAR", errResult()},
        {"char of a surrogate", "55296.0 @CHAR", errResult()},
        {"char below 0", "-1 @CHAR", errResult()},
        {"char of a text", "\"A\" @CHAR", errResult()},
        {"char of NA", "na @CHAR", naResult()},
        {"char of an ERR cell", "D1 @CHAR", errResult()},
        {"char of a two-cell range", "C1..H1 @CHAR", fails()},
        {"code", "\"A\" @CODE", num(65)},
        {"code of a label", "B1 @CODE", num(97)},
        {"code after the prefix", "\"^A\" @CODE", num(65)},
        {"code of nothing", "\"\" @CODE", num(0)},
        {"code of char 200 is 200", "200 @CHAR @CODE", num(200)},
        {"code of a number", "5 @CODE", errResult()},
        {"code of NA", "E1 @CODE", naResult()},
        {"code of a two-cell range", "C1..H1 @CODE", fails()},
    };
    run(rows);
}

// The operands are the search text, the text searched and the start. The answer counts from the
// beginning of the text and not from the start: "b" in "abcb" from 2 is found at 3. Prefixes go
// before counting, so "b" in "^abc" is at 1.
TEST_F(TextFunctions, Find) {
    // Unlike the counts of other text functions, the start must be a real number: a text or a
    // blank is ERR and not 0. A two-cell range makes the evaluation fail even when an earlier
    // argument is already ERR, so the check for ranges must not be skipped by an early ERR.
    const Row rows[] = {
        {"find", "\"ab\" \"aab\" 0 @FIND", num(1)},
        {"find from a start", "\"b\" \"abcb\" 2 @FIND", num(3)},
        {"find truncates the start", "\"b\" \"abcb\" 1.9 @FIND", num(1)},
        {"find drops each prefix", "\"'b\" \"^abc\" 0 @FIND", num(1)},
        {"find in a label", "\"c\" B1 0 @FIND", num(2)},
        {"nothing found", "\"x\" \"abc\" 0 @FIND", errResult()},
        {"start past the end", "\"a\" \"abc\" 4 @FIND", errResult()},
        {"start at the end", "\"c\" \"abc\" 3 @FIND", errResult()},
        {"empty search", "\"\" \"abc\" 0 @FIND", errResult()},
        {"start -1", "\"a\" \"abc\" -1 @FIND", errResult()},
        {"a text start", "\"b\" \"abc\" \"x\" @FIND", errResult()},
        {"a blank start", "\"b\" \"abc\" A1 @FIND", errResult()},
        {"an NA start", "\"b\" \"abc\" na @FIND", errResult()},
        {"a number search", "5 \"abc\" 0 @FIND", errResult()},
        {"an NA text", "\"b\" E1 0 @FIND", errResult()},
        {"a two-cell range", "\"b\" C1..H1 0 @FIND", fails()},
        {"a two-cell range after ERR", "err C1..H1 0 @FIND", fails()},
    };
    run(rows);
}

// The count is truncated, and a text or NA count is taken as 0, so it yields an empty text where
// most functions would report ERR or NA. Only the first argument can make the result ERR.
TEST_F(TextFunctions, Repeat) {
    const Row rows[] = {
        {"repeat", "\"ab\" 3 @REPEAT", text("ababab")},
        {"one character comes back empty", "\"a\" 1 @REPEAT", text("")},
        {"a negative count gives one copy", "\"ab\" -2 @REPEAT", text("ab")},
        {"no count", "\"ab\" 0 @REPEAT", text("")},
        {"of nothing", "\"\" 5 @REPEAT", text("")},
        {"truncated count", "\"ab\" 2.9 @REPEAT", text("abab")},
        {"drops the prefix", "\"'ab\" 2 @REPEAT", text("abab")},
        {"a text count is 0", "\"ab\" \"x\" @REPEAT", text("")},
        {"an NA count is 0", "\"ab\" na @REPEAT", text("")},
        {"of a number", "5 2 @REPEAT", errResult()},
        {"of ERR", "err 2 @REPEAT", errResult()},
        {"of a two-cell range", "C1..H1 2 @REPEAT", fails()},
    };
    run(rows);
    std::string copies;
    // 34 copies of seven characters make 238. A 35th would reach 245, so the result stops short of
    // 240 and never holds part of a copy.
    for (int i = 0; i < 34; ++i) copies += "abcdefg";
    expectOutcome(evaluate(q, "\"abcdefg\" 100 @REPEAT"), text(copies.c_str()),
                  "whole copies within 240");
    // A single character fills the limit exactly, and 1e10 lies beyond a 32-bit count, so the
    // limit has to apply before any narrowing.
    expectOutcome(evaluate(q, "\"a\" 1e10 @REPEAT"), text(std::string(240, 'a').c_str()),
                  "a huge count");
}

// The five functions drop one prefix character first, so "'hello" gives "Hello" and the quote does
// not hide the first letter from @PROPER. They part ways on NA: @UPPER and @PROPER pass it
// through, @TRIM and @CLEAN turn it into ERR.
TEST_F(TextFunctions, CaseTrimAndClean) {
    // @PROPER raises a letter after a blank or a tab but not after a hyphen, and keeps runs of
    // blanks as they are. @TRIM shortens runs of blanks and leaves tabs, while @CLEAN removes the
    // tab and the bytes 7f and 80. The literal in the first @CLEAN row is split because "c" is a
    // hex digit and would otherwise join the escape before it.
    const Row rows[] = {
        {"upper", "\"aBc1\" @UPPER", text("ABC1")},
        {"upper drops the prefix", "\"'abc\" @UPPER", text("ABC")},
        {"upper of a label", "I1 @UPPER", text("ABC")},
        {"upper leaves bytes above 127", "\"\xe9x\" @UPPER", text("\xe9X")},
        {"upper of a number", "5 @UPPER", errResult()},
        {"upper of a blank", "A1 @UPPER", errResult()},
        {"upper of NA", "na @UPPER", naResult()},
        {"upper of a two-cell range", "C1..H1 @UPPER", fails()},
        {"lower", "\"AbC1\" @LOWER", text("abc1")},
        {"lower drops the prefix", "\"^ABC\" @LOWER", text("abc")},
        {"lower of ERR", "D1 @LOWER", errResult()},
        {"proper", "\"hello WORLD\" @PROPER", text("Hello World")},
        {"proper after a run of blanks", "\"a  b\" @PROPER", text("A  B")},
        {"proper after a tab", "\"a\tb\" @PROPER", text("A\tB")},
        {"proper inside a word", "\"x-ray\" @PROPER", text("X-ray")},
        {"a leading blank capitalises nothing", "\" ab cd\" @PROPER", text(" ab Cd")},
        {"proper drops the prefix", "\"'hello\" @PROPER", text("Hello")},
        {"proper of nothing", "\"\" @PROPER", text("")},
        {"proper of a number", "5 @PROPER", errResult()},
        {"proper of NA", "na @PROPER", naResult()},
        {"proper of a two-cell range", "C1..H1 @PROPER", fails()},
        {"trim", "\"  a   b  \" @TRIM", text("a b")},
        {"trim keeps tabs", "\"a\tb \" @TRIM", text("a\tb")},
        {"trim drops the prefix", "\"'  a\" @TRIM", text("a")},
        {"trim of a number", "5 @TRIM", errResult()},
        {"trim of NA", "na @TRIM", errResult()},
        {"trim of a two-cell range", "C1..H1 @TRIM", fails()},
        {"clean", "\"a\tb\x7f\x80" "c\" @CLEAN", text("abc")},
        {"clean drops the prefix", "\"^x y\" @CLEAN", text("x y")},
        {"clean of NA", "E1 @CLEAN", errResult()},
        {"clean of a two-cell range", "C1..H1 @CLEAN", fails()},
    };
    run(rows);
}

// The operands are the old text, the start, the count and the new text: "abcdef" 2 2 "XY" keeps
// "ab", skips "cd" and goes on with "ef". A count past the end is clipped. A start at or past the
// end returns the old text unchanged, so this call cannot append.
TEST_F(TextFunctions, Replace) {
    const Row rows[] = {
        {"replace", "\"abcdef\" 2 2 \"XY\" @REPLACE", text("abXYef")},
        {"replace to the end", "\"abcdef\" 4 10 \"Z\" @REPLACE", text("abcdZ")},
        {"replace past the end", "\"abc\" 5 1 \"Z\" @REPLACE", text("abc")},
        {"replace at the end", "\"abc\" 3 0 \"Z\" @REPLACE", text("abc")},
        {"insert in front", "\"abc\" 0 0 \"Z\" @REPLACE", text("Zabc")},
        {"truncated start and count", "\"abc\" 1.9 1.9 \"Z\" @REPLACE", text("aZc")},
        {"drops each prefix", "\"'abc\" 1 1 \"^Z\" @REPLACE", text("aZc")},
        {"a text start is 0", "\"abc\" \"x\" 1 \"Z\" @REPLACE", text("Zbc")},
        {"negative start", "\"abc\" -1 1 \"Z\" @REPLACE", errResult()},
        {"negative count", "\"abc\" 1 -1 \"Z\" @REPLACE", errResult()},
        {"old is a number", "5 0 0 \"Z\" @REPLACE", errResult()},
        {"new is a number", "\"abc\" 0 0 5 @REPLACE", errResult()},
        {"NA start", "\"abc\" na 0 \"Z\" @REPLACE", errResult()},
        {"a two-cell range", "C1..H1 0 0 \"Z\" @REPLACE", fails()},
    };
    run(rows);
}

// The one member whose result can outgrow its buffer: it is cut at 255.
TEST_F(TextFunctions, ReplaceCutAt255) {
    // Two different fill letters show where the cut falls.
    const std::string old(200, 'o'), added(200, 'n');
    // The uncut result would be 100 o, 200 n and 100 o. The first 255 characters are 100 o and 155
    // n, so the tail of the old text is lost completely.
    const std::string want = (old.substr(0, 100) + added + old.substr(100)).substr(0, 255);
    expectOutcome(evaluate(q, "\"" + old + "\" 100 0 \"" + added + "\" @REPLACE"),
                  text(want.c_str()), "400 characters");
}

// @S and @N read a range of any size through its top left cell, so "C2..B1" still means B1, where
// the other functions here fail on two cells. They differ on NA: @S gives ERR, @N passes it on.
// @EXACT compares case but ignores prefixes, so "'abc" equals the label ^abc.
TEST_F(TextFunctions, SNAndExact) {
    // Column and row count from 0, so 0, 2 is A3. The value must be in place before the rows run,
    // since "A3..B4 @N" reads it.
    q.ssPutValue(0, 2, 5);  // A3 5, A4 blank
    // For @N a blank cell named alone is 0, but a range that starts with the same blank cell is
    // ERR, so the two forms must stay apart.
    const Row rows[] = {
        {"s of a label", "B1 @S", text("abc")},
        {"s drops the prefix", "\"'x\" @S", text("x")},
        {"s of a range is its first cell", "B1..C2 @S", text("abc")},
        {"s of a range written backwards", "C2..B1 @S", text("abc")},
        {"s of a number cell", "H1 @S", errResult()},
        {"s of a blank", "A1 @S", errResult()},
        {"s of a range starting blank", "A1..B1 @S", errResult()},
        {"s of NA", "E1 @S", errResult()},
        {"n of a range is its first cell", "A3..B4 @N", num(5)},
        {"n of a text", "\"abc\" @N", num(0)},
        {"n of a label", "B1 @N", num(0)},
        {"n of a blank reference", "A1 @N", num(0)},
        {"n of a range starting blank", "A1..A1 @N", errResult()},
        {"n of a number", "7 @N", num(7)},
        {"n of ERR", "D1 @N", errResult()},
        {"n of NA", "E1 @N", naResult()},
        {"n of a range starting NA", "E1..F1 @N", naResult()},
        {"exact", "\"abc\" \"abc\" @EXACT", num(1)},
        {"exact counts case", "\"abc\" \"ABC\" @EXACT", num(0)},
        {"exact drops each prefix", "\"'abc\" I1 @EXACT", num(1)},
        {"exact with a number", "\"abc\" 1 @EXACT", errResult()},
        {"exact with NA", "na \"abc\" @EXACT", errResult()},
        {"exact with a two-cell range", "\"a\" C1..H1 @EXACT", fails()},
    };
    run(rows);
}

// A call that gives ERR leaves one entry where its arguments were: @IF
// still finds its own three.
TEST_F(TextFunctions, FailingCallsConsumeTheirArguments) {
    // The rows cover calls with two, three and four arguments. In the first, @MID must replace its
    // three entries by one ERR, leaving 1, 7, ERR, from which @IF picks 7. An entry left over
    // would move the 1 out of the reach of @IF.
    const Row rows[] = {
        {"mid", "1 7 \"abc\" -1 1 @MID @IF", num(7)},
        {"find", "1 7 \"a\" \"b\" -1 @FIND @IF", num(7)},
        {"replace", "1 7 5 0 0 \"Z\" @REPLACE @IF", num(7)},
        {"exact", "1 7 \"x\" 1 @EXACT @IF", num(7)},
        {"left", "1 7 \"x\" -1 @LEFT @IF", num(7)},
        {"string", "1 7 err 2 @STRING @IF", num(7)},
        {"repeat", "1 7 5 2 @REPEAT @IF", num(7)},
    };
    run(rows);
}

// Each member on arguments of 255 characters, the most a text holds: the
// results stay inside the 256-byte buffer (the sanitizer build checks the
// bytes, these the values).
TEST_F(TextFunctions, ArgumentsOf255Characters) {
    std::string longText;
    // The nine-character pattern mixes case, a single blank, a double blank and a tab. 255 is 28 *
    // 9 + 3, so the text ends in "ab " and @TRIM also has a trailing blank to remove.
    for (int i = 0; i < 255; ++i) longText += "ab Cd  e\t"[i % 9];
    const std::string L = "\"" + longText + "\"";
    const std::string Z = "\"" + std::string(255, 'z') + "\"";
    std::string upper = longText, lower = longText;
    // toupper is undefined for negative values, which a plain char may have, hence the cast.
    for (char &c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // A 1 and 254 zeros make 255 digits, and the value 1e254 is still within the range of a
    // double.
    const std::string digits = "1" + std::string(254, '0');
    struct Case {
        std::string program;
        Expect want;
    };
    // The expected texts, alive for the whole table.
    const std::vector<std::string> keep = {longText, upper, lower, longText.substr(0, 240),
                                           longText.substr(15),
                                           longText.substr(0, 254) + "z",
                                           std::string(255, 'z'), "Z" + std::string(254, 'z')};
    // @LEFT and @RIGHT stop at 240, so @RIGHT skips 15 characters. @REPEAT still returns one full
    // copy, although 255 is over its limit for added copies. @REPLACE at 254 keeps 254 old
    // characters and has room for a single z; at 0 the 255 z fill the buffer and push out all of
    // the old text.
    const Case cases[] = {
        {L + " @LENGTH", num(255)},
        {"\"" + digits + "\" @VALUE", num(1e254)},
        {L + " 2 @STRING", text("0.00")},
        {L + " 0 255 @MID", text(keep[0].c_str())},
        {L + " @CHAR", errResult()},
        {L + " @CODE", num('a')},
        {L + " " + L + " 0 @FIND", num(0)},
        {L + " 2 @REPEAT", text(keep[0].c_str())},
        {L + " @UPPER", text(keep[1].c_str())},
        {L + " @LOWER", text(keep[2].c_str())},
        {L + " 255 @LEFT", text(keep[3].c_str())},
        {L + " 255 @RIGHT", text(keep[4].c_str())},
        {L + " 254 1 " + Z + " @REPLACE", text(keep[5].c_str())},
        {L + " 0 0 " + Z + " @REPLACE", text(keep[6].c_str())},
        {Z + " @PROPER", text(keep[7].c_str())},
        {Z + " @TRIM", text(keep[6].c_str())},
        {Z + " @CLEAN", text(keep[6].c_str())},
        {L + " @S", text(keep[0].c_str())},
        {L + " @N", num(0)},
        {L + " " + L + " @EXACT", num(1)},
    };
    // The label is cut from the last @ on, so a failure shows the function name and not 255
    // characters of argument. The long texts contain no @ themselves.
    for (const Case &c : cases)
        expectOutcome(evaluate(q, c.program), c.want, c.program.substr(c.program.rfind('@')));
    // PROPER and TRIM on the mixed text, against their obvious readings.
    Outcome proper = evaluate(q, L + " @PROPER");
    // 32 is the type of a text result; without it the checks on the text would mean nothing.
    ASSERT_EQ(proper.type, 32);
    // @PROPER changes only the case of letters, so the length must stay the same.
    EXPECT_EQ(proper.text.size(), 255u);
    Outcome trim = evaluate(q, L + " @TRIM");
    ASSERT_EQ(trim.type, 32);
    EXPECT_EQ(trim.text.find("  "), std::string::npos);
    // 28 double blanks lose one blank each and the trailing blank goes too, which leaves 226
    // characters.
    EXPECT_LT(trim.text.size(), 255u);
}

// From formula text, as a user types it, to the cell's result.
TEST_F(TextFunctions, FormulasTypedIntoCells) {
    // These cases go through parsing and nested calls. In the fourth, C1 holds 2, @STRING makes it
    // "2", the join gives "2*2" and @VALUE computes 4. In the last, "abc" loses its "b" to the two
    // z from @REPEAT and becomes "azzc".
    struct {
        const char *formula;
        const char *label;  // null: a number
        double value;
    } cases[] = {
        {"@MID(\"abcdef\",2,3)", "cde", 0},
        {"@UPPER(B1)&@LOWER(\"XY\")", "ABCxy", 0},
        {"@FIND(\"c\",B1,0)", nullptr, 2},
        {"@VALUE(\"2*\"&@STRING(C1,0))", nullptr, 4},
        {"@REPLACE(B1,1,1,@REPEAT(\"z\",2))", "azzc", 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.formula);
        // Every case reuses cell A21, so the test stops if a formula is not accepted; otherwise
        // the result of the case before could be read as this one's.
        ASSERT_EQ(q.ssPutCellFormulaStr(0, 20, 127, c.formula), 1);
        double value;
        char *label;
        // Neither variable is initialised here, so the type is asserted before the matching one is
        // read.
        unsigned char type = q.ssGetCellValue(0, 20, &value, &label);
        if (c.label) {
            ASSERT_EQ(type, 32);
            // This compares characters; EXPECT_EQ on two char pointers would compare addresses.
            EXPECT_STREQ(label, c.label);
        } else {
            ASSERT_EQ(type, 128);
            EXPECT_EQ(value, c.value);
        }
    }
}

// Called directly, every member refuses a count other than its own.
TEST_F(TextFunctions, WrongArgumentCountsAreUnusable) {
    // A plain two-character text is pushed as every argument, and the length is passed beside it.
    auto push = [&](unsigned char *st, short *top) { evalstack::pushString(q, st, top, "ab", 2); };
    // Each count is one more or one less than the function takes: @MID needs three and gets 2,
    // @REPEAT needs two and gets 3, @VALUE needs one and gets 0. A new text function needs a row
    // here with a count that is wrong for it.
    expectCountsRefused(q,
                        {
                            {"LENGTH", &CQuire::ssAtLENGTH, 2}, {"VALUE", &CQuire::ssAtVALUE, 0},
                            {"STRING", &CQuire::ssAtSTRING, 1}, {"MID", &CQuire::ssAtMID, 2},
                            {"CHAR", &CQuire::ssAtCHAR, 2},     {"CODE", &CQuire::ssAtCODE, 2},
                            {"FIND", &CQuire::ssAtFIND, 2},     {"REPEAT", &CQuire::ssAtREPEAT, 3},
                            {"UPPER", &CQuire::ssAtUPPER, 2},   {"LOWER", &CQuire::ssAtLOWER, 2},
                            {"LEFT", &CQuire::ssAtLEFT, 1},     {"RIGHT", &CQuire::ssAtRIGHT, 3},
                            {"REPLACE", &CQuire::ssAtREPLACE, 3}, {"PROPER", &CQuire::ssAtPROPER, 2},
                            {"TRIM", &CQuire::ssAtTRIM, 2},     {"CLEAN", &CQuire::ssAtCLEAN, 2},
                            {"S", &CQuire::ssAtS, 2},           {"N", &CQuire::ssAtN, 2},
                            {"EXACT", &CQuire::ssAtEXACT, 1},
                        },
                        4, push);
}
