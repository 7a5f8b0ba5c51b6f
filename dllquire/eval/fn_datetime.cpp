// Date and time @functions.
//
// Arguments are read unexpanded. A serial argument must be a number; a blank
// cell is none. @DATE takes a blank as 0 and propagates NA; @TIME gives 0
// for any argument that is not a number, as the function always has.
#include <cmath>

#include "CQuire.h"
#include "results.h"

using namespace evalresult;

namespace {

// Truncates toward zero into a 16-bit integer. A number that does not fit
// would wrap into a different, possibly valid, date or time: refused.
bool toShort(double v, short *out) {
    v = std::trunc(v);
    if (!(v >= -32768.0 && v <= 32767.0)) return false;
    *out = short(v);
    return true;
}

// Reads `count` arguments on a local copy of the top index, last argument
// first, and leaves the top index past all of them. args[0] is the first
// argument in formula order.
template <int N>
void readArgs(CQuire &q, unsigned char *stack, short *top, OperandType (&args)[N]) {
    short pos = *top;
    for (int i = N - 1; i >= 0; --i) q.ssGetArgValue(&args[i], stack, &pos, 0);
    *top = pos;
}

// The one argument of @DAY ... @SECOND, when it is a number.
bool serialArg(CQuire &q, unsigned char *stack, short *top, double *serial) {
    OperandType args[1];
    readArgs(q, stack, top, args);
    if (args[0].type != TYPE_NUMBER) return false;
    *serial = args[0].value;
    return true;
}

// The one argument of @DATEVALUE and @TIMEVALUE, when it is text.
bool textArg(CQuire &q, unsigned char *stack, short *top, OperandType *arg) {
    OperandType args[1];
    readArgs(q, stack, top, args);
    *arg = args[0];
    return arg->type == TYPE_TEXT || arg->type == TYPE_STRING;
}

enum Part { DAY, MONTH, YEAR };

short datePart(CQuire &q, unsigned char *stack, short *top, short argc, ResultType *result,
               Part part) {
    if (argc != 1) return unusable(result);
    double serial;
    if (!serialArg(q, stack, top, &serial)) return finish(result, TYPE_ERR);
    short d, m, y;
    if (q.ssDayMonthYear(serial, &d, &m, &y) != 0) return finish(result, TYPE_ERR);
    return number(result, part == DAY ? d : part == MONTH ? m : y - 1900);
}

enum TimePart { HOUR, MINUTE, SECOND };

short timePart(CQuire &q, unsigned char *stack, short *top, short argc, ResultType *result,
               TimePart part) {
    if (argc != 1) return unusable(result);
    double serial;
    if (!serialArg(q, stack, top, &serial)) return finish(result, TYPE_ERR);
    short s, m, h;
    q.ssSecMinHour(serial, &s, &m, &h);
    return number(result, part == HOUR ? h : part == MINUTE ? m : s);
}

}  // namespace

short CQuire::ssAtDATE(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 3) return unusable(result);
    OperandType args[3];  // year, month, day
    readArgs(*this, stack, top, args);
    for (const OperandType &a : args)
        if (a.type == TYPE_ERR) return finish(result, TYPE_ERR);
    for (const OperandType &a : args)
        if (a.type == TYPE_UNUSABLE) return unusable(result);
    for (const OperandType &a : args)
        if (a.type == TYPE_NA) return finish(result, TYPE_NA);
    short parts[3];
    for (int i = 0; i < 3; ++i) {
        if (args[i].type == TYPE_BLANK) {
            parts[i] = 0;
        } else if (args[i].type != TYPE_NUMBER || !toShort(args[i].value, &parts[i])) {
            return finish(result, TYPE_ERR);
        }
    }
    // A full year (1900-2099) is taken as typed, beside years since 1900.
    if (parts[0] >= 1900 && parts[0] <= 2099) parts[0] = short(parts[0] - 1900);
    double serial;
    if (ssToDateNumber(parts[2], parts[1], parts[0], &serial) != 0) return finish(result, TYPE_ERR);
    return number(result, serial);
}

// Today's serial plus the time of day. A clock outside the serial range
// (before 1900 or after 2099) keeps the time of day alone.
short CQuire::ssAtNOW(unsigned char *, short *, short argc, ResultType *result) {
    if (argc != 0) return unusable(result);
    ssdate today;
    sstime now;
    ssGetDate(&today);
    ssGetTime(&now);
    double date = 0.0, fraction = 0.0;
    if (ssToDateNumber(today.day, today.month, short(today.year - 1900), &date) != 0) date = 0.0;
    if (ssToTimeFraction(now.hour, now.minute, now.second, &fraction) != 0) fraction = 0.0;
    return number(result, date + fraction);
}

short CQuire::ssAtDAY(unsigned char *stack, short *top, short argc, ResultType *result) {
    return datePart(*this, stack, top, argc, result, DAY);
}

short CQuire::ssAtMONTH(unsigned char *stack, short *top, short argc, ResultType *result) {
    return datePart(*this, stack, top, argc, result, MONTH);
}

short CQuire::ssAtYEAR(unsigned char *stack, short *top, short argc, ResultType *result) {
    return datePart(*this, stack, top, argc, result, YEAR);
}

short CQuire::ssAtTIME(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 3) return unusable(result);
    OperandType args[3];  // hour, minute, second
    readArgs(*this, stack, top, args);
    for (const OperandType &a : args)
        if (a.type != TYPE_NUMBER) return number(result, 0.0);
    short h, m, s;
    double fraction;
    if (!toShort(args[0].value, &h) || !toShort(args[1].value, &m) ||
        !toShort(args[2].value, &s) || ssToTimeFraction(h, m, s, &fraction) != 0)
        return finish(result, TYPE_ERR);
    return number(result, fraction);
}

short CQuire::ssAtHOUR(unsigned char *stack, short *top, short argc, ResultType *result) {
    return timePart(*this, stack, top, argc, result, HOUR);
}

short CQuire::ssAtMINUTE(unsigned char *stack, short *top, short argc, ResultType *result) {
    return timePart(*this, stack, top, argc, result, MINUTE);
}

short CQuire::ssAtSECOND(unsigned char *stack, short *top, short argc, ResultType *result) {
    return timePart(*this, stack, top, argc, result, SECOND);
}

short CQuire::ssAtDATEVALUE(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return unusable(result);
    OperandType text;
    if (!textArg(*this, stack, top, &text)) return finish(result, TYPE_ERR);
    short d, m, y;
    double serial;
    if (ssStrToDMY(text.text, &d, &m, &y) != 0 || ssToDateNumber(d, m, y, &serial) != 0)
        return finish(result, TYPE_ERR);
    return number(result, serial);
}

short CQuire::ssAtTIMEVALUE(unsigned char *stack, short *top, short argc, ResultType *result) {
    if (argc != 1) return unusable(result);
    OperandType text;
    if (!textArg(*this, stack, top, &text)) return finish(result, TYPE_ERR);
    short s, m, h;
    double fraction;
    if (ssStrToHMS(text.text, &s, &m, &h) != 0 || ssToTimeFraction(h, m, s, &fraction) != 0)
        return finish(result, TYPE_ERR);
    return number(result, fraction);
}
