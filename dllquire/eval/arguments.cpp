// Reading arguments off the evaluation stack: the one layer through which
// every @function handler takes its values, so that handlers hold only
// their calculation.
#include <algorithm>

#include "CQuire.h"
#include "engine/labels.h"
#include "stack.h"

using namespace evalstack;

// A relative coordinate wraps around the sheet, so a reference one column
// left of column 0 lands on column 255.
short CQuire::ssAbsCell(short baseCol, short baseRow, short *col, short *row) {
    if (uint16_t(*col) & wk1::kRelativeBit) *col = short((baseCol + (*col & 0xFF)) & 0xFF);
    if (uint16_t(*row) & wk1::kRelativeBit) *row = short((baseRow + (*row & 0x1FFF)) & 0x1FFF);
    return 0;
}

namespace {

// The value of one cell, into the operand: a label's text (cut to the
// operand's 256 bytes), or its number, ERR or NA double.
void readCellInto(CQuire &q, OperandType *operand, short col, short row) {
    double value;
    char *text;
    operand->type = q.ssGetCellValue(col, row, &value, &text);
    if (operand->type == TYPE_TEXT)
        copyBounded(operand->text, text, sizeof operand->text);
    else
        operand->value = value;
}

}  // namespace

void CQuire::ssGetArgValue(OperandType *operand, unsigned char *stack, short *pos, char expand) {
    operand->value = 0;
    const int size = entrySize(stack, *pos);
    if (size == 0) {
        // No whole entry here. An unknown type byte inside the stack is
        // stepped over as one byte; anything else ends the reading at the
        // bottom so that no later read can leave the stack.
        operand->type = TYPE_UNUSABLE;
        bool unknownType = insideStack(*pos) && !isEntryType(stack[*pos]);
        *pos = unknownType ? short(*pos + 1) : kEmptyTop;
        return;
    }
    const unsigned char *e = stack + *pos;
    *pos = short(*pos + size);
    switch (e[0]) {
        case ENTRY_NUMBER:
            operand->type = TYPE_NUMBER;
            operand->value = wk1::readDouble(e + 1);
            return;
        case ENTRY_INTEGER:
            operand->type = TYPE_NUMBER;
            operand->value = readI16(e + 1);
            return;
        case ENTRY_STRING:
            operand->type = TYPE_TEXT;
            copyBounded(operand->text, reinterpret_cast<const char *>(e + 1), sizeof operand->text);
            return;
        case ENTRY_CELL:
            operand->col1 = readI16(e + 1);
            operand->row1 = readI16(e + 3);
            readCellInto(*this, operand, operand->col1, operand->row1);
            return;
        case ENTRY_RANGE: {
            short c1 = readI16(e + 1), r1 = readI16(e + 3);
            short c2 = readI16(e + 5), r2 = readI16(e + 7);
            operand->col1 = std::min(c1, c2);
            operand->col2 = std::max(c1, c2);
            operand->row1 = std::min(r1, r2);
            operand->row2 = std::max(r1, r2);
            if (!expand)
                operand->type = TYPE_RANGE;
            else if (c1 == c2 && r1 == r2)
                readCellInto(*this, operand, c1, r1);
            else
                operand->type = TYPE_UNUSABLE;
            return;
        }
        case ENTRY_NA: operand->type = TYPE_NA; return;
        default: operand->type = TYPE_ERR; return;  // ENTRY_ERR: entrySize knows no other
    }
}

unsigned char CQuire::ssGetAllArgs(unsigned char *stack, short *pos, short *types, double *values,
                                   char **texts, short count) {
    OperandType operand;
    for (short i = 0; i < count; ++i) {
        if (values) values[i] = 0;
        char *text = texts ? texts[i] : nullptr;
        if (text) text[0] = '\0';
        ssGetArgValue(&operand, stack, pos, 1);
        types[i] = operand.type;
        if (operand.type == TYPE_TEXT && text) copyBounded(text, operand.text, kTextBuffer);
        if (operand.type == TYPE_NUMBER && values) values[i] = operand.value;
    }
    // The last element is the first argument in formula order: it decides.
    unsigned char verdict = 0;
    for (short i = 0; i < count; ++i)
        if (types[i] == TYPE_NA || types[i] == TYPE_ERR || types[i] == TYPE_UNUSABLE)
            verdict = (unsigned char)types[i];
    return verdict;
}
