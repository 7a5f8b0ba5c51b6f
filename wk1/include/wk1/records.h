// Record types of WK1 worksheet files, shared by the native worksheet file
// (which uses the same numbers and the same cell bodies) and the WK1
// converter. Every record is a 16-bit type, a 16-bit data length, then data.
#ifndef WK1_RECORDS_H
#define WK1_RECORDS_H

namespace wk1 {

enum RecordType : short {
    REC_BOF = 0,           // beginning of file: 16-bit revision
    REC_EOF = 1,           // end of file, no data
    REC_CALCMODE = 2,      // 1 byte: 0xFF automatic, 0 manual
    REC_CALCORDER = 3,     // 1 byte: 0 natural, 1 by column, 0xFF by row
    REC_SPLIT = 4,
    REC_SYNC = 5,
    REC_RANGE = 6,         // 4 x 16-bit: first col, first row, last col, last row
    REC_WINDOW1 = 7,
    REC_COLW1 = 8,
    REC_NAME = 11,         // named range: 16-byte name, 4 x 16-bit corners
    REC_BLANK = 12,        // cell records: format byte, col, row, content
    REC_INTEGER = 13,
    REC_NUMBER = 14,
    REC_LABEL = 15,
    REC_FORMULA = 16,
    REC_PROTECT = 36,      // 1 byte: global protection
    REC_CALCCOUNT = 47,    // 1 byte: iteration count
    REC_STRING = 51,       // text result of the formula record just before
    REC_PASSWORD = 75,     // password-protected worksheet
};

// The body of a WK1 cell record: format byte, column, row, then content.
constexpr int kCellBodyHead = 5;
// Length of the name field of a WK1 name record.
constexpr int kNameFieldSize = 16;
// A name record: the name field, then first column, first row, last column,
// last row (16-bit each).
constexpr int kNameRecordSize = kNameFieldSize + 8;

// The native file's cell records put 11 bytes of cell attributes in front
// of the WK1 cell body, so that bytes 11 onwards are exactly that body.
namespace cellhead {
constexpr int kHostWordA = 0;   // 16-bit
constexpr int kHostWordB = 2;   // 16-bit
constexpr int kReserved = 4;    // written 0
constexpr int kFlags = 5;       // kReadOnlyBit; other bits written 0
constexpr int kHostByteB = 6;
constexpr int kHostByteC = 7;
constexpr int kHostByteD = 8;
constexpr int kHostByteA = 9;
constexpr int kDecimals = 10;
constexpr int kFormat = 11;     // the WK1 cell body starts here
constexpr int kColumn = 12;     // 16-bit, 0-based
constexpr int kRow = 14;        // 16-bit, 0-based
constexpr int kSize = 16;       // content follows
constexpr unsigned char kReadOnlyBit = 0x08;
}  // namespace cellhead

// Data lengths of the native records, as written; a record read may be
// longer than these, never shorter.
constexpr int kSettingLength = 1;                      // types 2, 3, 36, 47
constexpr int kRangeLength = 8;                        // type 6
constexpr int kBlankLength = cellhead::kSize;          // type 12
constexpr int kIntegerLength = cellhead::kSize + 2;    // type 13
constexpr int kNumberLength = cellhead::kSize + 8;     // type 14
constexpr int kTextLengthMin = cellhead::kSize + 1;    // types 15 and 51: text + NUL
constexpr int kFormulaHeadLength = cellhead::kSize + 10;  // type 16: value, code length
constexpr int kMaxFormulaCode = 1022;                  // bytecode after its length field

// The BOF revision of WK1 files, and the range of revisions read as WK1.
constexpr unsigned kWk1Revision = 0x0406;
constexpr unsigned kFirstWk1Revision = 0x0404;

// Display decimals of a cell without attributes of its own.
constexpr int kDefaultDecimals = 2;

// The value a formula cell stores when its result is a text (a NaN); the
// text itself follows in a STRING record.
constexpr unsigned long long kTextResultBits = 0x7FF1000000000000ull;

// The stored values of ERR (+infinity) and NA (-infinity), in number cells
// and as the last value of a formula cell.
constexpr unsigned long long kErrBits = 0x7FF0000000000000ull;
constexpr unsigned long long kNaBits = 0xFFF0000000000000ull;

}  // namespace wk1

#endif
