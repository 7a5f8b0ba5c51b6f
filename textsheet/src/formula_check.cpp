/*
 * Decides whether a formula text compiles and, when it does not, finds a reason to show. The test
 * hands an upper-cased copy to the engine's compiler and drops the code it yields. The reason is
 * sought in three passes over such a copy: broken limits, then unknown or miscalled words, then
 * compiling ever shorter beginnings to find where the text goes wrong. The first pass that finds
 * something supplies the message.
 */
#include "textsheet.h"

#include <cctype>
#include <vector>

#include "CQuire.h"
#include "sheetfile.h"
#include "wk1/functions.h"

namespace {

// The cast matters: a negative char passed to the ctype functions is undefined behaviour.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isWordChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

// Formula entry upper-cases the text outside quotes before compiling it.
std::string upperOutsideQuotes(const std::string &text) {
    std::string s = text;
    bool quoted = false;
    for (char &c : s) {
        if (c == '"') quoted = !quoted;
        if (!quoted) c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// Arguments of the call whose "(" is at `open`, counted at its own level;
// -1 when the parenthesis is never closed.
int argumentCount(const std::string &s, size_t open) {
    // Separators are counted at depth 1, and `any` records whether the parentheses hold anything,
    // which tells "()" with 0 arguments from "(A1)" with 1. "(A1,@MAX(B1,B2))" meets one comma at
    // depth 1 and gives 2.
    int depth = 0, count = 0;
    bool quoted = false, any = false;
    for (size_t i = open; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') quoted = !quoted;
        if (quoted) {
            any = true;
            continue;
        }
        if (c == '(') {
            if (++depth > 1) any = true;
        } else if (c == ')') {
            if (--depth == 0) return any ? count + 1 : 0;
        } else if ((c == ',' || c == ';') && depth == 1) {
            ++count;
        } else if (depth >= 1 && c != ' ') {
            any = true;
        }
    }
    return -1;
}

// Looks at the words of the text: functions the vocabulary does not know,
// calls with the wrong number of arguments, names no range carries.
std::string wordProblem(CQuire &engine, const std::string &s) {
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        // Skipped as a unit, or the AND between the marks would be looked up as a range name.
        if (c == '#') {  // #AND#, #OR#, #NOT#
            size_t end = s.find('#', i + 1);
            if (end != std::string::npos) i = end;
            continue;
        }
        if (c == '@') {
            size_t j = i + 1;
            // "@@" is stepped over whole, since no word follows the first "@" to look up.
            if (j < s.size() && s[j] == '@') {
                i = j;
                continue;
            }
            while (j < s.size() && isWordChar(s[j])) ++j;
            const std::string name = s.substr(i + 1, j - i - 1);
            const wk1::FunctionInfo *f = wk1::functionByName(name.c_str(), name.size());
            // TODAY passes without a vocabulary entry, so its arguments are not counted.
            if (!f && name != "TODAY") return "unknown function @" + name;
            if (f && f->argc != WK1_VARARGS && j < s.size() && s[j] == '(') {
                int n = argumentCount(s, j);
                // A count of -1, an unclosed call, is left to the compile search in
                // formulaProblem.
                if (n >= 0 && n != f->argc)
                    return "@" + name + " takes " + std::to_string(f->argc) + " argument" +
                           (f->argc == 1 ? "" : "s") + ", not " + std::to_string(n);
            }
            i = j - 1;
            continue;
        }
        // A letter after a digit starts no word, so the E of "1E5" is not taken for a name.
        if (isLetter(c) && (i == 0 || (!isWordChar(s[i - 1]) && s[i - 1] != '.'))) {
            // An absolute row ("B$1") belongs to the cell reference.
            std::string word;
            size_t j = i;
            while (j < s.size() &&
                   (isWordChar(s[j]) || (s[j] == '$' && j + 1 < s.size() && isDigit(s[j + 1])))) {
                if (s[j] != '$') word += s[j];
                ++j;
            }
            size_t letters = 0;
            while (letters < word.size() && isLetter(word[letters])) ++letters;
            // One or two letters followed by digits pass as a cell, whatever the row; limitProblem
            // has already checked the bounds. Other words must be range names.
            const bool cellLike = letters > 0 && letters <= 2 && letters < word.size() &&
                                  word.find_first_not_of("0123456789", letters) == std::string::npos;
            if (!cellLike && !wkslr(engine.fileContext, word.c_str()))
                return "unknown range name " + word;
            i = j - 1;
        }
    }
    return "";
}

// The formula language's limits, named: a string of at most 255
// characters, at most 127 arguments to a call, rows 1 to 8192, columns A
// to IV. The compiler only says where it stopped.
constexpr size_t kStringMax = 255;
constexpr int kArgumentsMax = 127;

// Expects upper-case letters, read as base 26 with A as 1: "IV" is 9*26+22 = 256, the last column.
int columnNumber(const std::string &letters) {
    int n = 0;
    for (char c : letters) n = n * 26 + (c - 'A' + 1);
    return n;  // 1-based
}

std::string limitProblem(const std::string &s) {
    bool quoted = false;
    size_t quoteStart = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            // `quoteStart` is the opening quote, so quotes at 0 and 256 enclose 255 characters,
            // which is still allowed.
            if (quoted && i - quoteStart - 1 > kStringMax)
                return "a string holds at most " + std::to_string(kStringMax) +
                       " characters, this one " + std::to_string(i - quoteStart - 1);
            quoted = !quoted;
            quoteStart = i;
            continue;
        }
        if (quoted) continue;
        if (c == '(' && i > 0 && isWordChar(s[i - 1])) {
            const int n = argumentCount(s, i);
            if (n > kArgumentsMax)
                return "a function takes at most " + std::to_string(kArgumentsMax) +
                       " arguments, this call " + std::to_string(n);
        }
        // A cell reference: "$"? letters "$"? digits, not inside a word.
        if (isLetter(c) && (i == 0 || (!isWordChar(s[i - 1]) && s[i - 1] != '@' && s[i - 1] != '#'))) {
            size_t j = i;
            std::string letters, digits;
            while (j < s.size() && isLetter(s[j])) letters += s[j++];
            if (j < s.size() && s[j] == '$') ++j;
            while (j < s.size() && isDigit(s[j])) digits += s[j++];
            // Three letters are let through so that "AAA1", column 703, is reported as past IV.
            const bool reference = letters.size() <= 3 && !digits.empty() &&
                                   (j == s.size() || !isWordChar(s[j]));
            if (reference && letters.size() <= 3 && columnNumber(letters) > 256)
                return "column " + letters + " is past the last column, IV";
            // The length test comes first and keeps std::stoi from throwing on a long run of
            // digits.
            if (reference && letters.size() <= 2 && (digits.size() > 4 || std::stoi(digits) > 8192))
                return "row " + digits + " is past the last row, 8192";
            if (reference && std::stoi(digits.substr(0, 5)) == 0)
                return "row 0 does not exist: rows start at 1";
            i = j > i ? j - 1 : i;
        }
    }
    // A string still open at the end never reached the check at a closing quote.
    if (quoted && s.size() - quoteStart - 1 > kStringMax)
        return "a string holds at most " + std::to_string(kStringMax) + " characters";
    return "";
}

}  // namespace

namespace textsheet {

bool formulaCompiles(CQuire &engine, short col, short row, const std::string &text) {
    std::vector<char> code(2048);
    const std::string s = upperOutsideQuotes(text);
    // A result of 0 means it compiled; the code buffer is thrown away.
    return wksfe(engine.fileContext, col, row, s.c_str(), code.data(), short(code.size())) == 0;
}

// Meant for a text that formulaCompiles has refused; one that compiles would be reported as ending
// too early.
std::string formulaProblem(CQuire &engine, short col, short row, const std::string &text) {
    const std::string s = upperOutsideQuotes(text);
    const std::string limit = limitProblem(s);
    if (!limit.empty()) return limit;
    std::string words = wordProblem(engine, s);
    if (!words.empty()) return words;
    // The longest start of the text that is, or can be finished into, a
    // formula: the text goes wrong right after it.
    static const char *const kEndings[] = {"", "1", ")", "1)", "))", "1))"};
    // Works from the longest beginning down. For "+A1*)" no ending helps the whole text, but
    // "+A1*" with "1" added compiles, so the ")" at position 5 is blamed. Each length can cost six
    // compiles.
    for (size_t k = s.size(); k > 0; --k) {
        for (const char *ending : kEndings) {
            if (!formulaCompiles(engine, col, row, s.substr(0, k) + ending)) continue;
            // The whole text needed just an ending, as "@SUM(A1" needs ")"; there is no s[k] to
            // blame.
            if (k == s.size()) return "the formula ends too early";
            return std::string("unexpected '") + s[k] + "' at position " + std::to_string(k + 1);
        }
    }
    // No beginning could be completed, so the first character is blamed; the message is non-empty
    // even for an empty text.
    return "unexpected '" + s.substr(0, 1) + "' at position 1";
}

}  // namespace textsheet
