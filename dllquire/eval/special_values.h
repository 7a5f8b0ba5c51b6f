// The doubles that carry ERR and NA wherever a value must hold them (a cell's
// stored value, a value field, a worksheet file), and the marker of a
// formula whose result is text.
#ifndef QUIRE_SPECIAL_VALUES_H
#define QUIRE_SPECIAL_VALUES_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "CQuire.h"

constexpr uint64_t kErrBits = 0x7FF0000000000000ull;         // +infinity
constexpr uint64_t kNaBits = 0xFFF0000000000000ull;          // -infinity
constexpr uint64_t kTextMarkerBits = 0x7FF1000000000000ull;  // a NaN

inline double doubleFromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline uint64_t bitsOfDouble(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

inline double errDouble() { return doubleFromBits(kErrBits); }
inline double naDouble() { return doubleFromBits(kNaBits); }

// A number a cell or a result may hold as a number: neither infinity nor a
// NaN. An operator or @function whose result is not one gives ERR.
inline bool isOrdinaryNumber(double d) { return std::isfinite(d); }

// What a double stands for when it must be kept: TYPE_NUMBER for an
// ordinary number, TYPE_NA for NA's own bits (-infinity), and TYPE_ERR for
// every other special double (+infinity, every NaN).
inline unsigned char specialTypeOf(double d) {
    if (isOrdinaryNumber(d)) return TYPE_NUMBER;
    return bitsOfDouble(d) == kNaBits ? TYPE_NA : TYPE_ERR;
}

#endif
