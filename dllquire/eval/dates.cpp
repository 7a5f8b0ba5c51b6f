// Serial date numbers: whole days since 31 December 1899 (1 is 1 January
// 1900, which the numbering counts as a leap year), the time of day as the
// fraction. Conversions both ways, date and time texts, the system clock.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "CQuire.h"

namespace {

const short kDaysInMonth[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

const char *const kMonthNames[13] = {"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Serials run to 1 January 2100; years since 1900 run to 199 to match.
constexpr double kLastSerial = 73051.0;
constexpr short kLastYearSince1900 = 199;

// Date and time texts are cut into fields of at most this many characters.
constexpr int kFieldMax = 5;

bool isLeap(int year) { return year == 1900 || (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int yearLength(int year) { return isLeap(year) ? 366 : 365; }

// The leading integer of a short field, as atoi reads it; fields here are
// at most a few characters, so no overflow is possible.
short leadingInt(const char *field) {
    const char *p = field;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    int v = 0;
    for (int i = 0; i < 8 && std::isdigit(static_cast<unsigned char>(*p)); ++i, ++p)
        v = v * 10 + (*p - '0');
    return short(negative ? -v : v);
}

// A field limited to two characters, valid when below `limit`.
short twoCharField(const char *field, short *value, int limit, bool inclusive) {
    if (std::strlen(field) > 2) return 0;
    *value = leadingInt(field);
    return inclusive ? (*value <= limit) : (*value < limit);
}

// Two digits with a leading zero; callers pass 0-99.
void twoDigits(char *out, int v) {
    out[0] = char('0' + v / 10 % 10);
    out[1] = char('0' + v % 10);
    out[2] = '\0';
}

bool allDigits(const char *field, size_t length) {
    if (std::strlen(field) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (!std::isdigit(static_cast<unsigned char>(field[i]))) return false;
    return true;
}

// A year of four digits, 1900 to 2099, as years since 1900: the full years
// people type. Two digits keep their 1900s meaning in ssStrToYear.
bool isFullYear(const char *field, short *value) {
    if (!allDigits(field, 4)) return false;
    const short year = leadingInt(field);
    if (year < 1900 || year > 1900 + kLastYearSince1900) return false;
    *value = short(year - 1900);
    return true;
}

bool isDateSeparator(char c) { return c == '/' || c == '.' || c == ':' || c == '-'; }

// Reads one field of at most kFieldMax characters from *p into field, up to
// a character for which `ends` is true or the end of the text. Returns the
// character that ended the field ('\0' at the end of the text) and leaves *p
// past it; a field longer than kFieldMax is ended by its sixth character,
// which is dropped and returned as the end.
template <class Ends>
char readField(const char *&p, char *field, Ends ends) {
    int n = 0;
    while (*p && !ends(*p) && n < kFieldMax) field[n++] = *p++;
    field[n] = '\0';
    char end = *p;
    if (end) ++p;
    return end;
}

}  // namespace

// ---- serial numbers ------------------------------------------------------

short CQuire::ssToDateNumber(short day, short month, short year, double *out) {
    if (month < 1 || month > 12 || year < 0 || year > kLastYearSince1900) return 1;
    const int fullYear = 1900 + year;
    const short *days = kDaysInMonth[isLeap(fullYear) ? 1 : 0];
    if (day < 1 || day > days[month]) return 1;
    long serial = 0;
    for (int y = 1900; y < fullYear; ++y) serial += yearLength(y);
    for (int m = 1; m < month; ++m) serial += days[m];
    *out = double(serial + day);
    return 0;
}

short CQuire::ssToTimeFraction(short hour, short minute, short second, double *out) {
    if (hour < 0 || minute < 0 || second < 0 || hour > 24 || minute > 60 || second > 60) return 1;
    *out = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    return 0;
}

short CQuire::ssDayMonthYear(double serial, short *day, short *month, short *year) {
    if (!(serial >= 0.0 && serial <= kLastSerial)) return 1;  // a NaN is refused too
    int count = int(std::floor(serial));
    int y = 1900;
    while (count > yearLength(y)) count -= yearLength(y++);
    const short *days = kDaysInMonth[isLeap(y) ? 1 : 0];
    int m = 1;
    while (m < 12 && count > days[m]) count -= days[m++];
    *day = short(count);
    *month = short(m);
    *year = short(y);
    return 0;
}

void CQuire::ssSecMinHour(double serial, short *second, short *minute, short *hour) {
    double fraction = serial - std::floor(serial);
    long s = 0;
    // A tiny negative serial leaves a fraction of exactly 1: the next midnight.
    if (std::isfinite(fraction)) s = long(fraction * 86400.0 + 0.5);
    *second = short(s % 60);
    *minute = short((s / 60) % 60);
    *hour = short(s / 3600);
}

// ---- rendering -------------------------------------------------------------

short CQuire::ssToDate(double serial, short code, char *out) {
    out[0] = '\0';
    short day, month, year;
    if (!(serial >= 0.0)) return 1;
    if (ssDayMonthYear(serial, &day, &month, &year) != 0) return 1;
    char d[3], m[3], y[5];
    twoDigits(d, day);
    twoDigits(m, month);
    if (year < 2000) {
        twoDigits(y, year - 1900);
    } else {
        twoDigits(y, year / 100);
        twoDigits(y + 2, year % 100);
    }
    const char *n = kMonthNames[month];
    switch (code) {
    case 2: std::snprintf(out, 12, "%s-%s-%s", d, n, y); break;
    case 3: std::snprintf(out, 12, "%s-%s", d, n); break;
    case 4: std::snprintf(out, 12, "%s-%s", n, y); break;
    case 9: std::snprintf(out, 12, "%s/%s/%s", m, d, y); break;
    case 10: std::snprintf(out, 12, "%s/%s", m, d); break;
    default: break;
    }
    return 0;
}

short CQuire::ssToTime(double serial, short code, char *out) {
    out[0] = '\0';
    if (!(serial >= 0.0) || std::isinf(serial)) return 1;
    short second, minute, hour;
    ssSecMinHour(serial, &second, &minute, &hour);
    const char *suffix = " AM";
    short h12 = hour;
    if (h12 > 11) {
        suffix = " PM";
        h12 = short(h12 - 12);
    }
    if (h12 == 0) h12 = 12;
    char hh[3], hh12[3], mm[3], ss[3];
    twoDigits(hh, hour);
    twoDigits(hh12, h12);
    twoDigits(mm, minute);
    twoDigits(ss, second);
    switch (code) {
    case 7: std::snprintf(out, 12, "%s:%s:%s%s", hh12, mm, ss, suffix); break;
    case 8: std::snprintf(out, 12, "%s:%s%s", hh12, mm, suffix); break;
    case 11: std::snprintf(out, 12, "%s:%s:%s", hh, mm, ss); break;
    case 12: std::snprintf(out, 12, "%s:%s", hh, mm); break;
    default: break;
    }
    return 0;
}

// ---- field parsers: 1 when valid ---------------------------------------------

short CQuire::ssStrToDay(const char *field, short *value) {
    return twoCharField(field, value, 32, false);
}

short CQuire::ssStrToMonth(const char *field, short *value) {
    size_t len = std::strlen(field);
    if (len >= 4) return 0;
    if (len == 3) {
        for (short m = 1; m <= 12; ++m) {
            if (std::strcmp(field, kMonthNames[m]) == 0) {
                *value = m;
                return 1;
            }
        }
    }
    *value = leadingInt(field);
    return *value >= 1 && *value <= 12;
}

short CQuire::ssStrToYear(const char *field, short *value) {
    if (field[0] == '\0') {
        ssdate today;
        ssGetDate(&today);
        *value = short(today.year - 1900);
        return 1;
    }
    if (isFullYear(field, value)) return 1;
    return twoCharField(field, value, 100, false);
}

short CQuire::ssStrToHour(const char *field, short *value) {
    return twoCharField(field, value, 25, false);
}

short CQuire::ssStrToMinute(const char *field, short *value) {
    return twoCharField(field, value, 60, true);
}

short CQuire::ssStrToSecond(const char *field, short *value) {
    return twoCharField(field, value, 60, true);
}

// ---- texts -------------------------------------------------------------------

short CQuire::ssStrToDMY(const char *text, short *day, short *month, short *year) {
    *day = *month = *year = 0;
    char f1[kFieldMax + 1], f2[kFieldMax + 1], f3[kFieldMax + 1];
    f3[0] = '\0';
    const char *p = text;
    // The first field must end at a separator, the second at a separator or
    // the end, the third at the end. An overlong field ends at its sixth
    // character, which no field may end with, so the text is not a date.
    if (!isDateSeparator(readField(p, f1, isDateSeparator))) return 1;
    char end2 = readField(p, f2, isDateSeparator);
    if (isDateSeparator(end2)) {
        if (readField(p, f3, isDateSeparator) != '\0') return 1;
    } else if (end2 != '\0') {
        return 1;
    }

    // Year first, as ISO dates are written: 2026-12-22.
    if (allDigits(f1, 4) && f3[0] != '\0') {
        if (!isFullYear(f1, year) || !ssStrToMonth(f2, month) || !ssStrToDay(f3, day)) return 1;
        return 0;
    }

    bool firstIsMonth = false;
    if (!std::isdigit(static_cast<unsigned char>(f1[0]))) firstIsMonth = ssStrToMonth(f1, month);
    if (!std::isdigit(static_cast<unsigned char>(f2[0]))) ssStrToMonth(f2, month);

    if (*month == 0) {  // month/day/year
        if (!ssStrToMonth(f1, month) || !ssStrToDay(f2, day) || !ssStrToYear(f3, year)) return 1;
    } else if (firstIsMonth) {  // month-year, the first of the month
        if (f3[0] != '\0' || !ssStrToYear(f2, year)) return 1;
        *day = 1;
    } else {  // day-month-year
        if (!ssStrToDay(f1, day) || !ssStrToYear(f3, year)) return 1;
    }
    return 0;
}

short CQuire::ssStrToHMS(const char *text, short *second, short *minute, short *hour) {
    *second = *minute = *hour = 0;
    char fh[kFieldMax + 1], fm[kFieldMax + 1], fs[kFieldMax + 1];
    fs[0] = '\0';
    const char *p = text;

    auto hourEnds = [](char c) { return c == '.' || c == ':' || c == '-' || c == 'h'; };
    char end = readField(p, fh, hourEnds);
    if (!hourEnds(end)) return 1;

    auto minuteEnds = [](char c) { return c == '.' || c == ':' || c == '-' || c == ' ' || c == 'm'; };
    end = readField(p, fm, minuteEnds);
    if (!minuteEnds(end) && end != '\0') return 1;  // overlong
    if (end == '.' || end == ':' || end == '-' || (end == 'm' && *p)) {
        auto secondEnds = [](char c) { return c == ' ' || c == 's'; };
        end = readField(p, fs, secondEnds);
        if (!secondEnds(end) && end != '\0') return 1;
    }

    // Any letter of the rest may mark the half of the day; a text can mark
    // both, and then both rules apply.
    bool am = false, pm = false;
    if (end == ' ') {
        for (; *p; ++p) {
            if (*p == 'A' || *p == 'a') am = true;
            if (*p == 'P' || *p == 'p') pm = true;
        }
    }

    if (!ssStrToHour(fh, hour) || !ssStrToMinute(fm, minute) || !ssStrToSecond(fs, second))
        return 1;
    if (am && *hour == 12) *hour = 0;
    if (pm && *hour != 12) *hour = short(*hour + 12);
    return 0;
}

// ---- the clock -----------------------------------------------------------------

namespace {

std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
#if defined(_WIN32)
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    return parts;
}

}  // namespace

void CQuire::ssGetDate(ssdate *date) {
    std::tm now = localNow();
    date->day = static_cast<unsigned char>(now.tm_mday);
    date->month = static_cast<unsigned char>(now.tm_mon + 1);
    date->year = short(now.tm_year + 1900);
}

void CQuire::ssGetTime(sstime *time) {
    std::tm now = localNow();
    time->hour = static_cast<unsigned char>(now.tm_hour);
    time->minute = static_cast<unsigned char>(now.tm_min);
    time->second = static_cast<unsigned char>(now.tm_sec);
    time->reserved = 0;
}
