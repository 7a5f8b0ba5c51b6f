// Walks over the opcodes of a formula program from a WK1 file without
// evaluating it: to check that it is whole, and to write its references the
// way other programs read them.
#ifndef SHEETFILE_WK1_PROGRAM_WALK_H
#define SHEETFILE_WK1_PROGRAM_WALK_H

namespace sheetfile::wk1conv {

enum class ProgramShape {
    whole,       // the walk reached the end opcode inside the program
    opaque,      // an opcode the engine does not know, and the last byte is the end opcode
    truncated,   // no end opcode, or an operand running past the program
};

// `code` is the program itself, `length` bytes, without the length prefix.
ProgramShape programShape(const unsigned char *code, int length);

// Rewrites every relative reference word of the program as the 14-bit offset
// from (baseCol, baseRow) to the cell it names, which is what other programs
// read; files may hold the short form of the same offset (0x80F8 for eight
// columns back), which the engine reads modulo the sheet size. Absolute words
// are left alone. The walk stops at the end opcode or at an opcode it does not
// know, leaving the rest as it was.
void writeReferencesLong(unsigned char *code, int length, int baseCol, int baseRow);

}  // namespace sheetfile::wk1conv

#endif
