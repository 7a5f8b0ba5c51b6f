// The @function vocabulary of WK1 formula bytecode: one row per function
// opcode, 0x1F to 0x79, in opcode order.
//
// This list is the only place a function is named. The formula compiler and
// writer read names and argument counts from it, the evaluator builds its
// argument-count table and its dispatch table from it, and the dependency
// walk reads the counts. Adding a function means one row here and one handler
// named ssAt<ID> in the engine.
//
//   X(opcode, ID, "NAME", argc)
//
// ID is the handler suffix (ssAtSUM); NAME is what follows the "@" in formula
// text (@@ has the name "@" and the handler ssAtAT). argc is the fixed number
// of arguments, or WK1_VARARGS when a count byte follows the opcode.
#ifndef WK1_FUNCTIONS_H
#define WK1_FUNCTIONS_H

#include <cstddef>
#include <cstring>

#define WK1_VARARGS 255

#define WK1_FUNCTIONS(X)                 \
    X(0x1F, NA, "NA", 0)                 \
    X(0x20, ERR, "ERR", 0)               \
    X(0x21, ABS, "ABS", 1)               \
    X(0x22, INT, "INT", 1)               \
    X(0x23, SQRT, "SQRT", 1)             \
    X(0x24, LOG, "LOG", 1)               \
    X(0x25, LN, "LN", 1)                 \
    X(0x26, PI, "PI", 0)                 \
    X(0x27, SIN, "SIN", 1)               \
    X(0x28, COS, "COS", 1)               \
    X(0x29, TAN, "TAN", 1)               \
    X(0x2A, ATAN2, "ATAN2", 2)           \
    X(0x2B, ATAN, "ATAN", 1)             \
    X(0x2C, ASIN, "ASIN", 1)             \
    X(0x2D, ACOS, "ACOS", 1)             \
    X(0x2E, EXP, "EXP", 1)               \
    X(0x2F, MOD, "MOD", 2)               \
    X(0x30, CHOOSE, "CHOOSE", WK1_VARARGS) \
    X(0x31, ISNA, "ISNA", 1)             \
    X(0x32, ISERR, "ISERR", 1)           \
    X(0x33, FALSE, "FALSE", 0)           \
    X(0x34, TRUE, "TRUE", 0)             \
    X(0x35, RAND, "RAND", 0)             \
    X(0x36, DATE, "DATE", 3)             \
    X(0x37, NOW, "NOW", 0)               \
    X(0x38, PMT, "PMT", 3)               \
    X(0x39, PV, "PV", 3)                 \
    X(0x3A, FV, "FV", 3)                 \
    X(0x3B, IF, "IF", 3)                 \
    X(0x3C, DAY, "DAY", 1)               \
    X(0x3D, MONTH, "MONTH", 1)           \
    X(0x3E, YEAR, "YEAR", 1)             \
    X(0x3F, ROUND, "ROUND", 2)           \
    X(0x40, TIME, "TIME", 3)             \
    X(0x41, HOUR, "HOUR", 1)             \
    X(0x42, MINUTE, "MINUTE", 1)         \
    X(0x43, SECOND, "SECOND", 1)         \
    X(0x44, ISNUMBER, "ISNUMBER", 1)     \
    X(0x45, ISSTRING, "ISSTRING", 1)     \
    X(0x46, LENGTH, "LENGTH", 1)         \
    X(0x47, VALUE, "VALUE", 1)           \
    X(0x48, STRING, "STRING", 2)         \
    X(0x49, MID, "MID", 3)               \
    X(0x4A, CHAR, "CHAR", 1)             \
    X(0x4B, CODE, "CODE", 1)             \
    X(0x4C, FIND, "FIND", 3)             \
    X(0x4D, DATEVALUE, "DATEVALUE", 1)   \
    X(0x4E, TIMEVALUE, "TIMEVALUE", 1)   \
    X(0x4F, CELLPOINTER, "CELLPOINTER", 1) \
    X(0x50, SUM, "SUM", WK1_VARARGS)     \
    X(0x51, AVG, "AVG", WK1_VARARGS)     \
    X(0x52, COUNT, "COUNT", WK1_VARARGS) \
    X(0x53, MIN, "MIN", WK1_VARARGS)     \
    X(0x54, MAX, "MAX", WK1_VARARGS)     \
    X(0x55, VLOOKUP, "VLOOKUP", 3)       \
    X(0x56, NPV, "NPV", 2)               \
    X(0x57, VAR, "VAR", WK1_VARARGS)     \
    X(0x58, STD, "STD", WK1_VARARGS)     \
    X(0x59, IRR, "IRR", 2)               \
    X(0x5A, HLOOKUP, "HLOOKUP", 3)       \
    X(0x5B, DSUM, "DSUM", 3)             \
    X(0x5C, DAVG, "DAVG", 3)             \
    X(0x5D, DCOUNT, "DCOUNT", 3)         \
    X(0x5E, DMIN, "DMIN", 3)             \
    X(0x5F, DMAX, "DMAX", 3)             \
    X(0x60, DVAR, "DVAR", 3)             \
    X(0x61, DSTD, "DSTD", 3)             \
    X(0x62, INDEX, "INDEX", 3)           \
    X(0x63, COLS, "COLS", 1)             \
    X(0x64, ROWS, "ROWS", 1)             \
    X(0x65, REPEAT, "REPEAT", 2)         \
    X(0x66, UPPER, "UPPER", 1)           \
    X(0x67, LOWER, "LOWER", 1)           \
    X(0x68, LEFT, "LEFT", 2)             \
    X(0x69, RIGHT, "RIGHT", 2)           \
    X(0x6A, REPLACE, "REPLACE", 4)       \
    X(0x6B, PROPER, "PROPER", 1)         \
    X(0x6C, CELL, "CELL", 2)             \
    X(0x6D, TRIM, "TRIM", 1)             \
    X(0x6E, CLEAN, "CLEAN", 1)           \
    X(0x6F, S, "S", 1)                   \
    X(0x70, N, "N", 1)                   \
    X(0x71, EXACT, "EXACT", 2)           \
    X(0x72, APP, "APP", 1)               \
    X(0x73, AT, "@", 1)                  \
    X(0x74, RATE, "RATE", 3)             \
    X(0x75, TERM, "TERM", 3)             \
    X(0x76, CTERM, "CTERM", 3)           \
    X(0x77, SLN, "SLN", 3)               \
    X(0x78, SYD, "SYD", 4)               \
    X(0x79, DDB, "DDB", 4)

namespace wk1 {

constexpr unsigned char kFirstFunction = 0x1F;
constexpr unsigned char kLastFunction = 0x79;
constexpr int kFunctionCount = kLastFunction - kFirstFunction + 1;  // 91

struct FunctionInfo {
    unsigned char opcode;
    const char *name;  // without the leading "@"
    int argc;          // WK1_VARARGS: a count byte follows the opcode
    size_t nameLength;
};

#define WK1_FUNCTION_ROW(op, id, name, count) {op, name, count, sizeof(name) - 1},
inline constexpr FunctionInfo kFunctions[] = {WK1_FUNCTIONS(WK1_FUNCTION_ROW)};
#undef WK1_FUNCTION_ROW

static_assert(sizeof(kFunctions) / sizeof(kFunctions[0]) == kFunctionCount,
              "one row for every function opcode");

constexpr bool rowsInOpcodeOrder() {
    for (int i = 0; i < kFunctionCount; ++i)
        if (kFunctions[i].opcode != kFirstFunction + i) return false;
    return true;
}
static_assert(rowsInOpcodeOrder(), "rows are indexed by opcode - 0x1F");

inline bool isFunctionOpcode(unsigned op) {
    return op >= kFirstFunction && op <= kLastFunction;
}

// The row of a function opcode, or null for any other opcode.
inline const FunctionInfo *functionByOpcode(unsigned op) {
    return isFunctionOpcode(op) ? &kFunctions[op - kFirstFunction] : nullptr;
}

// The row of a function named in text (without "@"), in any letter case,
// or null. `len` is the length of the name in `name`.
inline const FunctionInfo *functionByName(const char *name, size_t len) {
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    for (const FunctionInfo &f : kFunctions) {
        if (f.nameLength != len) continue;
        size_t i = 0;
        while (i < len && upper(name[i]) == f.name[i]) ++i;
        if (i == len) return &f;
    }
    return nullptr;
}

}  // namespace wk1

#endif
