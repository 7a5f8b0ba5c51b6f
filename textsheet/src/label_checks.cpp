/*
 * Judges whether a stored label was meant as a number or a formula. labelDoubt makes a small
 * change to the typed text, then asks the engine whether the result would read as a number or
 * compile as a formula. It must run after the entry, since it first checks that the cell holds
 * text, and the first test that fits gives the message.
 */
#include "label_checks.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "CQuire.h"
#include "textsheet.h"

namespace textsheet {
namespace {

bool readsAsNumber(CQuire &engine, const std::string &text) {
    if (text.empty()) return false;
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    double number;
    return engine.sslib_is_double(copy.data(), &number) != 0;
}

std::string without(std::string text, char c) {
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
    return text;
}

bool hasLetter(const std::string &text) {
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isalpha(c) != 0; });
}

}  // namespace

std::string labelDoubt(CQuire &engine, short col, short row, const std::string &text) {
    MemCell *cell = engine.ssGetCellAddr(col, row);
    if (!cell || !(cell->Flag & CELL_TEXT) || text.empty()) return "";
    if (std::string("'\"^\\").find(text[0]) != std::string::npos) return "";
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    // For " 12 " first is 1 and last is 2, so "12" is tried; a text of blanks only has no first
    // and is skipped.
    if (first != std::string::npos && (first > 0 || last + 1 < text.size()) &&
        readsAsNumber(engine, text.substr(first, last - first + 1)))
        return "'" + text + "' is a label, not a number, because of its blanks";
    if (text.find(',') != std::string::npos && readsAsNumber(engine, without(text, ',')))
        return "'" + text + "' is a label, not a number: write it without thousands separators";
    if (text.back() == '%' && readsAsNumber(engine, text.substr(0, text.size() - 1)))
        return "'" + text + "' is a label, not a number: write a percentage as a fraction "
                            "(0.12) or a formula (+12/100)";
    // The letter is required so that 555-1234, which could compile as +555-1234, passes without a
    // doubt.
    if (hasLetter(text) && text.find_first_of("+-*/^(") != std::string::npos &&
        formulaCompiles(engine, col, row, "+" + text))
        return "'" + text + "' is a label; it would be a formula if it began with +";
    return "";
}

}  // namespace textsheet
