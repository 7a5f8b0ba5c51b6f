#include "formula/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "formula/address_text.h"

namespace sheetfile::formula {

namespace {

// Decimal exponent of the leading significant digit of the mantissa text
// [p, end) (no exponent part), or a very low value when every digit is 0.
int leadingExponent(const char *p, const char *end) {
    int intDigits = 0;
    const char *q = p;
    while (q < end && isDigit(*q)) ++q, ++intDigits;
    for (const char *d = p; d < p + intDigits; ++d)
        if (*d != '0') return int(p + intDigits - d) - 1;
    int place = -1;
    for (const char *d = q + 1; d < end; ++d, --place)
        if (*d != '0') return place;
    return std::numeric_limits<int>::min() / 2;
}

// Value of a literal the standard conversion reports out of range: it
// overflowed when its leading digit stands above 10^0 after scaling.
double outOfRangeValue(const char *p, const char *mantissaEnd, int exponent) {
    long lead = long(leadingExponent(p, mantissaEnd)) + exponent;
    return lead > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

int scanExponent(const char *q, int &exponent) {
    if (*q != 'E' && *q != 'e') return 0;
    const char *d = q + 1;
    bool negative = false;
    if (*d == '+' || *d == '-') negative = *d++ == '-';
    if (!isDigit(*d)) return 0;  // "1E" is the literal 1 followed by other text
    long e = 0;
    while (isDigit(*d)) {
        if (e < 100000) e = e * 10 + (*d - '0');
        ++d;
    }
    exponent = int(negative ? -e : e);
    return int(d - q);
}

}  // namespace

int scanNumber(const char *p, NumberLiteral &out) {
    out = NumberLiteral{};
    const char *q = p;
    long whole = 0;
    while (isDigit(*q)) {
        if (whole <= 32767) whole = whole * 10 + (*q - '0');
        ++q;
    }
    bool point = false;
    if (*q == '.' && (q > p || isDigit(q[1]))) {
        point = true;
        ++q;
        while (isDigit(*q)) ++q;
    }
    if (q == p) return 0;
    const char *mantissaEnd = q;
    int exponent = 0;
    int exponentLength = scanExponent(q, exponent);
    q += exponentLength;

    if (!point && exponentLength == 0 && whole <= 32767) {
        out.isInteger = true;
        out.integer = int16_t(whole);
        out.value = double(whole);
        return int(q - p);
    }
    auto result = std::from_chars(p, q, out.value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        out.value = outOfRangeValue(p, mantissaEnd, exponent);
    return int(q - p);
}

namespace {

// "1.5e-07" -> "1.5E-7": the exponent without "+" and leading zeros.
int scientificText(char *buf, double a) {
    char raw[kNumberTextMax];
    auto r = std::to_chars(raw, raw + sizeof raw, a, std::chars_format::scientific);
    const char *e = static_cast<const char *>(std::memchr(raw, 'e', size_t(r.ptr - raw)));
    int n = int(e - raw);
    std::memcpy(buf, raw, size_t(n));
    buf[n++] = 'E';
    const char *d = e + 1;
    if (*d == '-') buf[n++] = '-';
    if (*d == '+' || *d == '-') ++d;
    while (d + 1 < r.ptr && *d == '0') ++d;
    while (d < r.ptr) buf[n++] = *d++;
    buf[n] = '\0';
    return n;
}

// Fixed notation, with ".0" added where the plain digits would compile to
// the integer opcode instead. 0 when fixed notation is needlessly long.
int fixedText(char *buf, double a, int exponent10) {
    if (exponent10 < -20 || exponent10 > 20) return 0;  // scientific is shorter
    auto r = std::to_chars(buf, buf + kNumberTextMax - 3, a, std::chars_format::fixed);
    if (r.ec != std::errc()) return 0;
    int n = int(r.ptr - buf);
    if (!std::memchr(buf, '.', size_t(n)) && a <= 32767) {
        buf[n++] = '.';
        buf[n++] = '0';
    }
    buf[n] = '\0';
    return n;
}

}  // namespace

int writeNumber(char *buf, double value) {
    if (std::isnan(value)) {
        std::memcpy(buf, "@ERR", 5);
        return 4;
    }
    int n = 0;
    if (std::signbit(value)) buf[n++] = '-';
    double a = std::fabs(value);
    if (std::isinf(a)) {
        std::memcpy(buf + n, "1E999", 6);
        return n + 5;
    }
    char sci[kNumberTextMax];
    int sciLength = scientificText(sci, a);
    int exponent10 = a == 0 ? 0 : int(std::floor(std::log10(a)));
    char fixed[kNumberTextMax];
    int fixedLength = fixedText(fixed, a, exponent10);
    bool useFixed = fixedLength > 0 && fixedLength <= sciLength;
    std::memcpy(buf + n, useFixed ? fixed : sci, size_t(useFixed ? fixedLength : sciLength) + 1);
    return n + (useFixed ? fixedLength : sciLength);
}

}  // namespace sheetfile::formula
