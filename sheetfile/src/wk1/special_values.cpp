/*
 * Maps the exact bit patterns kept for ERR and NA to a two-byte program, function opcode and end
 * opcode, and recognises that same program again.
 */
#include "wk1/special_values.h"

#include <algorithm>

#include "wk1/opcodes.h"
#include "wk1/records.h"

namespace sheetfile::wk1conv {

std::vector<unsigned char> specialValueProgram(uint64_t bits) {
    const char *name = bits == wk1::kErrBits ? "ERR" : bits == wk1::kNaBits ? "NA" : nullptr;
    if (!name) return {};
    return {wk1::functionByName(name, bits == wk1::kErrBits ? 3 : 2)->opcode, wk1::OP_END};
}

bool standsForItsValue(const unsigned char *code, int length, uint64_t bits) {
    const std::vector<unsigned char> program = specialValueProgram(bits);
    // An empty program means ordinary bits, which no formula stands for.
    return !program.empty() && length == int(program.size()) &&
           std::equal(program.begin(), program.end(), code);
}

}  // namespace sheetfile::wk1conv
