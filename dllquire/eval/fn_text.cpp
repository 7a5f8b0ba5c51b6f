// String @functions.
//
// Texts are UTF-8 (utf8_text.h): counts, positions and case work on
// characters, and a byte that is no UTF-8 is a character of its own. A text
// argument may carry a label's alignment character ('  "  ^) in front; most
// members drop it, a few count it. Every result text is built in the
// dispatcher's 256-byte buffer and holds at most 255 bytes, cut only
// between characters.
// An unusable argument (7: a range of several cells where one value is
// wanted) is passed on by every member and fails the formula.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "CQuire.h"
#include "results.h"
#include "engine/formula_entry.h"
#include "engine/labels.h"
#include "stack.h"
#include "utf8_text.h"

using namespace evalstack;

using namespace evalresult;

namespace {

short text(ResultType *result, const char *t, size_t length) {
    length = utf8::fit(t, length, size_t(kMaxText));
    std::memmove(result->text, t, length);
    result->text[length] = '\0';
    return finish(result, TYPE_STRING);
}

short text(ResultType *result, const char *t) { return text(result, t, std::strlen(t)); }

// The result already written into the buffer.
short builtText(ResultType *result) { return finish(result, TYPE_STRING); }

bool special(unsigned char type) {
    return type == TYPE_ERR || type == TYPE_NA || type == TYPE_UNUSABLE;
}

// Truncated toward zero. Numbers beyond an int give its nearest end, and a
// NaN the most negative one, so that it fails every check for a count or a
// position that must not be negative.
int whole(double x) {
    if (std::isnan(x)) return INT_MIN;
    if (x >= 2147483647.0) return INT_MAX;
    if (x <= -2147483648.0) return INT_MIN;
    return int(x);
}


// The one argument, a one-cell range read as its cell.
OperandType single(CQuire &q, unsigned char *stack, short *top) {
    OperandType x;
    q.ssGetArgValue(&x, stack, top, 1);
    return x;
}

// All arguments of a call, in formula order.
struct Args {
    short type[4];
    double value[4];  // 0 for anything but a number
    char text[4][kTextBuffer];
    unsigned char verdict;  // ERR, NA or 7 of the earliest argument having one; else 0
    bool unusable(int count) const {
        for (int i = 0; i < count; ++i)
            if (type[i] == TYPE_UNUSABLE) return true;
        return false;
    }
};

void takeAll(CQuire &q, unsigned char *stack, short *top, short count, Args *a) {
    short types[4];
    double values[4];
    char *texts[4];
    for (int i = 0; i < count; ++i) texts[i] = a->text[count - 1 - i];
    a->verdict = q.ssGetAllArgs(stack, top, types, values, texts, count);
    for (int i = 0; i < count; ++i) {
        a->type[count - 1 - i] = types[i];
        a->value[count - 1 - i] = values[i];
    }
}

// For @UPPER and @LOWER. The prefix characters have no case, so dropping
// the prefix first gives what converting first would.
short convert(CQuire &q, unsigned char *stack, short *top, short argc, ResultType *result,
              int32_t (*change)(int32_t)) {
    if (argc != 1) return finish(result, TYPE_UNUSABLE);
    OperandType x = single(q, stack, top);
    if (special(x.type)) return finish(result, x.type);
    if (x.type != TYPE_TEXT) return finish(result, TYPE_ERR);
    const char *body = labelBody(x.text);
    const size_t n = utf8::mapCase(body, std::strlen(body), result->text, size_t(kMaxText), change);
    result->text[n] = '\0';
    return builtText(result);
}

// The first cell of a range argument in place of the range, for @S and @N.
void firstCellOfRange(CQuire &q, OperandType *x) {
    if (x->type != TYPE_RANGE) return;
    double value;
    char *cellText;
    x->type = q.ssGetCellValue(x->col1, x->row1, &value, &cellText);
    if (x->type == TYPE_TEXT)
        copyBounded(x->text, cellText, sizeof x->text);
    else
        x->value = value;
}

}  // namespace

// A prefix character counts as a character.
short CQuire::ssAtLENGTH(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return finish(result, TYPE_UNUSABLE);
    OperandType x = single(*this, stack, top);
    if (x.type == TYPE_UNUSABLE) return finish(result, TYPE_UNUSABLE);
    if (x.type != TYPE_TEXT) return finish(result, TYPE_ERR);
    return number(result, double(utf8::count(x.text)));
}

// Only a text that starts like a number is taken for a formula; its value
// must be a number.
short CQuire::ssAtVALUE(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return finish(result, TYPE_UNUSABLE);
    OperandType x = single(*this, stack, top);
    switch (x.type) {
        case TYPE_UNUSABLE: return finish(result, TYPE_UNUSABLE);
        case TYPE_NUMBER: return number(result, x.value);
        case TYPE_BLANK: return number(result, 0);
        case TYPE_TEXT: {
            const char c = x.text[0];
            double value;
            if (((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-') &&
                evalFormulaValue(*this, x.text, &value))
                return number(result, value);
            return finish(result, TYPE_ERR);
        }
        default: return finish(result, TYPE_ERR);
    }
}

// @STRING(number, decimals). Decimals below 0 round left of the point
// (1234.567 with -1 gives 1230); so many that the text would not fit give a
// buffer of asterisks.
short CQuire::ssAtSTRING(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 2) return finish(result, TYPE_UNUSABLE);
    Args a;
    takeAll(*this, stack, top, 2, &a);
    if (a.verdict) return finish(result, a.verdict);
    ssToFixed(a.value[0], result->text, whole(a.value[1]));
    return builtText(result);
}

// @MID(text, start, count), start 0-based.
short CQuire::ssAtMID(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 3) return finish(result, TYPE_UNUSABLE);
    Args a;
    takeAll(*this, stack, top, 3, &a);
    if (a.unusable(3)) return finish(result, TYPE_UNUSABLE);
    if (a.verdict || a.type[0] != TYPE_TEXT) return finish(result, TYPE_ERR);
    const int start = whole(a.value[1]), count = whole(a.value[2]);
    if (start < 0 || count < 0) return finish(result, TYPE_ERR);
    const char *t = a.text[0];
    const size_t from = utf8::offsetOf(t, size_t(start));
    const size_t to = from + utf8::offsetOf(t + from, size_t(count));
    return text(result, t + from, to - from);
}

// The character of a code point, in UTF-8: 1-255 are the Latin-1
// characters, and so on to U+10FFFF; 0 is the empty text. The code is
// truncated before it is checked: @CHAR(255.5) is character 255. A text,
// a negative code and a code that is no character (a surrogate, beyond
// U+10FFFF) are ERR.
short CQuire::ssAtCHAR(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return finish(result, TYPE_UNUSABLE);
    OperandType x = single(*this, stack, top);
    if (special(x.type)) return finish(result, x.type);
    if (x.type == TYPE_TEXT) return finish(result, TYPE_ERR);
    const int code = whole(x.type == TYPE_BLANK ? 0.0 : x.value);
    if (code < 0) return finish(result, TYPE_ERR);
    if (code == 0) return text(result, "");
    const int n = utf8::encode(code, result->text);
    if (n == 0) return finish(result, TYPE_ERR);
    result->text[n] = '\0';
    return builtText(result);
}

// The code point of the first character after the prefix; a byte that is
// no UTF-8 gives its own value, 128-255. An empty text gives 0.
short CQuire::ssAtCODE(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return finish(result, TYPE_UNUSABLE);
    OperandType x = single(*this, stack, top);
    if (special(x.type)) return finish(result, x.type);
    if (x.type != TYPE_TEXT) return finish(result, TYPE_ERR);
    const char *body = labelBody(x.text);
    if (!body[0]) return number(result, 0);
    return number(result, double(utf8::first(body, std::strlen(body)).code));
}

// @FIND(search, text, start): the 0-based position, or ERR when there is
// none. The start must be a number; a blank, a text, ERR or NA there is
// ERR.
short CQuire::ssAtFIND(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 3) return finish(result, TYPE_UNUSABLE);
    Args a;
    takeAll(*this, stack, top, 3, &a);
    if (a.unusable(3)) return finish(result, TYPE_UNUSABLE);
    if (a.type[0] != TYPE_TEXT || a.type[1] != TYPE_TEXT || a.type[2] != TYPE_NUMBER)
        return finish(result, TYPE_ERR);
    const int start = whole(a.value[2]);
    if (start < 0) return finish(result, TYPE_ERR);
    const int at = ssFindLoc(labelBody(a.text[0]), labelBody(a.text[1]), start);
    if (at < 0) return finish(result, TYPE_ERR);
    return number(result, at);
}

// @REPEAT(text, count). A count that is no number is 0; a one-character
// result is given as the empty text.
short CQuire::ssAtREPEAT(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 2) return finish(result, TYPE_UNUSABLE);
    Args a;
    takeAll(*this, stack, top, 2, &a);
    if (a.unusable(2)) return finish(result, TYPE_UNUSABLE);
    if (a.type[0] != TYPE_TEXT) return finish(result, TYPE_ERR);
    ssRepeat(labelBody(a.text[0]), result->text, whole(a.value[1]));
    if (utf8::count(result->text) == 1) result->text[0] = '\0';
    return builtText(result);
}

short CQuire::ssAtUPPER(unsigned char *stack, short *top, short argc, ResultType *result) {
    return convert(*this, stack, top, argc, result, utf8::upper);
}

short CQuire::ssAtLOWER(unsigned char *stack, short *top, short argc, ResultType *result) {
    return convert(*this, stack, top, argc, result, utf8::lower);
}

namespace {

// The text and count of @LEFT and @RIGHT; false when the result is ERR or
// 7, which is then in the result.
bool textAndCount(CQuire &q, unsigned char *stack, short *top, short argc, ResultType *result,
                  Args *a, int *count) {
    if (argc != 2) {
        finish(result, TYPE_UNUSABLE);
        return false;
    }
    takeAll(q, stack, top, 2, a);
    if (a->unusable(2)) {
        finish(result, TYPE_UNUSABLE);
        return false;
    }
    *count = whole(a->value[1]);
    if (a->verdict || a->type[0] != TYPE_TEXT || *count < 0) {
        finish(result, TYPE_ERR);
        return false;
    }
    if (*count > 240) *count = 240;
    return true;
}

}  // namespace

// The prefix character is kept: it is a character like any other here.
short CQuire::ssAtLEFT(unsigned char *stack, short *top, short argc, ResultType *result) {
    Args a;
    int count;
    if (!textAndCount(*this, stack, top, argc, result, &a, &count)) return result->type;
    return text(result, a.text[0], utf8::offsetOf(a.text[0], size_t(count)));
}

// Counted from the end, the prefix character included; asked for all of it
// or more, the whole text comes back without its prefix.
short CQuire::ssAtRIGHT(unsigned char *stack, short *top, short argc, ResultType *result) {
    Args a;
    int count;
    if (!textAndCount(*this, stack, top, argc, result, &a, &count)) return result->type;
    const size_t length = utf8::count(a.text[0]);
    if (size_t(count) < length)
        return text(result, a.text[0] + utf8::offsetOf(a.text[0], length - size_t(count)));
    return text(result, labelBody(a.text[0]));
}

// @REPLACE(old, start, count, new). A negative start or count is ERR; a
// result beyond 255 characters is cut there.
short CQuire::ssAtREPLACE(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 4) return finish(result, TYPE_UNUSABLE);
    Args a;
    takeAll(*this, stack, top, 4, &a);
    if (a.unusable(4)) return finish(result, TYPE_UNUSABLE);
    if (a.verdict || a.type[0] != TYPE_TEXT || a.type[3] != TYPE_TEXT)
        return finish(result, TYPE_ERR);
    const int start = whole(a.value[1]), count = whole(a.value[2]);
    if (start < 0 || count < 0) return finish(result, TYPE_ERR);
    ssReplaceStr(labelBody(a.text[0]), start, count, result->text, labelBody(a.text[3]));
    return builtText(result);
}

// ERR and NA pass; any other non-text is ERR, as for @UPPER.
short CQuire::ssAtPROPER(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return finish(result, TYPE_UNUSABLE);
    OperandType x = single(*this, stack, top);
    if (special(x.type)) return finish(result, x.type);
    if (x.type != TYPE_TEXT) return finish(result, TYPE_ERR);
    ssProper(labelBody(x.text), result->text);
    return builtText(result);
}

short CQuire::ssAtTRIM(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return finish(result, TYPE_UNUSABLE);
    OperandType x = single(*this, stack, top);
    if (x.type == TYPE_UNUSABLE) return finish(result, TYPE_UNUSABLE);
    if (x.type != TYPE_TEXT) return finish(result, TYPE_ERR);
    ssTrim(labelBody(x.text), result->text);
    return builtText(result);
}

// Keeps the printable characters, codes 32 to 126.
short CQuire::ssAtCLEAN(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return finish(result, TYPE_UNUSABLE);
    OperandType x = single(*this, stack, top);
    if (x.type == TYPE_UNUSABLE) return finish(result, TYPE_UNUSABLE);
    if (x.type != TYPE_TEXT) return finish(result, TYPE_ERR);
    size_t n = 0;
    for (const char *p = labelBody(x.text); *p; ++p)
        if (*p >= 32 && *p <= 126) result->text[n++] = *p;
    result->text[n] = '\0';
    return builtText(result);
}

// A range stands for its first cell.
short CQuire::ssAtS(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return finish(result, TYPE_UNUSABLE);
    OperandType x;
    ssGetArgValue(&x, stack, top, 0);
    firstCellOfRange(*this, &x);
    if (x.type == TYPE_UNUSABLE) return finish(result, TYPE_UNUSABLE);
    if (x.type != TYPE_TEXT) return finish(result, TYPE_ERR);
    return text(result, labelBody(x.text));
}

// A range stands for its first cell, which must not be blank; a plain
// reference to a blank cell is 0, and so is a text.
short CQuire::ssAtN(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return finish(result, TYPE_UNUSABLE);
    OperandType x;
    ssGetArgValue(&x, stack, top, 0);
    const bool fromRange = x.type == TYPE_RANGE;
    firstCellOfRange(*this, &x);
    switch (x.type) {
        case TYPE_UNUSABLE:
        case TYPE_ERR:
        case TYPE_NA: return finish(result, x.type);
        case TYPE_NUMBER: return number(result, x.value);
        case TYPE_BLANK: return fromRange ? finish(result, TYPE_ERR) : number(result, 0);
        default: return number(result, 0);
    }
}

// Case counts.
short CQuire::ssAtEXACT(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 2) return finish(result, TYPE_UNUSABLE);
    Args a;
    takeAll(*this, stack, top, 2, &a);
    if (a.unusable(2)) return finish(result, TYPE_UNUSABLE);
    if (a.type[0] != TYPE_TEXT || a.type[1] != TYPE_TEXT) return finish(result, TYPE_ERR);
    return number(result, std::strcmp(labelBody(a.text[0]), labelBody(a.text[1])) == 0 ? 1 : 0);
}
