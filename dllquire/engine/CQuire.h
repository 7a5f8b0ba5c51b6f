// CQuire: the spreadsheet calculation engine.
//
// One engine object carries one open worksheet: its sparse cell store, the
// shared formula table, the calc table of formula cells, the worksheet
// settings and the argument-count table of the evaluator. Every public
// operation is a method of the class; a few services are free functions.
//
// Conventions of the interface:
//   - Coordinates are 0-based (column 0-255, row 0-8191), column first,
//     except in the grid exchange methods, which take the grid's 1-based
//     numbers.
//   - No exception leaves a method. Cell and grid methods return 1 for
//     success and 0 for failure (-1 when memory ran out storing a text or a
//     formula); evaluation returns 0 for success; file methods return 0 or a
//     negative value; pointers are null on failure.
//   - Texts pass through caller buffers of fixed sizes: 256 bytes for
//     evaluation texts, 2048 for formula texts, 1024 for display texts.
//   - The host uses one engine from one thread at a time and serialises the
//     operations that touch process-wide state (the registry of engines, the
//     shared number-display buffer).
#ifndef CQUIRE_H
#define CQUIRE_H

#include <stddef.h>
#include <stdint.h>

#include "wk1/functions.h"

#if defined(_WIN32)
#  if defined(DLLQUIRE_BUILD)
#    define QUIRE_API __declspec(dllexport)
#  else
#    define QUIRE_API __declspec(dllimport)
#  endif
#else
#  define QUIRE_API __attribute__((visibility("default")))
#endif

struct lfile;        // record handle of the worksheet-file library
struct roster_list;  // keyed list of the registry library
struct MemCell;

// ---- shared records ------------------------------------------------------

// A rectangle of cells: first column, first row, last column, last row.
struct RangeType {
    short col1;
    short row1;
    short col2;
    short row2;
};

// What an .xlsx export wrote: cells, formulas that recalculate in the
// workbook, formulas written as their value (no faithful workbook form; the
// first one's address), and range names the workbook could not take.
struct XlsxExportSummary {
    long cells;
    long liveFormulas;
    long valueFormulas;
    long namesSkipped;
    char firstValueCell[16];
};

// Results of sslib_export_to_XLSX.
enum : short {
    XLSX_EXPORT_OK = 0,
    XLSX_EXPORT_WRITE_FAILED = -2,  // the file could not be written whole
    XLSX_EXPORT_NO_SHEET = -3,
    XLSX_EXPORT_NO_MEMORY = -4,
    XLSX_EXPORT_UNAVAILABLE = -7,   // this build has no .xlsx writer
};

// A cell's attribute bytes. The engine reads only `decimals`; the rest
// belong to the host and are saved with the cell.
struct CELL_ATTR {
    uint16_t hostWordA;
    uint16_t hostWordB;
    unsigned char decimals;
    unsigned char hostByteA;
    unsigned char hostByteB;
    unsigned char hostByteC;
    unsigned char hostByteD;
    unsigned char hostByteE;  // not saved with the file
};

// One cell as the host grid sees it.
struct GRIDCELL {
    char text[2048];
    unsigned char Flag;
    CELL_ATTR attr;
};

// MemCell::Flag bits.
enum : unsigned char {
    CELL_NUMBER = 0x80,    // `value` holds a number
    CELL_FORMULA = 0x40,   // the cell holds a formula; `value` is its last result
    CELL_TEXT = 0x20,      // `text` points to the cell's own text
    CELL_UPDATED = 0x10,   // changed since the host last fetched it
    CELL_READONLY = 0x08,  // for the host; loaded and saved with the cell
    CELL_ERROR_MASK = 0x07,
    CELL_ERR = 0x01,
    CELL_NA = 0x02,
};

// One existing cell.
struct MemCell {
    union {
        double value;  // the number, or a formula's last number
        char *text;    // with CELL_TEXT: the cell's text, prefix character first
    };
    short formIndex;           // formula-table index; -1 = no formula
    unsigned short calcIndex;  // calc-table entry; 0 = none
    unsigned char format;      // display format byte; 0xFF = default
    unsigned char Flag;
    CELL_ATTR attr;
};

// 32 cell slots of one row inside a 32-column band.
struct row_cell {
    MemCell *cells[32];
};

// 64 row slots of one 64-row by 32-column region.
struct block_ptr {
    row_cell *rows[64];
};

// The open worksheet: a fixed directory of regions and the sheet's ranges.
struct spreadsheet {
    block_ptr *blocks[8 * 128];  // entry (col / 32) * 128 + row / 64
    char *fileName;              // heap copy owned by the sheet, or null
    RangeType *fileRange;        // the range as loaded
    RangeType *sheetRange;       // the used range, widened by every new cell
    lfile *file;                 // record handle of the last file operation
    void *reserved;
    short reservedCount;         // set at creation (1), never read
    unsigned char reservedProtect;
    unsigned char reservedMode;
    unsigned char reservedOrder;
};

// One formula-table entry: bytecode shared by every cell that holds it.
struct FormEntry {
    uint16_t refCount;  // cells naming this entry; 0 = free slot
    uint16_t length;    // bytes of `code`, its 2-byte length prefix included
    char *code;         // heap copy of the bytecode, or null
};

// CalcEntry::flag bits.
enum : unsigned char {
    CALC_DIRTY = 0x01,    // needs recalculation
    CALC_ORDERED = 0x04,  // visited by the current ordering pass
    CALC_FREE = 0x08,     // on the free list
};

// One formula cell in the calc table's order list.
struct CalcEntry {
    short row;
    unsigned char col;
    unsigned char flag;
    short next;    // next entry of the order list or the free list; 0 = end
    short parent;  // the entry that pulled this one forward in the last ordering
};

// The calc table: entry 0 heads the order list.
struct CalcType {
    short CTblEntrys;  // entries in CalcTable, entry 0 included
    short freeHead;    // first free entry; 0 = none
    short ToOrder;     // 1 = order before the next recalculation
    short circular;    // first entry met on a circular reference; 0 = none
    CalcEntry *CalcTable;
};

// Evaluation type codes, on the stack and in results.
enum : unsigned char {
    TYPE_BLANK = 0,     // an empty or missing cell; in a handler result: a number
    TYPE_ERR_RESULT = 1,
    TYPE_NA_RESULT = 2,
    TYPE_RANGE = 2,
    TYPE_STRING = 6,    // handler results only; same as TYPE_TEXT
    TYPE_UNUSABLE = 7,  // makes the evaluation fail
    TYPE_TEXT = 32,
    TYPE_NUMBER = 128,
    TYPE_NA = 253,
    TYPE_ERR = 254,
    TYPE_TEXT_MARKER = 255,
};

// A formula or handler result. `text` is a buffer of at least 256 bytes
// supplied by whoever supplies the record.
struct ResultType {
    unsigned char type;
    double value;
    char *text;
};

// One argument read off the evaluation stack.
struct OperandType {
    union {
        double value;
        char text[256];
    };
    short col1;
    short row1;
    short col2;
    short row2;
    unsigned char type;
};

// A calendar date and a time of day.
struct ssdate {
    unsigned char day;
    unsigned char month;
    short year;  // the full year
};

struct sstime {
    unsigned char hour;
    unsigned char minute;
    unsigned char second;
    unsigned char reserved;
};

struct FormulaTableIndex;  // lookup aids beside the formula table
struct CalcTableIndex;     // lookup aids beside the calc table

// ---- the engine ----------------------------------------------------------

class QUIRE_API CQuire {
public:
    // Fields, in this order; hosts read them directly.
    spreadsheet *cacheSheet;  // sheet for which the one-cell cache is valid
    MemCell *cacheCell;       // the cached cell; null after it was deleted
    short cacheCol;           // also the cell pointer read by @CELLPOINTER
    short cacheRow;
    char version[20];         // version text of the worksheet file
    spreadsheet *sheet;       // the open worksheet, or null
    CalcType *Recalc;         // the calc table
    FormEntry *formTab;       // the formula table
    short formTabSize;        // capacity of formTab, in entries
    short formTabCount;
    int32_t fileContext;      // handed to wksfe, wksfr and wkslr
    unsigned char protect;    // global protection
    unsigned char calcMode;   // 0xFF automatic, 0 manual
    unsigned char calcOrder;  // 0 natural, 1 by column, 0xFF by row
    short CalcCount;          // recalculation passes
    RangeType usedRange;      // the worksheet range
    int32_t argCount[wk1::kFunctionCount];  // per function opcode - 0x1F; 255 = count byte

    // ---- engine object and diagnostics ----
    // A new engine registers itself and holds no sheet; destruction
    // unregisters it and leaves the sheet alone (close it first).
    CQuire();
    ~CQuire();
    CQuire(const CQuire &) = delete;
    CQuire &operator=(const CQuire &other);  // shallow: both then share the sheet

    // The open sheet's file name; null without a sheet or before it was loaded or saved.
    char *sslib_get_filename();
    // Names the sheet's file (a sheet built from text has none); linked
    // references are looked up beside it. 1, or 0 without a sheet or memory.
    short sslib_set_filename(const char *name);
    void ssEPrintf(const char *format, ...);  // the error sink: formats the message, shows nothing
    void ssDebug(const char *format, ...);    // appends the message and a line feed to ss_debug.rpt
    void sslib_beep();                        // the system's default beep
    // Beeps and shows the out-of-memory alert (the routine is not shown);
    // the failing operation then returns its own failure.
    void sslib_mem_err(const char *routine);
    char *ssGetString(int number);  // message 0-58 of the fixed message table; null for any other

    // ---- cell store ----
    // The cell methods need an open sheet and a valid address (column 0-255,
    // row 0-8191); a cell pointer is null for none.
    spreadsheet *sslib_new();  // a new empty sheet, also the open one; null when memory ran out
    void sslib_close();        // releases the open sheet, its formula table and calc table
    short ssDelAllCells();     // as sslib_close and empties the one-cell cache; always 1
    MemCell *ssCreateCell(short col, short row);  // a new empty cell, replacing any cell there
    MemCell *ssGetCellAddr(short col, short row);  // the cell, through the one-cell cache
    short ssDeleteCell(short col, short row);  // as ssDelContents: 1 when a cell went, 0 for none
    short sslib_col_row_ok(short col, short row);   // 1 when the address is valid, else 0
    void sslib_update_range(short col, short row);  // widens the sheet's and the used range to it
    // A new empty sheet with its formula and calc tables, stored in `sheet`;
    // the argument is not read. Null when memory ran out.
    spreadsheet *sslib_alloc_spreadsheet_header(spreadsheet *unused);
    block_ptr *sslib_alloc_one_block();  // 64 null row slots, or null
    row_cell *sslib_alloc_one_row();     // 32 null cell slots, or null
    MemCell *sslib_alloc_one_cell();     // an empty cell (no formula, default format, 2 decimals)
    // Releases the formula table, the calc table and, when given, the sheet.
    void sslib_free_spreadsheet(spreadsheet *sheetToFree);
    void sslib_free_one_row(row_cell *row);   // the row and its cells; null is ignored
    void sslib_free_one_cell(MemCell *cell);  // the cell and its text; null is ignored
    row_cell *sslib_get_row_ptr(spreadsheet *s, short col, short row);  // the row slot holding it
    MemCell *sslib_get_cell_ptr(spreadsheet *s, short col, short row);  // the cell of sheet s
    MemCell *sslib_get_cell_addr(short col, short row);  // the cell, bypassing the cache
    MemCell *sslib_create_cell(short col, short row);    // as ssCreateCell, cache not updated
    void sslib_del_one_cell(short col, short row);       // removes and frees the cell
    void sslib_del_all_cells();                          // as sslib_close
    // The end cell (last used row, the column before the last used one):
    // as an address text (16 bytes), or as a 1-based row and column.
    void sslib_get_end_cell(char *text);
    void sslib_get_end_cell(short *row, short *col);

    // ---- cell contents and formula table ----
    // A put creates the cell when needed and marks it updated: 1, or 0 when
    // the cell could not be created. A get of a missing cell gives 0.
    short ssPutValue(short col, short row, double value);  // text dropped; formula bits kept
    // Stores a copy with "'" in front unless it starts with a prefix (' " ^);
    // -1 when memory for the text ran out.
    short ssPutLabel(short col, short row, const char *text);
    // Stores the bytecode in the formula table and enters the cell in the calc
    // table; the previous result stays until evaluated. 1 also for null code.
    short ssPutCellFormulaBin(short col, short row, const char *code);
    short ssPutBlank(short col, short row);        // an empty cell in place of the contents
    short ssDelContents(short col, short row);     // deletes the cell: 1, or 0 when there was none
    short ssPutDecimal(short col, short row, unsigned char decimals);   // the decimals shown
    short ssGetDecimal(short col, short row, unsigned char *decimals);  // creates; 2 when it can't
    short ssPutCellFlag(short col, short row, unsigned char flag);  // the byte stored, or 0
    short ssGetCellFlag(short col, short row);      // the cell's Flag byte
    short ssGetRecalcIndex(short col, short row);   // a formula cell's calc-table entry, else 0
    char *ssGetCellFormulaBin(short col, short row);  // the formula's bytecode, or null
    // 1 for a number without error: truncated and held to 16 bits, or as it is.
    short ssGetCellInt(short col, short row, short *out);
    short ssGetCellDbl(short col, short row, double *out);  // 1 for a number without error
    short ssGetCellLabel(short col, short row, char *out);  // out: 256 bytes; 1 for a text
    short ssGetCellFormulaStr(short col, short row, char *out);  // out: 2048 bytes; 1 for a formula
    double ssGetValue(short col, short row);     // the number, or 0.0
    double ssGetValueMod(short col, short row);  // the number, or 1e38
    // The evaluator's reader: 0 no cell, 254 ERR, 253 NA, 32 text (prefix
    // skipped; *text), 128 number (*value).
    unsigned char ssGetCellValue(short col, short row, double *value, char **text);
    short ssAddToFormTbl(const char *code);  // the formula-table index of the bytecode, or -1
    short sslib_alloc_form_tab();            // grows the formula table: 0, or -1 (unchanged)

    // ---- grid exchange (1-based coordinates) ----
    // Stores the grid text: a formula with mode 1 (mode -1: a text starting
    // with @, + or "("), else a number or a label; the attributes stay. 1 a
    // formula stored; 0 a number, a label or nothing (empty text); -1 refused or failed.
    short sslib_put_data_into_SS(short col, short row, GRIDCELL *cell, short mode);
    // The display text (prefix removed), Flag and attributes; all zero without a cell.
    void sslib_get_data_from_SS(short col, short row, GRIDCELL *cell);
    // As sslib_get_data_from_SS when the cell changed since last fetched (1,
    // the mark cleared); else 0 and the record untouched.
    short sslib_get_updated_cell(short col, short row, GRIDCELL *cell);
    // out: 1024 bytes: the formula text of a formula cell, else the display text.
    void sslib_get_data_from_SS_for_disp(short col, short row, char *out);
    // A cell's display text: "ERR", a number with its decimals (a buffer shared
    // by every engine, valid until the next call), its text; null for none.
    char *sslib_get_data_from_SS_cell(MemCell *cell);
    short sslib_get_double_from_SS(short col, short row, double *out);  // 1 for a number; else 0.0
    // Copies the stored text (prefix kept) into `size` bytes; 1, or 0 for no
    // text or, with noFormulas, a formula cell.
    short sslib_get_label_from_SS(short col, short row, char *out, short size, short noFormulas);
    // The formula text into `size` bytes: 1, or 0 when the cell holds no formula.
    short sslib_get_formula_from_SS(short col, short row, char *out, short size);
    int sslib_is_formula(short col, short row);  // 1 when the cell holds a formula
    int sslib_is_formulastr(const char *text);   // 1 when the text starts with @ + ( or $letter
    short sslib_is_double(const char *text, double *out);  // 1 when the whole text is a number
    // Sets the decimals of every cell of the range, creating cells, except
    // where a cell's decimals are 100 or more.
    void sslib_put_decimal(short col1, short row1, short col2, short row2,
                           unsigned char decimals);
    // Copies the attributes into the cell (created when needed) and sets the
    // low 8 bits of flagBits in its Flag.
    void sslib_put_cell_attr(short col, short row, CELL_ATTR *attr, unsigned int flagBits);
    // The cell's attributes and Flag (flags may be null); without a cell zero
    // with 2 decimals, flags 0.
    void sslib_get_cell_attr(short col, short row, CELL_ATTR *attr, unsigned int *flags);
    int sslib_is_readonly(short col, short row);  // 1 when the cell's read-only bit is set
    int sslib_is_readonly(MemCell *cell);  // 0 for null
    void sslib_set_readonly(short col, short row, int on);  // sets or clears it; no cell, no-op
    void sslib_set_readonly(MemCell *cell, int on);  // null is ignored
    // Copies a cell of `source` (may be this engine) here, formula, format,
    // Flag and attributes; hostWordA is zeroed unless kept. 1, or 0 on failure.
    int sslib_copy_one_cell(CQuire *source, short srcCol, short srcRow, short dstCol,
                            short dstRow, int keepHostWordA);
    // Copies only the value (a formula's result) and keeps the destination's
    // attributes and read-only bit. 1, or 0 on failure.
    int sslib_copy_one_cell_value_only(CQuire *source, short srcCol, short srcRow,
                                       short dstCol, short dstRow);

    // ---- formula entry and cell evaluation ----
    // Compiles the formula text, evaluates it and stores both in the cell: 1,
    // or 0 when the text is no formula or storing failed.
    short ssStrToFormula(short col, short row, char *text);
    // As ssStrToFormula, the value also in `result` (text: 256 bytes); the
    // cell is written only when `store` is non-zero. 1, or 0.
    short ssCalcForm(short col, short row, char *text, ResultType *result, char store);
    // Replaces the cell's contents by the formula `code` and its result, or
    // by the plain number when `code` is value-only.
    void ssPutResult(short col, short row, ResultType *result, char *code);
    // Evaluates the cell's formula and stores the result: 0, also with no
    // formula; non-zero on failure, the cell keeping its previous result.
    short ssEvalCellValue(short col, short row);
    void ssFormToStr(short col, short row, short index, char *out);  // out: 2048 bytes
    void ssFormUpr(char *text);    // upper-cases in place, string constants left alone
    // Rewrites in place: a trailing % as /100, @TODAY() alone, an @CELL cell argument as a range.
    void ssAtSpecial(char *text);
    double ssEvalFormula(char *text);  // the value of a formula text; no cell is touched
    int ssSpecial(int number);         // reports the number to the error sink; always 1

    // ---- evaluator core ----
    // Evaluates bytecode against its base cell (col, row) into `result`,
    // whose text buffer the caller supplies: 0, 1 when the evaluation failed,
    // -1 without memory for the stack. Null code is the number 0.
    short ssEvalForm(short col, short row, const char *code, ResultType *result);
    // Decodes a relative cell reference against the base cell in place; always 0.
    short ssAbsCell(short baseCol, short baseRow, short *col, short *row);
    // Reads the stack entry at *pos into operand and moves *pos past it;
    // `expand` reads a range as the single value it stands for.
    void ssGetArgValue(OperandType *operand, unsigned char *stack, short *pos, char expand);
    // Reads `count` entries (ranges expanded; element 0 the last argument)
    // into parallel arrays (texts: 256 bytes each; values, texts may be
    // null): 0, or the deciding type code 253, 254 or 7.
    unsigned char ssGetAllArgs(unsigned char *stack, short *pos, short *types, double *values,
                               char **texts, short count);
    double ssErrValue(unsigned char code);  // the double of code 254 (ERR), 253 (NA), 255 (text)

    // ---- operators ----
    // Pop the operands and push the result: 0, 7 for an unusable operand
    // (nothing pushed), -1 (logical only) without memory.
    short ssFileArith(unsigned char *stack, short *top, unsigned char opcode);    // 0x08-0x0D
    short ssFileLogical(unsigned char *stack, short *top, unsigned char opcode);  // 0x0E-0x16
    short ssFileStrCat(unsigned char *stack, short *top, char opcode);            // 0x18

    // ---- function dispatch ----
    // Runs the handler of a function opcode on `argc` stacked arguments and
    // pushes its result: 0, 7 unusable argument, 254 unknown opcode, -1 without memory.
    short ssFileEvalFunc(short col, short row, unsigned char *stack, short *top,
                         unsigned char opcode, short argc);

    // The @function handlers, one per row of the WK1 function table:
    // ssAtNA, ssAtERR, ssAtABS, ... ssAtAT (@@), ... ssAtDDB.
#define QUIRE_DECLARE_HANDLER(op, id, name, count) \
    short ssAt##id(unsigned char *stack, short *top, short argc, ResultType *result);
    WK1_FUNCTIONS(QUIRE_DECLARE_HANDLER)
#undef QUIRE_DECLARE_HANDLER
    short ssAtUSER(unsigned char *stack, short *top, short argc, ResultType *result);  // NA

    // ---- lookup and reference support ----
    // Answers an @CELL attribute for the cell: a type code in *code and the
    // number in *value or the text in buf (256 bytes) or *text.
    void ssCellInfo(const char *attribute, short col, short row, char **text, double *value,
                    char *buf, short *code);
    char *ssCellAddr(char *buf, short col, short row);  // buf holding $A$1; returns buf
    // The first label equal to key down the range's first column (direction
    // 0: its row) or along its first row (1: its column), or -1.
    short ssLblSearch(RangeType *range, const char *key, unsigned short direction);

    // ---- financial support ----
    // The values of a one-row or one-column range in a new array the caller
    // frees, and their count: 0, or 254 for another shape or without memory.
    short ssMakeValArray(RangeType *range, double **values, short *count);
    // The net present value of a one-row or one-column range: 0, or 254.
    short ssGetNPV(double rate, RangeType *range, double *result);
    double ssAbsVal(double x);  // |x|

    // ---- date and time ----
    // Serial numbers count days from 1 = 1900-01-01; the time is the fraction.
    // Results are 0 for success and 1 when refused.
    short ssToDateNumber(short day, short month, short year, double *out);  // year since 1900
    short ssToTimeFraction(short hour, short minute, short second, double *out);  // the fraction
    short ssDayMonthYear(double serial, short *day, short *month, short *year);  // the full year
    void ssSecMinHour(double serial, short *second, short *minute, short *hour);  // of the fraction
    short ssToDate(double serial, short code, char *out);  // out: 12 bytes; the date in format code
    short ssToTime(double serial, short code, char *out);  // out: 12 bytes; the time in format code
    short ssStrToDMY(const char *text, short *day, short *month, short *year);  // year since 1900
    short ssStrToHMS(const char *text, short *second, short *minute, short *hour);
    // One field of a date or time text into *value: 1 when it is valid, else 0
    // (the opposite sense of the calls above).
    short ssStrToDay(const char *field, short *value);    // below 32
    short ssStrToMonth(const char *field, short *value);  // also "Jan".."Dec"
    short ssStrToYear(const char *field, short *value);   // since 1900; empty: the current year
    short ssStrToHour(const char *field, short *value);    // at most 24
    short ssStrToMinute(const char *field, short *value);  // at most 60
    short ssStrToSecond(const char *field, short *value);  // at most 60
    void ssGetDate(ssdate *date);  // today's local date
    void ssGetTime(sstime *time);  // the local time now

    // ---- text routines ----
    // A destination holds 256 bytes and takes at most 255 and whole UTF-8
    // characters; starts, counts and positions are in characters.
    void ssTrim(const char *source, char *dest);  // no outer spaces, inner runs of spaces as one
    // The 0-based position of `search` in `text` at or after start; -1 for none or empty search.
    int ssFindLoc(const char *search, const char *text, int start);
    // `source` with `count` characters at `start` replaced by newText.
    void ssReplaceStr(const char *source, int start, int count, char *dest, const char *newText);
    void ssProper(const char *source, char *dest);  // words after blanks capitalised, rest lower
    void ssRepeat(const char *source, char *dest, int count);  // count copies, at least one, <= 240
    void ssStripQuote(const char *source, char *dest);  // without double-quote characters
    char *ssStrcatch(char *text, unsigned char character);  // appends one character; returns text
    void ssFillChar(char *buffer, char character, int length);  // `length` copies; 0: unchanged

    // ---- database criteria ----
    // Non-zero when the record row of the input range meets the criteria.
    short ssMeetsCriteria(short recordRow, RangeType *input, RangeType *criteria);  // any row
    short ssMeetsRowCriteria(short recordRow, RangeType *input, short criteriaRow,
                             RangeType *criteria);  // every cell of one criteria row
    // The offset from the input's first column of the field the criteria column names.
    short ssGetColOff(RangeType *input, short criteriaCol, RangeType *criteria, short *offset);
    short ssCellLblCmp(short colA, short rowA, short colB, short rowB);  // A's label matches B's
    short ssMeetsCellCriteria(RangeType *input, short fieldCol, short recordRow,
                              short criteriaCol, short criteriaRow);  // as ssCellCmp
    short ssCellCmp(RangeType *input, short fieldCol, short recordRow, short criteriaCol,
                    short criteriaRow);  // the record's field cell meets the criteria cell
    short ssErrCmp(short col, short row, unsigned char errorFlags);  // an error of the same kind
    // The criteria formula, moved to the record's row, evaluates non-zero.
    short ssFormCmp(short criteriaCol, short evalRow, MemCell *criteriaCell);

    // ---- calc table and ordering ----
    // A new calc table holding entry 0, stored in `Recalc`; the argument is
    // not read. Null when memory ran out.
    CalcType *sslib_alloc_recalc_header(CalcType *unused);
    short sslib_alloc_recalc_tab();             // adds one entry: 0, or -1
    short ssAddToCalcTbl(short col, short row);  // the cell's new entry, or 0 on failure
    // Takes the cell out of the calc table; returns what its calcIndex becomes (0 once removed).
    short ssDelInCalcTbl(short col, short row, short hint);
    void ssCellToCalc(short col, short row);  // marks the formulas that read the cell dirty
    void ssOrderCalcTbl();  // orders the list so every formula follows the cells it reads
    // Moves the entries `node` reads, then `node`, in front of `current`, after
    // `prev`; returns the new prev.
    short ssMoveRecalcNode(short node, short current, short prev);
    // The cell and range references of the cell's formula, as 16-bit values
    // from the second byte of each buffer: 1, or 0 (counts not written).
    short ssGetReferedCells(short col, short row, char *cells, char *ranges, short *cellCount,
                            short *rangeCount);
    // 1 when the formula of (col, row) reads the target cell, also through a range.
    short ssIsCellRefered(short col, short row, short targetCol, short targetRow);

    // ---- recalculation ----
    // Recalculates the sheet, in full (ordered anew) or only what changed; always 1.
    short sslib_recalc(short full);
    void ssRecalc(short full);  // as sslib_recalc without reordering a full one
    void ssRecalcFullTbl();     // every formula, CalcCount passes, in calcOrder
    void ssRecalcUpdCells();    // the dirty formulas and those that read them
    // Evaluates the formulas of the range, `passes` times, by row (order 255)
    // or by column: 0, or the first failure of ssEvalCellValue.
    short ssRecalcCells(RangeType *range, short passes, short order);
    void ssPrintCalcTbl();                  // appends the calc table to calc.tab
    void ssCalcTblError(const char *label);  // reports the table and recalculates in list order

    // ---- addresses ----
    // Address texts: a cell A1 ($ before an absolute part), a range A1..B2, or
    // a range name. A written cell takes at most 7 bytes ($ form: 9), a range 15.
    // Reads an address: the character after it, or null when the text starts with none.
    char *ssStrToCell(char *text, short *col, short *row);
    // Reads a range or range name, rewriting the text in place; `strip` masks
    // the result to the grid. The position after it, or null.
    char *ssStrToRange(char *text, RangeType *range, short strip);
    char *ssAbsCellToStr(char *buf, short col, short row);  // buf holding e.g. IV8192
    // buf (9 bytes) holding the reference against the base cell: $A$1 or B3.
    char *ssCellToStr(char *buf, short col, short row, short baseCol, short baseRow);
    void ssRangeToStr(RangeType *range, char *buf);  // A1, or A1..B2 when the corners differ
    void ssOrderRange(RangeType *range);  // first column and row no greater than the last
    void ssFixRange(RangeType *range);    // as ssOrderRange, widening the used range to it
    short ssSameRow(RangeType *range);    // 1 when the range is one row
    short ssSameCol(RangeType *range);    // 1 when the range is one column
    // 1 when the cell lies in the range (inclusive), a null range or one whose last column is -1.
    short sslib_in_range(RangeType *range, short col, short row);
    // The cell at the column headed colLabel and the row labelled rowLabel: 1 when both found.
    int ssLabelToCell(const char *colLabel, const char *rowLabel, short *col, short *row);
    // The column header and row label of the cell: 1 when both exist.
    int ssCellToLabel(char *colLabel, char *rowLabel, short col, short row);
    int ssCellToLabel_Qv(short col, short row, char *text);  // the cell as a text: 1, or 0
    short ssLabelCmp(short col, short row, const char *pattern);  // 1 for a label matching it
    short ssValcmp(short col, short row, double x);  // 1 for a number equal to x
    int ssStrcmp(const char *text, const char *pattern);  // 1 on a match; ? any character, * rest

    // ---- display formatting ----
    // The value as a column of `width` shows it in format byte `format`
    // (out: width + 1 bytes): 0, or 1 when it did not fit (asterisks) or a
    // date or time cannot be shown.
    int ssFmtConv(double value, char *out, int width, char format);
    void ssToFixed(double value, char *out, int decimals);       // e.g. 1234.50
    void ssToScientific(double value, char *out, int decimals);  // e.g. 1.50E+03
    int ssToGeneral(double value, char *out, int maxDecimals, int width);  // 1 for asterisks
    int ssToPict(double value, char *out);  // 1 when the value is out of range (nothing written)
    // Appends `fixed` to out, its integer digits grouped in threes by separator.
    void ssInsertComma(char *out, const char *fixed, int decimals, char separator, char point);
    void ssStripLabelStart(char *text);  // drops a leading ' " or ^ in place
    char *ssGetFormatStr(char format, char *out);  // the format's code (e.g. "F2 "); returns out

    // ---- worksheet loading ----
    // Opens a native worksheet file as the sheet, only the cells within the
    // range (null: all); null on failure.
    spreadsheet *sslib_open(char *name, RangeType *range);
    // As sslib_open, taking only formats and attributes: the cells stay empty.
    spreadsheet *sslib_open_template(char *name, RangeType *range);
    short sslib_load_wks_file(char *name, RangeType *range);  // as sslib_open: 0, or -1
    short sslib_load_wks_file_Qv(RangeType *range);  // loads the sheet's named file: 0, or -1
    // Stores the handle's cell record: 1 stored, 0 not, -1 without memory for
    // a text, -2 no cell record or outside the range.
    short ssWksCellToSS(lfile *handle, short col, short row, RangeType *range);
    // Store a cell as loaded with its format byte; results as ssPutValue,
    // ssPutLabel and ssStrToFormula.
    short ssPutCellInt(short col, short row, short format, short value);
    void ssPutCellBlank(short col, short row, short format);
    short ssPutCellDbl(short col, short row, short format, double value);  // ERR, NA marked
    short ssPutCellLabel(short col, short row, short format, const char *text);  // "'" default
    short ssPutCellFormulaStr(short col, short row, short format, const char *text);
    void ssPutCellFormat(short col, short row, short format);  // sets the cell's format byte

    // ---- worksheet saving ----
    void sslib_save(char *name);  // saves the sheet as a native worksheet file under `name`
    short sslib_write_to_wks_file(char *name);  // 0, or -1 when it cannot be written
    short sslib_write_to_wks_file_Qv(lfile *handle);  // the records to an open handle; always 0
    void sslib_save_all_cells(lfile *handle);  // the cell records of every cell
    void sslib_save_range_cells(lfile *handle, RangeType *range);  // those within the range
    void sslib_save_one_cell(lfile *handle, MemCell *cell, short col, short row);  // its record
    void ssWriteRec(short type, short length, lfile *handle);  // a record of the handle's data
    // A name _$_N.extension that no file in the current folder has.
    void sslib_get_temp_name(char *path, const char *extension);

    // ---- open for recalculation and WK1 exchange ----
    // Opens a native worksheet file as a sheet of its values only (formula
    // results as constants): -1 when it cannot be opened or memory ran out,
    // else the last cell's store result (1, 0, -1 without memory for a text).
    short sslib_open_for_recalc(char *name);
    short sslib_open_for_recalc_Qv(char *name);  // the same, not marked as a secondary read
    // Writes the sheet as a WK1 file: 0, a WK1_CONVERT_* failure (sheetfile.h),
    // -3 without a sheet, -5 when no temporary name is free.
    short sslib_export_to_WK1(const char *wk1Name);
    // The sheet as an .xlsx workbook with live formulas; XLSX_EXPORT_* and,
    // when `summary` is given, what went out how.
    short sslib_export_to_XLSX(const char *xlsxName, XlsxExportSummary *summary);
    // Replaces the sheet by a WK1 file's and recalculates: 0, a WK1_CONVERT_*
    // failure, or -5 when no temporary name is free.
    short sslib_import_from_WK1(const char *wk1Name);
    // How the two calls above write and read WK1 files from now on: the code
    // page of the files' texts (null or "" for CP437) and whether every
    // exported reference is written absolute (see wk1_options in
    // sheetfile.h). Returns 1, or 0 (nothing changed) for a code page the
    // platform does not convert or a name over 31 characters.
    short sslib_set_WK1_options(const char *codePage, int absoluteReferences);
    void sslib_get_global_QSF_version(char *out);  // out: 28 bytes; the file header's version
    void sslib_set_version(const char *text);  // sets it and the engine's `version`

    // ---- text reports ----
    // Results: 0, -1 without a sheet (exports, ssread_ascii) or for an empty
    // separator (import), -2 when the file could not be created, written or opened, -3
    // when memory ran out (an export then writes and publishes nothing).
    // The used range as lines of fields each followed by `separator`.
    short sslib_write_ascii(const char *name, const char *separator);
    // Rows firstRow..lastRow (1-based) likewise; callMode 0 or 1 creates, 2 appends.
    short sslib_write_ascii_equip(const char *name, const char *separator, short firstRow,
                                  short lastRow, int callMode);
    // Replaces the sheet by a delimited text file (one row per line, one cell
    // per field), keeping the sheet's file name and version.
    short sslib_read_ascii(const char *name, const char *separator);
    short ssread_ascii(const char *name, const char *separator);  // as sslib_read_ascii

private:
    // Lookup aids kept beside the formula table and the calc table. They are
    // shared, like the tables, by an engine and its assigned copies.
    FormulaTableIndex *formIndex_;
    CalcTableIndex *calcIndex_;
    // How WK1 files are exchanged (sslib_set_WK1_options).
    char wk1CodePage_[32];
    int wk1AbsoluteReferences_;

    // The subsystems reach the two lookup aids through this alone
    // (engine/engine_internals.h); their algorithms live in their own sources.
    friend struct EngineInternals;
};

// ---- free functions ------------------------------------------------------

// The process-wide registry of live engines: a roster list, null while no
// engine exists.
QUIRE_API extern roster_list *registry;

// The first registered engine whose open sheet has that file name, or null.
QUIRE_API CQuire *gGetOpenedCQuire(const char *fileName);
// 1 when the names are equal ignoring letter case (no path is normalised), else 0.
QUIRE_API int gIsSameFile(const char *name1, const char *name2);
QUIRE_API roster_list *gCQuireList2_create();  // a new registry, also stored in `registry`
QUIRE_API int gCQuireList2_delete();  // releases the registry (then null); the list's result
// Reads the cell a "<<file>>address" text names, from the engine holding
// that file or from the file: 0 when the text does not start with "<<"
// (outputs untouched), else 1 with the type code, number and text.
QUIRE_API int gAtAtForeignCell(char *text, short *type, double *value, char **textOut);
// gAtAtForeignCell for a formula of the worksheet file `holderFile` (null
// when it has none): a relative file name is looked up beside it first.
QUIRE_API int gAtAtForeignCellFrom(const char *holderFile, char *text, short *type, double *value,
                                   char **textOut);
// The file a linked reference of a formula in `holderFile` reads: `name`
// beside the holder when there is such a file, else `name` as given (the
// current folder). `out` takes at most size - 1 characters.
QUIRE_API void gLinkedFileName(const char *holderFile, const char *name, char *out, size_t size);
// The value of cell (col, row) read from a native worksheet file, its text
// into `text` (512 bytes): the type code, 254 when the file cannot be opened.
QUIRE_API short gReadForeignFileCell(const char *fileName, short col, short row, double *value,
                                     char *text);
// The next field of `text` (null: of the text of the last call) up to the
// separator, cut in place; null when there is none.
QUIRE_API char *gStrStrTok_forSS(char *text, const char *separator);

// The published reports' layout: for each table a report fills, the report's
// file name ("CASHFLOW.TXT"), the table ("W_Results") and the sheet rows its
// rule reads ("sheet rows 51–123 and 165–193 holding at least 53 items"),
// in report order; the list ends with an entry whose report is null.
struct ReportTableRule {
    const char *report;
    const char *table;
    const char *rows;
};
QUIRE_API const ReportTableRule *gReportTableRules();
// The report a file name names (its base name, in any letter case), as the
// report spells it; null when it names none.
QUIRE_API const char *gReportName(const char *fileName);

#endif
