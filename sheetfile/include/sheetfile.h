/* sheetfile: the worksheet-file library.
 *
 * Worksheet files record by record, formula text to WK1 formula bytecode and
 * back, range names, conversion between native .QSF files and WK1 files, the
 * current file header, and messages to the user. The library knows nothing
 * of the engine; `context` is the value the engine keeps in its fileContext
 * and hands to every formula and name call unchanged. */
#ifndef SHEETFILE_H
#define SHEETFILE_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(SHEETFILE_BUILD)
#    define SHEETFILE_API __declspec(dllexport)
#  else
#    define SHEETFILE_API __declspec(dllimport)
#  endif
#else
#  define SHEETFILE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- record handle ------------------------------------------------------
 * The caller provides LFILE_STORAGE_SIZE bytes of storage; wksopen prepares a
 * handle in it. After wksnextr the record type, length and data at the
 * offsets below describe the record just read; before wkswrec the caller puts
 * the record to write there. 16-bit values are little-endian. */
typedef struct lfile lfile;

#define LFILE_STORAGE_SIZE 2112
#define LFILE_TYPE_OFFSET 21
#define LFILE_LENGTH_OFFSET 23
#define LFILE_DATA_OFFSET 25
#define LFILE_DATA_CAPACITY (LFILE_STORAGE_SIZE - LFILE_DATA_OFFSET)

/* Opens a worksheet file for reading (readName not empty) or writing
 * (writeName not empty). Returns the handle in `storage`, or null when the
 * file cannot be opened or created. A file opened for reading whose header
 * is not that of a worksheet file still gives a handle: its first wksnextr
 * ends the loop and wks_error says what is wrong. Writing goes to a
 * temporary file beside writeName, which replaces writeName only when
 * wksclose finishes it without error. */
SHEETFILE_API lfile *wksopen(void *storage, const char *readName, const char *writeName);

/* Reads the next record into the handle: 0 when the handle holds it, -1 at
 * the end record or when the file is damaged (wks_error then says how). */
SHEETFILE_API short wksnextr(lfile *handle);

/* Appends the record held in the handle to the file being written; 0, or -1
 * when the record is refused (length outside 0..LFILE_DATA_CAPACITY) or the
 * write failed. After a failure every further write fails as well and
 * wksclose leaves the target as it was. */
SHEETFILE_API short wkswrec(lfile *handle);

/* Finishes the file and releases the handle. For a file being written: the
 * end record, a flush to disk and the rename over the target; 0, or -1 when
 * any write failed (the temporary file is removed, the target untouched).
 * For a file read to its end record in a main load, its header becomes the
 * current header. */
SHEETFILE_API short wksclose(lfile *handle);

/* Releases the handle without finishing the file: a file being written is
 * removed and the target left as it was. */
SHEETFILE_API void wksabandon(lfile *handle);

/* Why reading or writing stopped: a message naming the file and the byte
 * offset, or null while all went well. Valid until the handle is closed. */
SHEETFILE_API const char *wks_error(const lfile *handle);

/* The message of the last wksclose that failed, or null when none has. */
SHEETFILE_API const char *wks_last_error(void);

/* Byte offset in the file of the record the handle holds (of its type
 * field), for messages about that record. */
SHEETFILE_API long wks_offset(const lfile *handle);

/* Right after wksopen for reading: from now on wksnextr delivers only the
 * cell records (types 13, 14, 15, 16 and 51) whose head names (col, row), in
 * file order, up to the end record or the first damaged record: what a scan
 * of the whole file would meet. For a file kept for linked cells this needs
 * no scan. 0, or -1 for a handle that is not reading. */
SHEETFILE_API short wks_select_cell(lfile *handle, short col, short row);

/* Writes the bytecode length into the first two bytes of a formula buffer. */
SHEETFILE_API void wksni(char *formulaBuffer, unsigned short length);

/* Called after a failed open for writing. */
SHEETFILE_API void wks_cleanup(void);

/* 0 before, 1 after a read that is not the main load of a worksheet. A read
 * made while the flag is 0 leaves the current header alone. */
SHEETFILE_API void set_open_for_load(int32_t flag);

/* 1 while another worksheet's cell is read for a linked reference. */
SHEETFILE_API extern short Open_for_atat;

/* Called after every recalculation: releases files read for linked cells. */
SHEETFILE_API void cleanup_file_list(void);

/* The record fields of a handle. */
static inline short wks_record_type(const lfile *handle) {
    const unsigned char *p = (const unsigned char *)handle + LFILE_TYPE_OFFSET;
    return (short)(uint16_t)(p[0] | (p[1] << 8));
}
static inline short wks_record_length(const lfile *handle) {
    const unsigned char *p = (const unsigned char *)handle + LFILE_LENGTH_OFFSET;
    return (short)(uint16_t)(p[0] | (p[1] << 8));
}
static inline unsigned char *wks_record_data(lfile *handle) {
    return (unsigned char *)handle + LFILE_DATA_OFFSET;
}
static inline void wks_set_record(lfile *handle, short type, short length) {
    unsigned char *p = (unsigned char *)handle;
    p[LFILE_TYPE_OFFSET] = (unsigned char)(type & 0xFF);
    p[LFILE_TYPE_OFFSET + 1] = (unsigned char)((uint16_t)type >> 8);
    p[LFILE_LENGTH_OFFSET] = (unsigned char)(length & 0xFF);
    p[LFILE_LENGTH_OFFSET + 1] = (unsigned char)((uint16_t)length >> 8);
}

/* ---- name contexts ------------------------------------------------------
 * Every open worksheet has a context of its own for its range names. A new
 * context is never 0 and never one still held; releasing it forgets its
 * names. */
SHEETFILE_API int32_t wks_new_context(void);
SHEETFILE_API void wks_release_context(int32_t context);

/* ---- formula language ---------------------------------------------------
 * The formula text of WK1 worksheets: operators from loosest to tightest
 * #AND# #OR# & ; #NOT# ; = <> < > <= >= ; + - ; * / ; prefix - + ; ^ (binary
 * levels associate to the left; a sign may follow ^, as in 2^-3); numbers;
 * "strings"; references A1, $A$1; ranges A1..B2 or A1.B2; range names of the
 * context; @NAME(a, b) calls with "," or ";" between arguments. Functions
 * without arguments may leave out their parentheses (@PI); list functions
 * such as @SUM always have them (@SUM() has none). Blanks between tokens are
 * ignored. */

/* Compiles formula text into WK1 bytecode (2-byte length, program, end
 * opcode) in `code`, relative references taken against (col, row). Returns 0
 * when compiled, non-zero when the text is not a formula or the code would
 * not fit `size` bytes; nothing is ever written past `size`. Parentheses and
 * calls nested deeper than 100 levels are refused; @TODAY counts as the
 * @INT(@NOW) it stands for. */
SHEETFILE_API short wksfe(int32_t context, short col, short row, const char *text, char *code,
                          short size);

/* Writes the formula text of bytecode for the cell (col, row): at most
 * size - 1 characters, always terminated (nothing at all when size <= 0).
 * Reads no further than the length in the first two bytes. Returns 0, or
 * non-zero with an empty text when the bytecode could not be read (an
 * illegal opcode, an operand past the length, operands that do not reduce
 * to one result at the end opcode); non-zero also for a null argument or a
 * size <= 0. Compiling the text of compiled code gives that code again. */
SHEETFILE_API short wksfr(int32_t context, short col, short row, const char *code, char *out,
                          short size);

/* The same bytecode in the formula language of .xlsx workbooks, without
 * the leading "=": A1:B5 ranges, AND()/OR()/NOT(), each @function as its
 * workbook equivalent with the offsets, year base and argument orders made
 * explicit. Returns 0 with the text in `out` (`size` bytes), 1 when the
 * formula uses something with no faithful workbook form (@CELL,
 * @CELLPOINTER, @APP, a reference into another worksheet file, a number
 * that is not finite), -1 when the bytecode is unreadable or the text does
 * not fit. */
SHEETFILE_API int wksfr_xlsx(short col, short row, const char *code, char *out, int size);

/* Renames the finished file `from` over `to`, replacing it in one step (on
 * Windows too, where a plain rename refuses an existing target). 0, or -1
 * when it could not be done. */
SHEETFILE_API int wks_replace_file(const char *from, const char *to);

/* Named-range record of a context: the name, NUL-terminated, in the bytes
 * before offset 24, then first column, first row, last column, last row as
 * 16-bit little-endian values at offsets 24, 26, 28 and 30. */
#define WKS_NAME_RECORD_SIZE 32
#define WKS_NAME_COORDS_OFFSET 24
#define WKS_NAME_MAX 15

/* The named-range record of `name` in the context (any letter case, blanks
 * around it ignored), or null. Each context has its own names. The record
 * stays valid until its name is deleted or its context cleared; redefining
 * the name rewrites it in place. */
SHEETFILE_API const char *wkslr(int32_t context, const char *name);

/* Defines or redefines a range name of a context. Returns 0, or non-zero for
 * an invalid name (empty, longer than WKS_NAME_MAX, not a letter followed by
 * letters, digits or "_", or reading as a cell address such as "A1" or
 * "IW1"), for a corner outside the sheet, or when memory ran out. */
SHEETFILE_API int wkslr_define(int32_t context, const char *name, short col1, short row1,
                               short col2, short row2);

/* Defines a range name as a worksheet file spells it: 1 to WKS_NAME_MAX
 * printable characters, blanks and hyphens included, with no check of its
 * shape (wkslr finds it in any letter case). Returns 0, or non-zero for an
 * empty, too long or unprintable name, a corner outside the sheet, or when
 * memory ran out. */
SHEETFILE_API int wkslr_define_stored(int32_t context, const char *name, short col1, short row1,
                                      short col2, short row2);

/* Removes a range name; 0 when removed, non-zero when there was none. */
SHEETFILE_API int wkslr_delete(int32_t context, const char *name);

/* Number of names of a context, and the record of the index-th (0-based, in
 * the order of definition), or null. */
SHEETFILE_API int wkslr_count(int32_t context);
SHEETFILE_API const char *wkslr_at(int32_t context, int index);

/* Forgets every name of a context. */
SHEETFILE_API void wkslr_clear(int32_t context);

/* ---- column widths -------------------------------------------------------
 * The display width of a column in characters, kept per context as the
 * names are and saved in the column-width record of a QSF file. */
#define WKS_COLUMN_WIDTH_MAX 240

/* Sets the width of column `col` (0-255) to 1..WKS_COLUMN_WIDTH_MAX, or
 * forgets it with 0. Returns 0, or non-zero for a column or width out of
 * range or when memory ran out. */
SHEETFILE_API int wkscw_set(int32_t context, short col, short width);
/* The width of a column, or 0 when none is set. */
SHEETFILE_API short wkscw_get(int32_t context, short col);
/* Forgets every width of a context. */
SHEETFILE_API void wkscw_clear(int32_t context);

/* ---- conversion and file header ----------------------------------------- */

#define QSF_HEADER_SIZE 2652
#define QSF_HEADER_VERSION_OFFSET 2624

/* Converts a native file to WK1 and back; 0 on success, else one of the
 * WK1_CONVERT_ values, with a message naming the file (and for damaged input
 * the byte offset or record) through wkswin_printf. The output file is
 * written only when the whole conversion succeeded.
 *
 * wk1_to_qsf reads WK1 files as other programs write them: records it does
 * not know are passed over, formula code is kept as it is but for its texts,
 * range names keep the file's spelling, cells get the default attributes.
 * qsf_to_wk1 writes BOF (revision 0x0406), the settings, names, cells (with
 * the text result of a formula right after it) and EOF. Both take texts to
 * and from code page CP437; see wk1_options for the others. */
#define WK1_CONVERT_CANNOT_READ (-1)  /* input missing or unreadable */
#define WK1_CONVERT_DAMAGED (-2)      /* input damaged, or a password-protected worksheet */
#define WK1_CONVERT_CANNOT_WRITE (-3) /* output could not be written */
#define WK1_CONVERT_NO_MEMORY (-4)
#define WK1_CONVERT_UNKNOWN_CODE_PAGE (-7) /* the platform does not know the code page */
SHEETFILE_API int qsf_to_wk1(const char *qsfPath, const char *wk1Path);
SHEETFILE_API int wk1_to_qsf(const char *wk1Path, const char *qsfPath);

/* How WK1 files are written and read; all zeros is what qsf_to_wk1 and
 * wk1_to_qsf do.
 *
 * code_page: the DOS code page of the WK1 file's texts (labels, text results,
 * texts in formulas), by a name the platform's converter knows ("CP437",
 * "CP850", "CP1252"...); null or "" for CP437. The native file keeps UTF-8.
 * A character the code page lacks is written as '?', and the conversion
 * says so once, naming the first cell that had one.
 *
 * absolute_references: non-zero writes every reference as the absolute
 * address of the cell it names, which every other program reads alike, at
 * the price of what copying the formula there does. Otherwise a relative
 * column goes out as 0x8000 | (offset & 0xFF) and a relative row as its
 * 14-bit offset. */
typedef struct wk1_options {
    const char *code_page;
    int absolute_references;
} wk1_options;
SHEETFILE_API int qsf_to_wk1_with(const char *qsfPath, const char *wk1Path,
                                  const wk1_options *options);
SHEETFILE_API int wk1_to_qsf_with(const char *wk1Path, const char *qsfPath,
                                  const wk1_options *options);

/* Non-zero when the platform converts between UTF-8 and the code page
 * `name` (null or "" is CP437) and the code page keeps printable ASCII. */
SHEETFILE_API int wk1_code_page_known(const char *name);

/* The current header (QSF_HEADER_SIZE bytes, version text at
 * QSF_HEADER_VERSION_OFFSET), or null when there is none. */
SHEETFILE_API char *get_qsf_header(void);

/* Copies the current header into `buffer`; non-zero when it did. */
SHEETFILE_API short GetQsfHeader(char *buffer);

/* Makes `buffer` the current header; a buffer of zeros resets it. */
SHEETFILE_API void SetQsfHeader(const char *buffer);

/* ---- messages ----------------------------------------------------------- */

/* Shows a message to the user: formats it and hands it to the sink. */
/* The library formats with the C++ runtime's vsnprintf, which on MinGW is
   the C99 one (%zu, %lld), so the compiler checks against GNU printf there. */
SHEETFILE_API void wkswin_printf(const char *format, ...)
#if defined(__MINGW32__)
    __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/* Where messages go. The default writes them to standard error; a host sets
 * its own to show them in a window. Null restores the default. */
typedef void (*wkswin_sink)(const char *message, void *user);
SHEETFILE_API void wkswin_set_sink(wkswin_sink sink, void *user);
/* The sink set now (the default's function when none was), so that a
 * caller may set another for a while and put this one back. */
SHEETFILE_API void wkswin_get_sink(wkswin_sink *sink, void **user);

/* A sink that shows each message in a message box owned by the window
 * `user` (an HWND, or null) on Windows. Where no box can be shown (other
 * systems, or no desktop) it writes to standard error as the default does.
 * A host asks for it with wkswin_set_sink(wkswin_message_box_sink, window). */
SHEETFILE_API void wkswin_message_box_sink(const char *message, void *user);

#ifdef __cplusplus
}
#endif

#endif
