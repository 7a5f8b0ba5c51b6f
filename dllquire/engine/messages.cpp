// The engine's message table, offered to the host by number.
#include "CQuire.h"

namespace {

// Looks up fixed message texts by position: the number a host passes is used directly as the index
// into this array, so 18 gives "Disk full". The order of the entries is therefore part of the
// interface. A text inserted or removed in the middle would shift the number of each one after it,
// while one added at the end leaves the existing numbers alone. The numbers in the trailing
// comments are only a reading aid, and the compiler does not compare them with the positions.
const char *const kMessages[] = {
    "Illegal Opcode",                                 // 0
    "Worksheet full",                                 // 1
    "Not a worksheet file",                           // 2
    "Cannot load Protected worksheets",               // 3
    "No more spreadsheets possible",                  // 4
    "Cant Move or Copy data past wrksht bounds",      // 5
    "Invalid Move",                                   // 6
    "ssMoveCell before Eval",                         // 7
    "Protected Cell",                                 // 8
    "No protected Cell in range",                     // 9
    "Not enough memory to run",                       // 10
    "Out of memory",                                  // 11
    "Error on Printer",                               // 12
    "Invalid matrix",                                 // 13
    "Cannot multiply matrices",                       // 14
    "Cannot invert matrices",                         // 15
    "Justify range full or line too long",            // 16
    "Illegal Cell or range address",                  // 17
    "Disk full",                                      // 18
    "Memory allocation error",                        // 19
    "Row borders exceed page length",                 // 20
    "Column borders exceed page width",               // 21
    "Column border is too wide",                      // 22
    "Not an implemented function",                    // 23
    "Unknown return type",                            // 24
    "***STACK OVERFLOW IN FORMULA EVALUATION",        // 25
    "Fatal error",                                    // 26
    "free list is damaged",                           // 27
    "spreadsheet partially loaded",                   // 28
    "Cell entry intact, no memory for cell",          // 29
    "Break",                                          // 30
    "Unrecognized key range name",                    // 31
    "Invalid number input",                           // 32
    "File does not exist",                            // 33
    "Not enough memory to load entire file",          // 34
    "Unable to Create or find file",                  // 35
    "for PRNFOOTER",                                  // 36
    "for PRNHEADER",                                  // 37
    "Range not found in worksheet",                   // 38
    "WKS saving file",                                // 39
    "Directory does not exist",                       // 40
    "Could not reset back to Directory",              // 41
    "Unknown cell type",                              // 42
    "Unknown open type",                              // 43
    "Unknown record type",                            // 44
    "Primary key not in Sort Range",                  // 45
    "Secondary key not in Sort Range",                // 46
    "Not enough memory for sorting",                  // 47
    "Too few observations",                           // 48
    "No Input column specified",                      // 49
    "Cannot Insert row",                              // 50
    "No output range specified",                      // 51
    "Input range must start with format line",        // 52
    "invalid format line",                            // 53
    "Matrices incompatible for multiplication",       // 54
    "Press <ESC> to continue",                        // 55
    "Error",                                          // 56
    "Unknown Error type",                             // 57
    "Wrong mode type",                                // 58
};

// Dividing the array's bytes by those of one pointer gives the number of entries whatever the
// pointer width. It is an exclusive bound: with 59 entries the last valid number is 58.
constexpr int kMessageCount = sizeof(kMessages) / sizeof(kMessages[0]);
// Stops the build when the table's length changes without this figure. It also catches a lost
// comma, which would join two neighbouring literals into one entry and leave 58. Two swapped texts
// keep the count and pass unnoticed.
static_assert(kMessageCount == 59, "the message table holds 59 texts");

}  // namespace

// The texts are constants; the interface hands them out as char * for the
// hosts written against it, which only read them.
char *CQuire::ssGetString(int number) {
    // The number is signed, so both ends need the test: -1 would read before the array and 59 just
    // past it. Both give null, which a caller must be ready for.
    if (number < 0 || number >= kMessageCount) return nullptr;
    // The cast changes only the pointer's type and copies nothing. The caller receives the literal
    // itself, which has static storage, so it must not be freed, and writing through the pointer
    // is undefined behaviour.
    return const_cast<char *>(kMessages[number]);
}
