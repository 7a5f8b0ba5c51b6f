// Number literals of formula text, read and written.
#ifndef SHEETFILE_FORMULA_NUMBER_TEXT_H
#define SHEETFILE_FORMULA_NUMBER_TEXT_H

#include <cstdint>

namespace sheetfile::formula {

struct NumberLiteral {
    bool isInteger = false;  // compiles to the 16-bit integer opcode
    int16_t integer = 0;
    double value = 0;
};

// Reads the decimal literal at `p` ("12", "1.5", ".5", "1.", "1E3",
// "2.5e-3"); returns its length, or 0 when no literal starts there. A
// literal too large for a double reads as +infinity and one too small as 0,
// as the C library's conversion does; unlike that conversion this one does
// not depend on the locale.
int scanNumber(const char *p, NumberLiteral &out);

// Text of a double held by the double-constant opcode: the shortest text
// that reads back to the same double and still compiles to that opcode
// ("5.0", "1E3", "0.1"). Negative values get a leading "-" (as no literal
// can be negative, that text compiles to a negation of the magnitude).
// +infinity is "1E999", which reads back to +infinity; a NaN, which no text
// produces, is written as "@ERR". `buf` holds at least kNumberTextMax bytes.
constexpr int kNumberTextMax = 40;
int writeNumber(char *buf, double value);

}  // namespace sheetfile::formula

#endif
