// Walks over the opcodes of a formula program from a WK1 file without
// evaluating it: to check that it is whole, to write its references the way
// other programs read them, and to convert its text constants.
#ifndef SHEETFILE_WK1_PROGRAM_WALK_H
#define SHEETFILE_WK1_PROGRAM_WALK_H

#include <functional>
#include <string>
#include <vector>

namespace sheetfile::wk1conv {

enum class ProgramShape {
    whole,       // the walk reached the end opcode inside the program
    opaque,      // an opcode the engine does not know, and the last byte is the end opcode
    truncated,   // no end opcode, or an operand running past the program
};

// `code` is the program itself, `length` bytes, without the length prefix.
ProgramShape programShape(const unsigned char *code, int length);

// How exported references are written.
enum class ReferenceForm {
    // A relative column as 0x8000 | (offset & 0xFF), a relative row as its
    // 14-bit two's-complement offset: the forms every reader we know decodes
    // (some misread negative row offsets all the same).
    relative,
    // Every reference as the absolute coordinates of the cell it names.
    absolute,
};

// Rewrites every relative reference word of the program for the formula in
// (baseCol, baseRow) in `form`. Files may hold either relative form, which
// the engine reads modulo the sheet size; absolute words are left alone. The
// walk stops at the end opcode or at an opcode it does not know, leaving the
// rest as it was.
void writeReferences(unsigned char *code, int length, int baseCol, int baseRow, ReferenceForm form);

// When the program holds text constants: true, with `out` the program with
// each replaced by convert(text). The walk stops as writeReferences does,
// and the rest is copied as it was. False, and `out` untouched, for a
// program without texts.
bool convertTexts(const unsigned char *code, int length,
                  const std::function<std::string(const std::string &)> &convert,
                  std::vector<unsigned char> &out);

}  // namespace sheetfile::wk1conv

#endif
