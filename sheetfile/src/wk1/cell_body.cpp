/*
 * Checks the body of a cell record and takes it apart or builds a new one from its head.
 * checkCellBody has to accept a body first: valueBits, bodyText and the two builders do no length
 * checks of their own. The used length it stores in CellBody is the one bodyText expects, and it
 * leaves out slack bytes at the end of the record.
 */
#include "wk1/cell_body.h"

#include <cstring>

#include "wk1/opcodes.h"
#include "wk1/program_walk.h"
#include "wk1/records.h"

namespace sheetfile::wk1conv {
namespace {

// Bytes of content a fixed-size cell type needs after the head.
size_t fixedContent(uint16_t type) {
    switch (type) {
        case wk1::REC_INTEGER: return 2;
        case wk1::REC_NUMBER: return 8;
        default: return 0;
    }
}

const char *checkFormula(const unsigned char *body, size_t length, CellBody &cell) {
    // The head is 15 bytes, and the code length is read only once they are known to be there. A
    // code length of 4 needs a record of at least 19 bytes, and used becomes 19.
    if (length < size_t(kFormulaCode)) return "formula record shorter than its head";
    const int code = wk1::readU16(body + kFormulaCodeLength);
    if (code > wk1::kMaxFormulaCode) return "formula code longer than 1022 bytes";
    if (size_t(kFormulaCode) + size_t(code) > length) return "formula code runs past its record";
    // The program is walked only after its whole length is known to lie inside the body.
    if (programShape(body + kFormulaCode, code) == ProgramShape::truncated)
        return "formula code without its end opcode";
    cell.used = size_t(kFormulaCode) + size_t(code);
    return nullptr;
}

}  // namespace

bool isCellRecord(uint16_t type) {
    return (type >= wk1::REC_BLANK && type <= wk1::REC_FORMULA) || type == wk1::REC_STRING;
}

const char *checkCellBody(uint16_t type, const unsigned char *body, size_t length, CellBody &cell) {
    if (length < size_t(kBodyContent)) return "cell record shorter than its head";
    // The stored 16 bits are taken as signed, so 0xFFFF becomes -1 and is refused below as outside
    // the sheet.
    cell.col = int16_t(wk1::readU16(body + kBodyCol));
    cell.row = int16_t(wk1::readU16(body + kBodyRow));
    if (cell.col < 0 || cell.col >= wk1::kColumns || cell.row < 0 || cell.row >= wk1::kRows)
        return "cell outside the sheet";
    if (type == wk1::REC_FORMULA) return checkFormula(body, length, cell);
    if (type == wk1::REC_LABEL || type == wk1::REC_STRING) {
        // The search stays within the record. "AB" has its NUL at offset 7, so used is 8; with a
        // length of 5 there is nothing to search and the body is refused.
        const void *nul = std::memchr(body + kBodyContent, 0, length - kBodyContent);
        if (!nul) return "text without its NUL";
        cell.used = size_t(static_cast<const unsigned char *>(nul) - body) + 1;
        return nullptr;
    }
    const size_t content = fixedContent(type);
    if (length < size_t(kBodyContent) + content) return "cell record shorter than its value";
    cell.used = size_t(kBodyContent) + content;
    return nullptr;
}

uint64_t valueBits(const unsigned char *body) {
    uint64_t bits;
    // The value starts at offset 5, which need not be aligned for a 64-bit read, hence the copy.
    std::memcpy(&bits, body + kBodyContent, 8);
    return bits;
}

std::string bodyText(const unsigned char *body, size_t used) {
    // Takes off the 5 head bytes and the NUL: a used length of 8 gives 2 characters.
    return std::string(reinterpret_cast<const char *>(body + kBodyContent), used - kBodyContent - 1);
}

std::vector<unsigned char> bodyWithText(const unsigned char *body, const std::string &text) {
    std::vector<unsigned char> out(body, body + kBodyContent);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return out;
}

std::vector<unsigned char> bodyWithProgram(const unsigned char *body,
                                           const std::vector<unsigned char> &program) {
    // The copied 15 bytes include the old code length, which the next line overwrites. That field
    // has 16 bits, so the program must be shorter than 65536 bytes.
    std::vector<unsigned char> out(body, body + kFormulaCode);
    wk1::writeU16(out.data() + kFormulaCodeLength, uint16_t(program.size()));
    out.insert(out.end(), program.begin(), program.end());
    return out;
}

}  // namespace sheetfile::wk1conv
