// The WK1 body of a cell record (format byte, column, row, content), as WK1
// files and the native file's cell records both carry it. Bodies come from
// files, so each is checked before anything is taken from it.
#ifndef SHEETFILE_WK1_CELL_BODY_H
#define SHEETFILE_WK1_CELL_BODY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sheetfile::wk1conv {

// Offsets in the body.
constexpr int kBodyFormat = 0;
constexpr int kBodyCol = 1;
constexpr int kBodyRow = 3;
constexpr int kBodyContent = 5;
constexpr int kFormulaValue = kBodyContent;           // 8-byte double
constexpr int kFormulaCodeLength = kBodyContent + 8;  // 16-bit program length
constexpr int kFormulaCode = kBodyContent + 10;       // the program

struct CellBody {
    int col = 0;
    int row = 0;
    size_t used = 0;  // bytes of the body that hold the cell; any further bytes are slack
};

// True for the record types whose data is a cell body: 12-16 and 51.
bool isCellRecord(uint16_t type);

// Checks the body of a cell record of `type` (`length` bytes at `body`). On
// success fills `cell` and returns null; otherwise returns what is wrong
// with it: too short for its content, outside 256 x 8192, a text without its
// NUL, or formula code longer than the engine holds, past the record or
// without its end opcode.
const char *checkCellBody(uint16_t type, const unsigned char *body, size_t length, CellBody &cell);

// The bits of the 8-byte value of a checked number or formula body.
uint64_t valueBits(const unsigned char *body);

// The text of a checked label or text-result body (`used` bytes), without
// its NUL.
std::string bodyText(const unsigned char *body, size_t used);
inline const char *bodyTextStart(const unsigned char *body) {
    return reinterpret_cast<const char *>(body + kBodyContent);
}

// The body's head (format byte, column, row) followed by `text` and a NUL.
std::vector<unsigned char> bodyWithText(const unsigned char *body, const std::string &text);

// A checked formula body's head and value followed by `program` and its
// length.
std::vector<unsigned char> bodyWithProgram(const unsigned char *body,
                                           const std::vector<unsigned char> &program);

}  // namespace sheetfile::wk1conv

#endif
