// Display formats: a number and a column width in, the text the column
// shows out. Every text is built in a bounded work buffer; a text that would
// not fit there is shown as asterisks, like a text too wide for its column.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CQuire.h"
#include "eval/special_values.h"

namespace {

// Work buffers hold a text of at most 255 characters and its terminator.
constexpr int kWorkSize = 256;

// Appends to a fixed buffer and remembers when something did not fit, so
// that callers can show asterisks instead of a cut text.
class Bounded {
public:
    Bounded(char *buf, int cap) : buf_(buf), cap_(cap) { buf_[0] = '\0'; }
    void put(char c) { put(&c, 1); }
    void put(const char *s) { put(s, int(std::strlen(s))); }
    void put(const char *s, int n) {
        if (overflow_ || len_ + n >= cap_) {
            overflow_ = true;
            return;
        }
        std::memcpy(buf_ + len_, s, size_t(n));
        len_ += n;
        buf_[len_] = '\0';
    }
    void fail() { overflow_ = true; }
    bool overflow() const { return overflow_; }
    int length() const { return len_; }
    const char *text() const { return buf_; }

private:
    char *buf_;
    int cap_;
    int len_ = 0;
    bool overflow_ = false;
};

void fillAsterisks(char *out, int count) {
    int n = count > 0 ? count : 0;
    std::memset(out, '*', size_t(n));
    out[n] = '\0';
}

// True when x lies exactly halfway between two numbers of n decimals
// (n >= 0): x * 2 * 10^n is an odd integer, which for a binary double means
// x * 2^(n+1) is one. So 0.125 is a tie at 2 decimals, while 1.005, which is
// 1.00499999999999989... in binary, is none.
bool isDecimalTie(double x, int n) {
    if (n > 1000) return false;
    const double scaled = std::ldexp(std::fabs(x), n + 1);
    return scaled < 9007199254740992.0 && scaled == std::floor(scaled) &&
           std::fmod(scaled, 2.0) == 1.0;
}

// Adds one to a string of decimal digits in place; false when it carries
// out of the first digit (the caller then writes a leading "1").
bool incrementDigits(char *digits, int length) {
    for (int i = length - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return true;
        }
        digits[i] = '0';
    }
    return false;
}

// Rounded to 10^places (places > 0) left of the point, a tie away from
// zero, and written as a whole number: 1234.567 to 1 place gives 1230.
// Rounding up is right exactly when the first dropped digit of the whole
// part is 5 or more, so the fraction never matters.
void appendRoundedLeft(Bounded &b, double x, int places) {
    char digits[kWorkSize];
    const int length = std::snprintf(digits, sizeof digits, "%.0f", std::floor(std::fabs(x)));
    if (length < 0 || length >= kWorkSize) {
        b.fail();
        return;
    }
    if (std::signbit(x)) b.put('-');
    const int kept = length - places;
    const bool up = kept >= 0 && digits[kept] >= '5';
    if (kept <= 0 && !up) {  // less than half the rounding step
        b.put('0');
        return;
    }
    if (up && !incrementDigits(digits, kept)) b.put('1');
    b.put(digits, kept);
    for (int i = 0; i < places; ++i) b.put('0');
}

// The fixed-point text of x with n decimals: the digits rounded to n places,
// a decimal tie away from zero, a "-" for every negative value (also one
// that rounds to zero), a leading "0" before the point of a value below 1,
// and no point when n is 0. Below 0, n rounds left of the point. The
// digits come from the C library's exact fixed conversion; a tie, which it
// would round to even, is first moved off the halfway point.
void appendFixed(Bounded &b, double x, int n) {
    if (n < 0) {
        appendRoundedLeft(b, x, n < -kWorkSize ? kWorkSize : -n);
        return;
    }
    if (n >= kWorkSize) {  // the decimals alone could not fit
        b.fail();
        return;
    }
    if (std::isfinite(x) && isDecimalTie(x, n)) x = std::nextafter(x, x < 0 ? -HUGE_VAL : HUGE_VAL);
    char digits[kWorkSize];
    int need = std::snprintf(digits, sizeof digits, "%.*f", n, x);
    if (need < 0 || need >= kWorkSize) {
        b.fail();
        return;
    }
    b.put(digits, need);
}

// Exponent e of x with 1 <= |x| / 10^e < 10, found from the one-digit
// scientific text so that it agrees with the digits the C library writes.
int decimalExponent(double a) {
    if (a == 0.0 || a == 1.0) return 0;
    if (a >= 0.1 && a < 1.0) return -1;
    char text[32];
    std::snprintf(text, sizeof text, "%.0e", a);
    const char *e = std::strchr(text, 'e');
    int exp = e ? std::atoi(e + 1) : 0;
    if (a / std::pow(10.0, exp) < 1.0) --exp;  // the one-digit rounding went up
    return exp;
}

// x / 10^e without losing the digits of values near the bottom of the
// double range, where 10^e itself is no longer a normal number.
double scaleDown(double x, int e) {
    if (e < -300) return (x * 1e300) / std::pow(10.0, e + 300);
    return x / std::pow(10.0, e);
}

void appendScientific(Bounded &b, double x, int n) {
    if (!std::isfinite(x)) {  // no exponent to find: inf and nan as written
        appendFixed(b, x, n);
        return;
    }
    int e = decimalExponent(std::fabs(x));
    char mantissa[kWorkSize];
    Bounded m(mantissa, kWorkSize);
    appendFixed(m, scaleDown(x, e), n);
    if (!m.overflow() && std::fabs(std::atof(mantissa)) >= 10.0) {  // rounding carried
        ++e;
        m = Bounded(mantissa, kWorkSize);
        appendFixed(m, scaleDown(x, e), n);
    }
    if (m.overflow()) {
        b.fail();
        return;
    }
    b.put(mantissa, m.length());
    char exponent[16];
    int len = std::snprintf(exponent, sizeof exponent, "E%c%03d", e >= 0 ? '+' : '-',
                            e >= 0 ? e : -e);
    b.put(exponent, len);
}

// Appends `fixed` with its integer digits grouped in threes.
void appendGrouped(Bounded &b, const char *fixed, int decimals, char separator, char point) {
    int len = int(std::strlen(fixed));
    int k = decimals > 0 ? len - decimals - 1 : len;
    if (k < 0) k = 0;
    if (k > len) k = len;
    int group = k % 3 == 0 ? 3 : k % 3;
    for (int i = 0; i < k;) {
        if (i > 0) b.put(separator);
        int take = group < k - i ? group : k - i;
        b.put(fixed + i, take);
        i += take;
        group = 3;
    }
    if (decimals > 0) {
        b.put(point);
        if (k + 1 <= len) b.put(fixed + k + 1);
    }
}

// Currency and comma formats: negatives in parentheses, the sign taken
// from the value before rounding.
void appendGroupedNumber(Bounded &b, double x, int d, bool dollar) {
    char fixed[kWorkSize];
    Bounded f(fixed, kWorkSize);
    appendFixed(f, std::fabs(x), d);
    if (f.overflow()) {
        b.fail();
        return;
    }
    if (x < 0) b.put('(');
    if (dollar) b.put('$');
    appendGrouped(b, fixed, d, ',', '.');
    if (x < 0) b.put(')');
}

// Result of ssToGeneral's own width rule, written into `out` (room for the
// width and a terminator, or for 256 bytes, whichever is larger).
int general(double x, char *out, int m, int w) {
    if (!(x > 99999999999999.0)) {
        char work[kWorkSize];
        Bounded b(work, kWorkSize);
        appendFixed(b, x, 10);
        if (!b.overflow()) {
            int len = b.length();
            while (len > 0 && work[len - 1] == '0') --len;
            if (len > 0 && work[len - 1] == '.') --len;
            work[len] = '\0';
            const char *dot = std::strchr(work, '.');
            if (dot && dot - work < w - 1 && len > w - 1) {
                len = w - 1;  // truncates, does not round
                work[len] = '\0';
            }
            if (len <= w - 1) {
                std::memcpy(out, work, size_t(len) + 1);
                return 0;
            }
        }
    }
    if (w < 8) {
        fillAsterisks(out, w);
        return 1;
    }
    char work[kWorkSize];
    Bounded b(work, kWorkSize);
    appendScientific(b, x, w - 8 < m ? w - 8 : m);
    if (b.overflow()) {
        fillAsterisks(out, w);
        return 1;
    }
    std::memcpy(out, work, size_t(b.length()) + 1);
    return 0;
}

// A direct caller's buffer holds a whole text of up to 255 characters; a
// longer one becomes a full buffer of asterisks.
void finishDirect(const Bounded &b, char *out) {
    if (b.overflow()) fillAsterisks(out, kWorkSize - 1);
}

// "ERR" under the ordinary width rule; asterisks in a narrower column.
int showError(char *out, int w) {
    static const char kErr[] = "ERR";
    if (int(sizeof kErr) - 1 > w - 1) {
        fillAsterisks(out, w);
        return 1;
    }
    std::memcpy(out, kErr, sizeof kErr);
    return 0;
}

}  // namespace

void CQuire::ssToFixed(double value, char *out, int decimals) {
    Bounded b(out, kWorkSize);
    appendFixed(b, value, decimals);
    finishDirect(b, out);
}

void CQuire::ssToScientific(double value, char *out, int decimals) {
    Bounded b(out, kWorkSize);
    appendScientific(b, value, decimals);
    finishDirect(b, out);
}

int CQuire::ssToGeneral(double value, char *out, int maxDecimals, int width) {
    return general(value, out, maxDecimals, width);
}

int CQuire::ssToPict(double value, char *out) {
    if (!(value > -73.0 && value < 73.0)) return 1;  // a NaN is out of range too
    int count = value < 0 ? -int(std::ceil(value)) : int(std::floor(value));
    char mark = value < 0 ? '-' : '+';
    if (count == 0) {
        out[0] = '.';
        out[1] = '\0';
        return 0;
    }
    std::memset(out, mark, size_t(count));
    out[count] = '\0';
    return 0;
}

void CQuire::ssInsertComma(char *out, const char *fixed, int decimals, char separator,
                           char point) {
    char work[kWorkSize];
    Bounded b(work, kWorkSize);
    appendGrouped(b, fixed, decimals, separator, point);
    std::strcat(out, work);  // cut at the work buffer when it overflowed
}

void CQuire::ssStripLabelStart(char *text) {
    if (text[0] == '\'' || text[0] == '"' || text[0] == '^')
        std::memmove(text, text + 1, std::strlen(text));
}

char *CQuire::ssGetFormatStr(char format, char *out) {
    static const char *const kTypeCodes[7] = {"F", "S", "C", "P", ",", "", ""};
    static const char *const kSpecialCodes[16] = {"(+-)", "G",  "D1", "D2", "D3", "T",
                                                  "H",    "D6", "D7", "D4", "D5", "D8",
                                                  "D9",   "",   "",   ""};
    unsigned char f = static_cast<unsigned char>(format);
    int type = (f >> 4) & 7;
    int d = f & 0x0F;
    if (type == 7)
        std::strcpy(out, kSpecialCodes[d]);
    else
        std::snprintf(out, 8, "%s%d ", kTypeCodes[type], d);
    return out;
}

int CQuire::ssFmtConv(double value, char *out, int width, char format) {
    unsigned char f = static_cast<unsigned char>(format);
    int type = (f >> 4) & 7;
    int d = f & 0x0F;
    int w = width > 0 ? width : 0;
    int allowed = w - 1;  // most characters the text may have
    // Asterisks say "too wide"; a value that is no ordinary number is an
    // error and says so, whatever the format.
    if (!isOrdinaryNumber(value)) return showError(out, w);

    char work[kWorkSize];
    Bounded b(work, kWorkSize);
    switch (type) {
    case 0:
        appendFixed(b, value, d);
        break;
    case 1:
        appendScientific(b, value, d);
        break;
    case 2:
    case 4:
        appendGroupedNumber(b, value, d, type == 2);
        break;
    case 3:
        appendFixed(b, value * 100.0, d);
        b.put('%');
        allowed = w;
        break;
    case 7:
        switch (d) {
        case 0: {  // +/- bar: padded to the full width
            if (ssToPict(value, work) != 0) {
                fillAsterisks(out, w);
                return 1;
            }
            int len = int(std::strlen(work));
            if (len > w) {
                fillAsterisks(out, w);
                return 1;
            }
            std::memcpy(out, work, size_t(len));
            std::memset(out + len, ' ', size_t(w - len));
            out[w] = '\0';
            return 0;
        }
        case 1:
        case 5:
            return general(value, out, 10, w);
        case 2:
        case 3:
        case 4:
        case 9:
        case 10:
            if (ssToDate(value, short(d), work) != 0) {
                fillAsterisks(out, w);
                return 1;
            }
            break;
        case 7:
        case 8:
        case 11:
        case 12:
            if (ssToTime(value, short(d), work) != 0) {
                fillAsterisks(out, w);
                return 1;
            }
            break;
        default:  // hidden, default and the unused codes: nothing to show
            out[0] = '\0';
            return 0;
        }
        break;
    default:  // types 5 and 6 have no rendering
        out[0] = '\0';
        return 0;
    }

    int len = int(std::strlen(work));
    if (b.overflow() || len > allowed) {
        fillAsterisks(out, w);
        return 1;
    }
    std::memcpy(out, work, size_t(len) + 1);
    return 0;
}
