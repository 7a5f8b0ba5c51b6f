// Criteria of the database @functions: which records of an input range a
// criteria range selects.
//
// The criteria range's first row names fields; each row below it is one
// alternative, met when every condition in it is met (AND across a row,
// OR down the rows). A field is named by label pattern, the input's header
// being the pattern. Labels are compared as stored, prefix included, so a
// criterion matches only labels of its own alignment.
#include <algorithm>
#include <cmath>

#include "CQuire.h"
#include "criteria_plan.h"
#include "engine/alloc.h"
#include "engine/cell_lookup.h"
#include "stack.h"
#include "wk1/opcodes.h"

namespace {

// A formula criterion may itself use a database function whose criteria
// hold that same formula. Each evaluation would start the next, until the
// machine stack ran out; instead a criterion met again while it is being
// evaluated is not met. The chain of criteria being evaluated is short in
// any real sheet, and bounded here for the same reason.
constexpr int kMaxCriteriaNesting = 16;
thread_local const MemCell *gEvaluating[kMaxCriteriaNesting];
thread_local int gNesting = 0;

bool beingEvaluated(const MemCell *cell) {
    for (int i = 0; i < gNesting; ++i)
        if (gEvaluating[i] == cell) return true;
    return false;
}

enum class ErrorKind { None, Err, Na };

// 0x01 is ERR; 0x02 or 0x04 without it is NA.
ErrorKind errorKind(unsigned char flags) {
    if (flags & CELL_ERR) return ErrorKind::Err;
    if (flags & CELL_ERROR_MASK) return ErrorKind::Na;
    return ErrorKind::None;
}

constexpr unsigned char kContentBits = CELL_NUMBER | CELL_FORMULA | CELL_TEXT | CELL_ERROR_MASK;

// A criterion's number is taken as a 16-bit integer the way the logical
// operators take a truth value: truncated through 32 bits, then its low 16
// bits. So 65536 is 0; a NaN or a number beyond 32 bits is 0 too.
bool nonZero16(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
    return uint16_t(uint32_t(int32_t(v)) & 0xFFFF) != 0;
}

}  // namespace

// Criteria rows and columns, and input columns, outside the grid hold no
// cells and are left out, as the list functions leave them out of their
// ranges: a range from a file may reach row and column 32767.
void planCriteria(CQuire &q, const RangeType &input, const RangeType &criteria, CriteriaPlan *plan) {
    plan->input = input;
    plan->criteria = criteria;
    plan->firstRow = std::max(criteria.row1 + 1, 0);
    plan->lastRow = std::min<int>(criteria.row2, wk1::kRows - 1);
    plan->columns = 0;
    // A column past the grid's last has no header: the walk would end there.
    const int last = std::min<int>(criteria.col2, wk1::kColumns - 1);
    for (int c = criteria.col1; c <= last; ++c) {
        short offset;
        if (!q.ssGetColOff(&plan->input, short(c), &plan->criteria, &offset)) break;
        plan->fieldCol[plan->columns++] = short(input.col1 + offset);
    }
}

// A row is met when every planned column's condition is; the column that
// names no field, if any, ends it as met.
bool meetsCriteria(CQuire &q, CriteriaPlan &plan, short recordRow) {
    for (int r = plan.firstRow; r <= plan.lastRow; ++r) {
        bool met = true;
        for (int i = 0; i < plan.columns && met; ++i)
            met = q.ssCellCmp(&plan.input, plan.fieldCol[i], recordRow,
                              short(plan.criteria.col1 + i), short(r)) != 0;
        if (met) return true;
    }
    return false;
}

short CQuire::ssMeetsCriteria(short recordRow, RangeType *input, RangeType *criteria) {
    CriteriaPlan plan;
    planCriteria(*this, *input, *criteria, &plan);
    return meetsCriteria(*this, plan, recordRow) ? 1 : 0;
}

// A column whose header names no field ends the alternative as met: the
// columns after it are not looked at.
short CQuire::ssMeetsRowCriteria(short recordRow, RangeType *input, short criteriaRow,
                                 RangeType *criteria) {
    // A column past the grid's last has no header: the walk would end there.
    const int last = std::min<int>(criteria->col2, wk1::kColumns - 1);
    for (int c = criteria->col1; c <= last; ++c) {
        short offset;
        if (!ssGetColOff(input, short(c), criteria, &offset)) return 1;
        if (!ssCellCmp(input, short(input->col1 + offset), recordRow, short(c), criteriaRow))
            return 0;
    }
    return 1;
}

// The leftmost input column whose header, as pattern, matches the criteria
// header.
short CQuire::ssGetColOff(RangeType *input, short criteriaCol, RangeType *criteria,
                          short *offset) {
    const int first = std::max<int>(input->col1, 0), last = std::min<int>(input->col2, wk1::kColumns - 1);
    for (int c = first; c <= last; ++c) {
        if (ssCellLblCmp(criteriaCol, criteria->row1, short(c), input->row1)) {
            *offset = short(c - input->col1);
            return 1;
        }
    }
    return 0;
}

short CQuire::ssCellLblCmp(short colA, short rowA, short colB, short rowB) {
    const MemCell *b = ssGetCellAddr(colB, rowB);
    if (!b || !(b->Flag & CELL_TEXT) || !b->text) return 0;
    return ssLabelCmp(colA, rowA, b->text);
}

short CQuire::ssMeetsCellCriteria(RangeType *input, short fieldCol, short recordRow,
                                  short criteriaCol, short criteriaRow) {
    return ssCellCmp(input, fieldCol, recordRow, criteriaCol, criteriaRow);
}

// By the kind of the criteria cell, in this order: nothing, an error, a
// formula, a number, a label. A missing record cell meets only the
// conditions that ask for nothing.
short CQuire::ssCellCmp(RangeType *input, short fieldCol, short recordRow, short criteriaCol,
                        short criteriaRow) {
    MemCell *criterion = ssGetCellAddr(criteriaCol, criteriaRow);
    if (!criterion || !(criterion->Flag & kContentBits)) return 1;
    const unsigned char flags = criterion->Flag;
    if (flags & CELL_ERROR_MASK) return ssErrCmp(fieldCol, recordRow, flags & CELL_ERROR_MASK);
    if (flags & CELL_FORMULA) {
        // Written for the first record, the formula is moved down with the
        // record tested, so that its relative references follow it.
        const int row = criteriaRow + (recordRow - (input->row1 + 1));
        return ssFormCmp(criteriaCol, short(row), criterion);
    }
    if (flags & CELL_NUMBER) return ssValcmp(fieldCol, recordRow, criterion->value);
    if ((flags & CELL_TEXT) && criterion->text)
        return ssLabelCmp(fieldCol, recordRow, criterion->text);
    return 1;
}

short CQuire::ssErrCmp(short col, short row, unsigned char errorFlags) {
    const MemCell *cell = ssGetCellAddr(col, row);
    if (!cell) return 0;
    const ErrorKind wanted = errorKind(errorFlags);
    return wanted != ErrorKind::None && errorKind(cell->Flag) == wanted ? 1 : 0;
}

// Met when the formula gives a number that is non-zero as a 16-bit integer.
// Text, ERR, NA, a failed evaluation and a formula that needs its own
// result are not met.
short CQuire::ssFormCmp(short criteriaCol, short evalRow, MemCell *criteriaCell) {
    if (!criteriaCell || criteriaCell->formIndex < 0 || criteriaCell->formIndex >= formTabSize)
        return 0;
    const char *code = formTab[criteriaCell->formIndex].code;
    if (!code) return 0;
    if (gNesting == kMaxCriteriaNesting || beingEvaluated(criteriaCell)) return 0;
    char *text = static_cast<char *>(quirePoolTake(evalstack::kTextBuffer));
    if (!text) {
        sslib_mem_err("ssFormCmp");
        return 0;
    }
    text[0] = '\0';
    ResultType result{TYPE_NUMBER, 0.0, text};
    gEvaluating[gNesting++] = criteriaCell;
    const short status = ssEvalForm(criteriaCol, evalRow, code, &result);
    --gNesting;
    quirePoolGive(text, evalstack::kTextBuffer);
    return status == 0 && result.type == TYPE_NUMBER && nonZero16(result.value) ? 1 : 0;
}
