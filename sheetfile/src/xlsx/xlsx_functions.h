// How each @function is written in a workbook formula: one row per function
// of the WK1 vocabulary, with this engine's conventions made explicit where
// the workbook language counts, signs or orders differently.
//
// A template is the workbook formula text with the arguments put in:
//   {0} {1} ...  argument 0, 1, ... (formula order) as written
//   [0] [1] ...  the same argument as an operand: in parentheses unless it
//                is a number, a text, a reference or a call
//   {1-}         arguments 1 to the last, joined with ","
//   {*}          every argument, joined with ","
// A template starting with "!" is a rule the translator applies in code
// (named after the "!"); a null template means the function has no faithful
// equivalent and the cell goes out as its value.
//
// The logical tests give 1 and 0, as the engine does, not the workbook's
// TRUE and FALSE: the texts differ and a TRUE shows as a word.
#ifndef SHEETFILE_XLSX_XLSX_FUNCTIONS_H
#define SHEETFILE_XLSX_XLSX_FUNCTIONS_H

#include "wk1/functions.h"

namespace sheetfile::xlsx {

struct FunctionRule {
    unsigned char opcode;
    const char *xlsx;  // the template, "!rule", or null
};

// Rows in opcode order, 0x1F to 0x79, as in the vocabulary.
inline constexpr FunctionRule kFunctionRules[] = {
    {0x1F, "NA()"},                                   // @NA
    {0x20, "#VALUE!"},                                // @ERR: an error value
    {0x21, "ABS({0})"},                               // @ABS
    {0x22, "TRUNC({0})"},                             // @INT truncates toward zero
    {0x23, "SQRT({0})"},                              // @SQRT
    {0x24, "LOG10({0})"},                             // @LOG is base 10
    {0x25, "LN({0})"},                                // @LN
    {0x26, "PI()"},                                   // @PI
    {0x27, "SIN({0})"},                               // @SIN
    {0x28, "COS({0})"},                               // @COS
    {0x29, "TAN({0})"},                               // @TAN
    {0x2A, "ATAN2({0},{1})"},                         // @ATAN2(x, y): same order
    {0x2B, "ATAN({0})"},                              // @ATAN
    {0x2C, "ASIN({0})"},                              // @ASIN
    {0x2D, "ACOS({0})"},                              // @ACOS
    {0x2E, "EXP({0})"},                               // @EXP
    {0x2F, "MOD({0},{1})"},                           // @MOD: sign of y in both
    {0x30, "CHOOSE([0]+1,{1-})"},                     // @CHOOSE counts from 0
    {0x31, "IF(ISNA({0}),1,0)"},                      // @ISNA
    {0x32, "IF(ISERR({0}),1,0)"},                     // @ISERR: an error but NA
    {0x33, "0"},                                      // @FALSE
    {0x34, "1"},                                      // @TRUE
    {0x35, "RAND()"},                                 // @RAND
    {0x36, "DATE(IF([0]<1900,[0]+1900,{0}),{1},{2})"},  // @DATE: years from 1900, or full
    {0x37, "NOW()"},                                  // @NOW
    {0x38, "PMT({1},{2},-[0])"},                      // @PMT(principal, rate, n)
    {0x39, "PV({1},{2},-[0])"},                       // @PV(payment, rate, n)
    {0x3A, "FV({1},{2},-[0])"},                       // @FV(payment, rate, n)
    {0x3B, "IF({0},{1},{2})"},                        // @IF
    {0x3C, "DAY({0})"},                               // @DAY
    {0x3D, "MONTH({0})"},                             // @MONTH
    {0x3E, "(YEAR({0})-1900)"},                       // @YEAR counts from 1900
    {0x3F, "(INT([0]*10^[1]+0.5)*10^(-[1]))"},        // @ROUND: halves toward +infinity
    {0x40, "TIME({0},{1},{2})"},                      // @TIME
    {0x41, "HOUR({0})"},                              // @HOUR
    {0x42, "MINUTE({0})"},                            // @MINUTE
    {0x43, "SECOND({0})"},                            // @SECOND
    {0x44, "IF(ISNUMBER({0}),1,0)"},                  // @ISNUMBER
    {0x45, "IF(ISTEXT({0}),1,0)"},                    // @ISSTRING
    {0x46, "LEN({0})"},                               // @LENGTH
    {0x47, "VALUE({0})"},                             // @VALUE
    {0x48, "FIXED({0},{1},TRUE)"},                    // @STRING: no separators
    {0x49, "MID({0},[1]+1,{2})"},                     // @MID counts from 0
    {0x4A, "UNICHAR({0})"},                           // @CHAR: a code point
    {0x4B, "UNICODE({0})"},                           // @CODE: a code point
    {0x4C, "(FIND({0},{1},[2]+1)-1)"},                // @FIND counts from 0
    {0x4D, "DATEVALUE({0})"},                         // @DATEVALUE
    {0x4E, "TIMEVALUE({0})"},                         // @TIMEVALUE
    {0x4F, nullptr},                                  // @CELLPOINTER: the engine's cursor
    {0x50, "SUM({*})"},                               // @SUM
    {0x51, "!average"},                               // @AVG: labels count as 0
    {0x52, "!count"},                                 // @COUNT: a single value counts 1
    {0x53, "MIN({*})"},                               // @MIN
    {0x54, "MAX({*})"},                               // @MAX
    {0x55, "!vlookup"},                               // @VLOOKUP
    {0x56, "NPV({0},{1})"},                           // @NPV over a range
    {0x57, "VARPA({*})"},                             // @VAR: population, labels 0
    {0x58, "STDEVPA({*})"},                           // @STD: population, labels 0
    {0x59, "IRR({1},{0})"},                           // @IRR(guess, range)
    {0x5A, "!hlookup"},                               // @HLOOKUP
    {0x5B, "DSUM({0},[1]+1,{2})"},                    // database fields count from 0
    {0x5C, "DAVERAGE({0},[1]+1,{2})"},                // @DAVG
    {0x5D, "DCOUNTA({0},[1]+1,{2})"},                 // @DCOUNT: every non-blank
    {0x5E, "DMIN({0},[1]+1,{2})"},                    // @DMIN
    {0x5F, "DMAX({0},[1]+1,{2})"},                    // @DMAX
    {0x60, "DVARP({0},[1]+1,{2})"},                   // @DVAR: population
    {0x61, "DSTDEVP({0},[1]+1,{2})"},                 // @DSTD: population
    {0x62, "INDEX({0},[2]+1,[1]+1)"},                 // @INDEX(range, column, row), from 0
    {0x63, "COLUMNS({0})"},                           // @COLS
    {0x64, "ROWS({0})"},                              // @ROWS
    {0x65, "REPT({0},{1})"},                          // @REPEAT
    {0x66, "UPPER({0})"},                             // @UPPER
    {0x67, "LOWER({0})"},                             // @LOWER
    {0x68, "LEFT({0},{1})"},                          // @LEFT
    {0x69, "RIGHT({0},{1})"},                         // @RIGHT
    // @REPLACE counts from 0, and a start at or past the end leaves the
    // text as it is (the workbook would append)
    {0x6A, "IF([1]>=LEN({0}),{0},REPLACE({0},[1]+1,{2},{3}))"},
    {0x6B, "PROPER({0})"},                            // @PROPER
    {0x6C, nullptr},                                  // @CELL: the engine's attributes
    {0x6D, "TRIM({0})"},                              // @TRIM
    {0x6E, "CLEAN({0})"},                             // @CLEAN
    {0x6F, "T({0})"},                                 // @S
    {0x70, "N({0})"},                                 // @N
    {0x71, "IF(EXACT({0},{1}),1,0)"},                 // @EXACT
    {0x72, nullptr},                                  // @APP: the host's add-in
    {0x73, "!indirect"},                              // @@: an address held as text
    {0x74, "(([0]/[1])^(1/[2])-1)"},                  // @RATE(fv, pv, n)
    {0x75, "(LN(1+[2]*[1]/[0])/LN(1+[1]))"},          // @TERM(payment, rate, fv)
    {0x76, "(LN([1]/[2])/LN(1+[0]))"},                // @CTERM(rate, fv, pv)
    {0x77, "SLN({0},{1},{2})"},                       // @SLN
    {0x78, "SYD({0},{1},{2},{3})"},                   // @SYD
    {0x79, "DDB({0},{1},{2},{3})"},                   // @DDB
};

static_assert(sizeof(kFunctionRules) / sizeof(kFunctionRules[0]) == wk1::kFunctionCount,
              "one rule for every function opcode");

constexpr bool rulesInOpcodeOrder() {
    for (int i = 0; i < wk1::kFunctionCount; ++i)
        if (kFunctionRules[i].opcode != wk1::kFirstFunction + i) return false;
    return true;
}
static_assert(rulesInOpcodeOrder(), "rules are indexed by opcode - 0x1F");

inline const FunctionRule &functionRule(unsigned char opcode) {
    return kFunctionRules[opcode - wk1::kFirstFunction];
}

// The operators, by opcode: the workbook's symbol, and whether the result
// is a truth value the engine gives as 1 or 0.
struct OperatorRule {
    unsigned char opcode;
    const char *xlsx;  // binary: "{a}" symbol "{b}"; prefix: symbol "{a}"
    bool prefix;
    bool truth;
};

inline constexpr OperatorRule kOperatorRules[] = {
    {0x08, "-", true, false},    {0x17, "+", true, false},   {0x09, "+", false, false},
    {0x0A, "-", false, false},   {0x0B, "*", false, false},  {0x0C, "/", false, false},
    {0x0D, "^", false, false},   {0x0E, "=", false, true},   {0x0F, "<>", false, true},
    {0x10, "<=", false, true},   {0x11, ">=", false, true},  {0x12, "<", false, true},
    {0x13, ">", false, true},    {0x14, "AND", false, true}, {0x15, "OR", false, true},
    {0x16, "NOT", true, true},   {0x18, "&", false, false},
};

inline const OperatorRule *operatorRule(unsigned char opcode) {
    for (const OperatorRule &r : kOperatorRules)
        if (r.opcode == opcode) return &r;
    return nullptr;
}

}  // namespace sheetfile::xlsx

#endif
