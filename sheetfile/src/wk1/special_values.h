// ERR and NA held as values. A WK1 number cell cannot carry them in a way
// other programs recognise, so a number cell holding one goes out as the
// formula @ERR or @NA with that value stored, and such a formula with our
// value comes back as the number cell it was.
#ifndef SHEETFILE_WK1_SPECIAL_VALUES_H
#define SHEETFILE_WK1_SPECIAL_VALUES_H

#include <cstdint>
#include <vector>

namespace sheetfile::wk1conv {

// The formula program (without its length prefix) that stands for a stored
// value with these bits: @ERR or @NA and the end opcode; empty for any other
// value.
std::vector<unsigned char> specialValueProgram(uint64_t bits);

// True when the program (`length` bytes) is the one specialValueProgram
// gives for `bits`.
bool standsForItsValue(const unsigned char *code, int length, uint64_t bits);

}  // namespace sheetfile::wk1conv

#endif
