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
    CQuire();
    ~CQuire();
    CQuire(const CQuire &) = delete;
    CQuire &operator=(const CQuire &other);  // shallow: both then share the sheet

    char *sslib_get_filename();
    // Names the sheet's file (a sheet built from text has none); linked
    // references are looked up beside it. 1, or 0 without a sheet or memory.
    short sslib_set_filename(const char *name);
    void ssEPrintf(const char *format, ...);
    void ssDebug(const char *format, ...);
    void sslib_beep();
    void sslib_mem_err(const char *routine);
    char *ssGetString(int number);

    // ---- cell store ----
    spreadsheet *sslib_new();
    void sslib_close();
    short ssDelAllCells();
    MemCell *ssCreateCell(short col, short row);
    MemCell *ssGetCellAddr(short col, short row);
    short ssDeleteCell(short col, short row);
    short sslib_col_row_ok(short col, short row);
    void sslib_update_range(short col, short row);
    spreadsheet *sslib_alloc_spreadsheet_header(spreadsheet *unused);
    block_ptr *sslib_alloc_one_block();
    row_cell *sslib_alloc_one_row();
    MemCell *sslib_alloc_one_cell();
    void sslib_free_spreadsheet(spreadsheet *sheetToFree);
    void sslib_free_one_row(row_cell *row);
    void sslib_free_one_cell(MemCell *cell);
    row_cell *sslib_get_row_ptr(spreadsheet *s, short col, short row);
    MemCell *sslib_get_cell_ptr(spreadsheet *s, short col, short row);
    MemCell *sslib_get_cell_addr(short col, short row);
    MemCell *sslib_create_cell(short col, short row);
    void sslib_del_one_cell(short col, short row);
    void sslib_del_all_cells();
    void sslib_get_end_cell(char *text);
    void sslib_get_end_cell(short *row, short *col);

    // ---- cell contents and formula table ----
    short ssPutValue(short col, short row, double value);
    short ssPutLabel(short col, short row, const char *text);
    short ssPutCellFormulaBin(short col, short row, const char *code);
    short ssPutBlank(short col, short row);
    short ssDelContents(short col, short row);
    short ssPutDecimal(short col, short row, unsigned char decimals);
    short ssGetDecimal(short col, short row, unsigned char *decimals);
    short ssPutCellFlag(short col, short row, unsigned char flag);
    short ssGetCellFlag(short col, short row);
    short ssGetRecalcIndex(short col, short row);
    char *ssGetCellFormulaBin(short col, short row);
    short ssGetCellInt(short col, short row, short *out);
    short ssGetCellDbl(short col, short row, double *out);
    short ssGetCellLabel(short col, short row, char *out);  // out: 256 bytes
    short ssGetCellFormulaStr(short col, short row, char *out);  // out: 2048 bytes
    double ssGetValue(short col, short row);
    double ssGetValueMod(short col, short row);
    unsigned char ssGetCellValue(short col, short row, double *value, char **text);
    short ssAddToFormTbl(const char *code);
    short sslib_alloc_form_tab();

    // ---- grid exchange (1-based coordinates) ----
    short sslib_put_data_into_SS(short col, short row, GRIDCELL *cell, short mode);
    void sslib_get_data_from_SS(short col, short row, GRIDCELL *cell);
    short sslib_get_updated_cell(short col, short row, GRIDCELL *cell);
    void sslib_get_data_from_SS_for_disp(short col, short row, char *out);  // out: 1024 bytes
    char *sslib_get_data_from_SS_cell(MemCell *cell);
    short sslib_get_double_from_SS(short col, short row, double *out);
    short sslib_get_label_from_SS(short col, short row, char *out, short size, short noFormulas);
    short sslib_get_formula_from_SS(short col, short row, char *out, short size);
    int sslib_is_formula(short col, short row);
    int sslib_is_formulastr(const char *text);
    short sslib_is_double(const char *text, double *out);
    void sslib_put_decimal(short col1, short row1, short col2, short row2,
                           unsigned char decimals);
    void sslib_put_cell_attr(short col, short row, CELL_ATTR *attr, unsigned int flagBits);
    void sslib_get_cell_attr(short col, short row, CELL_ATTR *attr, unsigned int *flags);
    int sslib_is_readonly(short col, short row);
    int sslib_is_readonly(MemCell *cell);
    void sslib_set_readonly(short col, short row, int on);
    void sslib_set_readonly(MemCell *cell, int on);
    int sslib_copy_one_cell(CQuire *source, short srcCol, short srcRow, short dstCol,
                            short dstRow, int keepHostWordA);
    int sslib_copy_one_cell_value_only(CQuire *source, short srcCol, short srcRow,
                                       short dstCol, short dstRow);

    // ---- formula entry and cell evaluation ----
    short ssStrToFormula(short col, short row, char *text);
    short ssCalcForm(short col, short row, char *text, ResultType *result, char store);
    void ssPutResult(short col, short row, ResultType *result, char *code);
    short ssEvalCellValue(short col, short row);
    void ssFormToStr(short col, short row, short index, char *out);  // out: 2048 bytes
    void ssFormUpr(char *text);
    void ssAtSpecial(char *text);
    double ssEvalFormula(char *text);
    int ssSpecial(int number);

    // ---- evaluator core ----
    short ssEvalForm(short col, short row, const char *code, ResultType *result);
    short ssAbsCell(short baseCol, short baseRow, short *col, short *row);
    void ssGetArgValue(OperandType *operand, unsigned char *stack, short *pos, char expand);
    unsigned char ssGetAllArgs(unsigned char *stack, short *pos, short *types, double *values,
                               char **texts, short count);
    double ssErrValue(unsigned char code);

    // ---- operators ----
    short ssFileArith(unsigned char *stack, short *top, unsigned char opcode);
    short ssFileLogical(unsigned char *stack, short *top, unsigned char opcode);
    short ssFileStrCat(unsigned char *stack, short *top, char opcode);

    // ---- function dispatch ----
    short ssFileEvalFunc(short col, short row, unsigned char *stack, short *top,
                         unsigned char opcode, short argc);

    // The @function handlers, one per row of the WK1 function table:
    // ssAtNA, ssAtERR, ssAtABS, ... ssAtAT (@@), ... ssAtDDB.
#define QUIRE_DECLARE_HANDLER(op, id, name, count) \
    short ssAt##id(unsigned char *stack, short *top, short argc, ResultType *result);
    WK1_FUNCTIONS(QUIRE_DECLARE_HANDLER)
#undef QUIRE_DECLARE_HANDLER
    short ssAtUSER(unsigned char *stack, short *top, short argc, ResultType *result);

    // ---- lookup and reference support ----
    void ssCellInfo(const char *attribute, short col, short row, char **text, double *value,
                    char *buf, short *code);
    char *ssCellAddr(char *buf, short col, short row);
    short ssLblSearch(RangeType *range, const char *key, unsigned short direction);

    // ---- financial support ----
    short ssMakeValArray(RangeType *range, double **values, short *count);
    short ssGetNPV(double rate, RangeType *range, double *result);
    double ssAbsVal(double x);

    // ---- date and time ----
    short ssToDateNumber(short day, short month, short year, double *out);
    short ssToTimeFraction(short hour, short minute, short second, double *out);
    short ssDayMonthYear(double serial, short *day, short *month, short *year);
    void ssSecMinHour(double serial, short *second, short *minute, short *hour);
    short ssToDate(double serial, short code, char *out);
    short ssToTime(double serial, short code, char *out);
    short ssStrToDMY(const char *text, short *day, short *month, short *year);
    short ssStrToHMS(const char *text, short *second, short *minute, short *hour);
    short ssStrToDay(const char *field, short *value);
    short ssStrToMonth(const char *field, short *value);
    short ssStrToYear(const char *field, short *value);
    short ssStrToHour(const char *field, short *value);
    short ssStrToMinute(const char *field, short *value);
    short ssStrToSecond(const char *field, short *value);
    void ssGetDate(ssdate *date);
    void ssGetTime(sstime *time);

    // ---- text routines ----
    void ssTrim(const char *source, char *dest);
    int ssFindLoc(const char *search, const char *text, int start);
    void ssReplaceStr(const char *source, int start, int count, char *dest, const char *newText);
    void ssProper(const char *source, char *dest);
    void ssRepeat(const char *source, char *dest, int count);
    void ssStripQuote(const char *source, char *dest);
    char *ssStrcatch(char *text, unsigned char character);
    void ssFillChar(char *buffer, char character, int length);

    // ---- database criteria ----
    short ssMeetsCriteria(short recordRow, RangeType *input, RangeType *criteria);
    short ssMeetsRowCriteria(short recordRow, RangeType *input, short criteriaRow,
                             RangeType *criteria);
    short ssGetColOff(RangeType *input, short criteriaCol, RangeType *criteria, short *offset);
    short ssCellLblCmp(short colA, short rowA, short colB, short rowB);
    short ssMeetsCellCriteria(RangeType *input, short fieldCol, short recordRow,
                              short criteriaCol, short criteriaRow);
    short ssCellCmp(RangeType *input, short fieldCol, short recordRow, short criteriaCol,
                    short criteriaRow);
    short ssErrCmp(short col, short row, unsigned char errorFlags);
    short ssFormCmp(short criteriaCol, short evalRow, MemCell *criteriaCell);

    // ---- calc table and ordering ----
    CalcType *sslib_alloc_recalc_header(CalcType *unused);
    short sslib_alloc_recalc_tab();
    short ssAddToCalcTbl(short col, short row);
    short ssDelInCalcTbl(short col, short row, short hint);
    void ssCellToCalc(short col, short row);
    void ssOrderCalcTbl();
    short ssMoveRecalcNode(short node, short current, short prev);
    short ssGetReferedCells(short col, short row, char *cells, char *ranges, short *cellCount,
                            short *rangeCount);
    short ssIsCellRefered(short col, short row, short targetCol, short targetRow);

    // Reads the evaluator reports while a recalculation evaluates a formula,
    // beyond the references its bytecode names (recalc/hidden_reads.h): the
    // cell an @@ address names, an @@ text naming another worksheet, and a
    // database function's field column and criteria.
    void noteIndirectRead(short col, short row);
    void noteLinkedRead(const char *text);
    void noteDatabaseReads(const RangeType &input, int fieldCol, const RangeType &criteria);

    // ---- recalculation ----
    short sslib_recalc(short full);
    void ssRecalc(short full);
    void ssRecalcFullTbl();
    void ssRecalcUpdCells();
    short ssRecalcCells(RangeType *range, short passes, short order);
    void ssPrintCalcTbl();
    void ssCalcTblError(const char *label);

    // ---- addresses ----
    char *ssStrToCell(char *text, short *col, short *row);
    char *ssStrToRange(char *text, RangeType *range, short strip);
    char *ssAbsCellToStr(char *buf, short col, short row);
    char *ssCellToStr(char *buf, short col, short row, short baseCol, short baseRow);
    void ssRangeToStr(RangeType *range, char *buf);
    void ssOrderRange(RangeType *range);
    void ssFixRange(RangeType *range);
    short ssSameRow(RangeType *range);
    short ssSameCol(RangeType *range);
    short sslib_in_range(RangeType *range, short col, short row);
    int ssLabelToCell(const char *colLabel, const char *rowLabel, short *col, short *row);
    int ssCellToLabel(char *colLabel, char *rowLabel, short col, short row);
    int ssCellToLabel_Qv(short col, short row, char *text);
    short ssLabelCmp(short col, short row, const char *pattern);
    short ssValcmp(short col, short row, double x);
    int ssStrcmp(const char *text, const char *pattern);

    // ---- display formatting ----
    int ssFmtConv(double value, char *out, int width, char format);
    void ssToFixed(double value, char *out, int decimals);
    void ssToScientific(double value, char *out, int decimals);
    int ssToGeneral(double value, char *out, int maxDecimals, int width);
    int ssToPict(double value, char *out);
    void ssInsertComma(char *out, const char *fixed, int decimals, char separator, char point);
    void ssStripLabelStart(char *text);
    char *ssGetFormatStr(char format, char *out);

    // ---- worksheet loading ----
    spreadsheet *sslib_open(char *name, RangeType *range);
    spreadsheet *sslib_open_template(char *name, RangeType *range);
    short sslib_load_wks_file(char *name, RangeType *range);
    short sslib_load_wks_file_Qv(RangeType *range);
    short ssWksCellToSS(lfile *handle, short col, short row, RangeType *range);
    short ssPutCellInt(short col, short row, short format, short value);
    void ssPutCellBlank(short col, short row, short format);
    short ssPutCellDbl(short col, short row, short format, double value);
    short ssPutCellLabel(short col, short row, short format, const char *text);
    short ssPutCellFormulaStr(short col, short row, short format, const char *text);
    void ssPutCellFormat(short col, short row, short format);

    // ---- worksheet saving ----
    void sslib_save(char *name);
    short sslib_write_to_wks_file(char *name);
    short sslib_write_to_wks_file_Qv(lfile *handle);
    void sslib_save_all_cells(lfile *handle);
    void sslib_save_range_cells(lfile *handle, RangeType *range);
    void sslib_save_one_cell(lfile *handle, MemCell *cell, short col, short row);
    void ssWriteRec(short type, short length, lfile *handle);
    void sslib_get_temp_name(char *path, const char *extension);

    // ---- open for recalculation and WK1 exchange ----
    short sslib_open_for_recalc(char *name);
    short sslib_open_for_recalc_Qv(char *name);
    short sslib_export_to_WK1(const char *wk1Name);
    // The sheet as an .xlsx workbook with live formulas; XLSX_EXPORT_* and,
    // when `summary` is given, what went out how.
    short sslib_export_to_XLSX(const char *xlsxName, XlsxExportSummary *summary);
    short sslib_import_from_WK1(const char *wk1Name);
    // How the two calls above write and read WK1 files from now on: the code
    // page of the files' texts (null or "" for CP437) and whether every
    // exported reference is written absolute (see wk1_options in
    // sheetfile.h). Returns 1, or 0 (nothing changed) for a code page the
    // platform does not convert or a name over 31 characters.
    short sslib_set_WK1_options(const char *codePage, int absoluteReferences);
    void sslib_get_global_QSF_version(char *out);
    void sslib_set_version(const char *text);

    // ---- text reports ----
    // Results: 0, -1 without a sheet (exports, ssread_ascii) or for an empty
    // separator (import), -2 when the file could not be created, written or opened, -3
    // when memory ran out (an export then writes and publishes nothing).
    short sslib_write_ascii(const char *name, const char *separator);
    short sslib_write_ascii_equip(const char *name, const char *separator, short firstRow,
                                  short lastRow, int callMode);
    short sslib_read_ascii(const char *name, const char *separator);
    short ssread_ascii(const char *name, const char *separator);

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

QUIRE_API CQuire *gGetOpenedCQuire(const char *fileName);
QUIRE_API int gIsSameFile(const char *name1, const char *name2);
QUIRE_API roster_list *gCQuireList2_create();
QUIRE_API int gCQuireList2_delete();
QUIRE_API int gAtAtForeignCell(char *text, short *type, double *value, char **textOut);
// gAtAtForeignCell for a formula of the worksheet file `holderFile` (null
// when it has none): a relative file name is looked up beside it first.
QUIRE_API int gAtAtForeignCellFrom(const char *holderFile, char *text, short *type, double *value,
                                   char **textOut);
// The file a linked reference of a formula in `holderFile` reads: `name`
// beside the holder when there is such a file, else `name` as given (the
// current folder). `out` takes at most size - 1 characters.
QUIRE_API void gLinkedFileName(const char *holderFile, const char *name, char *out, size_t size);
QUIRE_API short gReadForeignFileCell(const char *fileName, short col, short row, double *value,
                                     char *text);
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
