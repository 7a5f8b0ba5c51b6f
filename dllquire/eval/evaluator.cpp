// The bytecode interpreter: one pass over a formula's postfix program on the
// typed byte stack of stack.h.
//
// A program may come from a file, so its own 16-bit length (bytes 0-1) bounds
// every opcode and operand read: a program that runs out before its end
// opcode fails rather than reading on.
#include <cstring>

#include "CQuire.h"
#include "engine/alloc.h"
#include "engine/labels.h"
#include "evaluator.h"
#include "small_programs.h"
#include "special_values.h"
#include "stack.h"

using namespace evalstack;
using namespace wk1;

namespace {

// The program being run: the next byte to read and the end of the program.
struct Program {
    const unsigned char *pc;
    const unsigned char *end;
    bool has(size_t bytes) const { return size_t(end - pc) >= bytes; }
};

bool runsOut(CQuire &q, const unsigned char *code, const Program &p) {
    q.ssEPrintf("Formula bytecode runs out at byte %d before its end opcode", int(p.pc - code));
    return false;
}

// Reads one encoded cell reference and makes it absolute.
void readReference(CQuire &q, short baseCol, short baseRow, const unsigned char *p, short *col,
                   short *row) {
    *col = short(readU16(p));
    *row = short(readU16(p + 2));
    q.ssAbsCell(baseCol, baseRow, col, row);
}

// Runs the program until its end opcode. False when a step failed; the
// reason has been reported by the step.
bool run(CQuire &q, short col, short row, const unsigned char *code, unsigned char *stack,
         short *top) {
    Program p{code + 2, code + 2 + readU16(code)};
    for (;;) {
        if (!p.has(1)) return runsOut(q, code, p);
        const unsigned char op = *p.pc++;
        switch (op) {
            // OP_NUMBER  operand: double (8)           stack: -- number | ERR
            //            a constant that is no ordinary number (1E400) is ERR,
            //            so that no number entry ever holds one
            case OP_NUMBER: {
                if (!p.has(8)) return runsOut(q, code, p);
                const double value = readDouble(p.pc);
                if (!(isOrdinaryNumber(value) ? pushNumber(q, stack, top, value)
                                              : pushMarker(q, stack, top, ENTRY_ERR)))
                    return false;
                p.pc += 8;
                break;
            }

            // OP_CELL  operand: column, row (2 + 2), relative flag in bit 15
            //                                          stack: -- cell
            case OP_CELL: {
                if (!p.has(4)) return runsOut(q, code, p);
                short c, r;
                readReference(q, col, row, p.pc, &c, &r);
                if (!pushCell(q, stack, top, c, r)) return false;
                p.pc += 4;
                break;
            }

            // OP_RANGE  operand: two corners (4 + 4), kept in the order written;
            //           readers order them            stack: -- range
            case OP_RANGE: {
                if (!p.has(8)) return runsOut(q, code, p);
                short c1, r1, c2, r2;
                readReference(q, col, row, p.pc, &c1, &r1);
                readReference(q, col, row, p.pc + 4, &c2, &r2);
                if (!pushRange(q, stack, top, c1, r1, c2, r2)) return false;
                p.pc += 8;
                break;
            }

            // OP_END  the top entry is the result      stack: unchanged
            case OP_END: return true;

            // OP_PAREN, OP_PLUS  no effect: kept only for writing the text back
            case OP_PAREN:
            case OP_PLUS: break;

            // OP_INTEGER  operand: signed 16-bit (2)   stack: -- integer
            case OP_INTEGER:
                if (!p.has(2)) return runsOut(q, code, p);
                if (!pushInteger(q, stack, top, readI16(p.pc))) return false;
                p.pc += 2;
                break;

            // OP_STRING  operand: text, NUL             stack: -- string
            //            a text over 255 characters is cut, and read past whole
            case OP_STRING: {
                const void *nul = std::memchr(p.pc, 0, size_t(p.end - p.pc));
                if (!nul) return runsOut(q, code, p);
                const unsigned char *stop = static_cast<const unsigned char *>(nul);
                if (!pushString(q, stack, top, reinterpret_cast<const char *>(p.pc),
                                size_t(stop - p.pc)))
                    return false;
                p.pc = stop + 1;
                break;
            }

            // OP_NEGATE  no operand                     stack: b -- result
            // OP_ADD ... OP_POWER  no operand           stack: a b -- result
            case OP_NEGATE:
            case OP_ADD:
            case OP_SUBTRACT:
            case OP_MULTIPLY:
            case OP_DIVIDE:
            case OP_POWER:
                if (q.ssFileArith(stack, top, op) != 0) return false;
                break;

            // OP_EQUAL ... OP_OR  no operand            stack: a b -- integer | NA | ERR
            // OP_NOT  no operand                        stack: b -- integer | NA | ERR
            case OP_EQUAL:
            case OP_NOT_EQUAL:
            case OP_LESS_EQUAL:
            case OP_GREATER_EQUAL:
            case OP_LESS:
            case OP_GREATER:
            case OP_AND:
            case OP_OR:
            case OP_NOT:
                if (q.ssFileLogical(stack, top, op) != 0) return false;
                break;

            // OP_CONCAT  no operand                     stack: a b -- string | ERR
            case OP_CONCAT:
                if (q.ssFileStrCat(stack, top, char(op)) != 0) return false;
                break;

            // OP_NA, OP_ERR  no operand                 stack: -- NA | ERR
            case OP_NA:
            case OP_ERR:
                if (!pushMarker(q, stack, top, op)) return false;
                break;

            // 0x1F-0x79  @function; operand: a count byte, signed, for the
            //            variable-count functions only
            //                                           stack: arg1 ... argN -- result
            // Anything else is illegal.
            default: {
                if (!isFunctionOpcode(op)) {
                    q.ssEPrintf("Illegal opcode `%x'", op);
                    return false;
                }
                int argc = q.argCount[op - kFirstFunction];
                if (argc == WK1_VARARGS) {
                    if (!p.has(1)) return runsOut(q, code, p);
                    argc = int8_t(*p.pc++);  // a count of 128 or more arrives negative
                }
                if (q.ssFileEvalFunc(col, row, stack, top, op, short(argc)) != 0) return false;
                break;
            }
        }
    }
}

// The value of one cell as a formula result.
void cellResult(CQuire &q, short col, short row, ResultType *result) {
    double value;
    char *text;
    unsigned char code = q.ssGetCellValue(col, row, &value, &text);
    result->text[0] = '\0';
    switch (code) {
        case TYPE_ERR: result->type = TYPE_ERR_RESULT; result->value = value; break;
        case TYPE_NA: result->type = TYPE_NA_RESULT; result->value = value; break;
        case TYPE_TEXT:
            result->type = TYPE_TEXT;
            result->value = 0;
            copyBounded(result->text, text, kTextBuffer);
            break;
        default: result->type = code; result->value = value; break;  // number or blank
    }
}

// Turns the top entry into the result; entries below it are ignored.
bool takeResult(CQuire &q, const unsigned char *stack, short top, ResultType *result) {
    if (top == kEmptyTop) {
        q.ssEPrintf("Formula ends with an empty stack");
        return false;
    }
    const unsigned char *e = stack + top;
    switch (entrySize(stack, top) ? e[0] : 0xFF) {
        case ENTRY_NUMBER: result->value = readDouble(e + 1); return true;
        case ENTRY_INTEGER: result->value = readI16(e + 1); return true;
        case ENTRY_STRING:
            result->type = TYPE_TEXT;
            copyBounded(result->text, reinterpret_cast<const char *>(e + 1), kTextBuffer);
            return true;
        case ENTRY_CELL: cellResult(q, readI16(e + 1), readI16(e + 3), result); return true;
        case ENTRY_NA: result->type = TYPE_NA_RESULT; result->value = naDouble(); return true;
        case ENTRY_ERR: result->type = TYPE_ERR_RESULT; result->value = errDouble(); return true;
        default:  // a range, or no entry of a known type
            q.ssEPrintf("Fatal error at return value type");
            return false;
    }
}

}  // namespace

short evalOnStack(CQuire &q, short col, short row, const char *code, ResultType *result) {
    unsigned char *stack = static_cast<unsigned char *>(quirePoolTake(kSize));
    if (!stack) {
        q.sslib_mem_err("ssEvalForm");
        return -1;
    }
    result->type = TYPE_NUMBER;
    short top = kEmptyTop;
    const unsigned char *program = reinterpret_cast<const unsigned char *>(code);
    bool ok = run(q, col, row, program, stack, &top) && takeResult(q, stack, top, result);
    quirePoolGive(stack, kSize);
    return ok ? 0 : 1;
}

short CQuire::ssEvalForm(short col, short row, const char *code, ResultType *result) {
    if (!code) {
        result->type = TYPE_NUMBER;
        result->value = 0;
        return 0;
    }
    if (evalSmallArithmetic(*this, col, row, code, result)) return 0;
    return evalOnStack(*this, col, row, code, result);
}
