// The C interface of the formula language: text to bytecode and back.
#include <new>

#include "formula/compiler.h"
#include "formula/program_reader.h"
#include "formula/text_writer.h"
#include "sheetfile.h"
#include "wk1/opcodes.h"

using namespace sheetfile::formula;

extern "C" {

// Returns 0 when the whole text compiled and fitted, 1 for every refusal. The compiler's
// std::bad_alloc becomes a 1 as well, because no exception may pass into a C caller.
short wksfe(int32_t context, short col, short row, const char *text, char *code, short size) {
    if (!text || !code || size <= 0) return 1;
    try {
        return compileFormula(context, col, row, text, reinterpret_cast<unsigned char *>(code),
                              size)
                   ? 0
                   : 1;
    } catch (const std::bad_alloc &) {
        return 1;
    }
}

short wksfr(int32_t context, short col, short row, const char *code, char *out, short size) {
    if (!out || size <= 0) return 1;
    TextOut text(out, size);
    if (!code) return 1;
    const auto *bytes = reinterpret_cast<const unsigned char *>(code);
    try {
        ExprTree tree;
        // The prefix counts the bytes after itself, end opcode included: "@NOW" compiles to one
        // opcode plus the end, so it holds 2.
        if (!readProgram(bytes + 2, wk1::readU16(bytes), tree)) return 1;
        writeTree(tree, BaseCell{context, col, row}, text);
        return 0;
    } catch (const std::bad_alloc &) {
        // Memory can run out halfway through writing, so partial text is discarded.
        text.clear();
        return 1;
    }
}

}  // extern "C"
