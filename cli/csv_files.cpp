/*
 * Moves cell values between CSV files and the engine's sheet. Reading loads the whole file into
 * memory and feeds it to libcsv, whose callbacks place fields through a CsvSink that tracks the
 * current column and row; the first misfit is remembered there and reported after parsing. Writing
 * turns the used range into one string, quotes fields where needed, and puts the file in place
 * through a temporary one. Without libcsv the reader is replaced by a function that only reports
 * the lack, while writing still works.
 */
#include "csv_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CQuire.h"
#include "cell_view.h"
#include "exit_codes.h"
#include "report.h"

#if defined(QUIRE_HAVE_CSV)
#include <csv.h>
#include "sheetfile.h"
#endif

namespace {

// What a cell is worth in a CSV field.
std::string fieldText(CQuire &engine, short col, short row) {
    // ERR and NA are tested before the number, so a marked cell is written by name even if it also
    // carries a numeric value.
    const CellView v = viewCell(engine, col, row, false);
    if (v.err) return "ERR";
    if (v.na) return "NA";
    if (v.hasNumber) return textsheet::shortestNumber(v.number);
    return v.text;
}

#if defined(QUIRE_HAVE_CSV)

constexpr int kColumns = 256, kRows = 8192;

bool readFile(const std::string &path, std::string &data) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells a complete
    // file from a truncated read.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Where the parser is while it hands over fields and record ends.
struct CsvSink {
    // Not owned; the caller's engine, which must have a new sheet before parsing starts.
    CQuire *engine = nullptr;
    // 0-based position of the next field. takeField advances col, endRecord advances row.
    int col = 0, row = 0;
    std::string problem;  // the first reason the file does not fit
};

// Called by libcsv once per field. It cannot stop the parser, so after the first problem it
// ignores the remaining fields and keeps that message. Row and col are 0-based: the 8193rd record
// arrives with row 8192 and is refused, as is the 257th field of a record, which arrives with col
// 256.
void takeField(void *data, size_t length, void *user) {
    auto *s = static_cast<CsvSink *>(user);
    const int col = s->col++;
    if (!s->problem.empty()) return;
    if (s->row >= kRows) {
        s->problem = "more than " + std::to_string(kRows) + " rows";
        return;
    }
    if (col >= kColumns) {
        s->problem = "row " + std::to_string(s->row + 1) + " has more than " +
                     std::to_string(kColumns) + " fields";
        return;
    }
    // One byte stays reserved for the terminating zero, which the zeroed GRIDCELL supplies after
    // the memcpy below.
    if (length > sizeof GRIDCELL{}.text - 1) {
        s->problem = cellName(col, s->row) + ": a field longer than " +
                     std::to_string(sizeof GRIDCELL{}.text - 1) + " characters";
        return;
    }
    // Takes 0-based coordinates, while sslib_put_data_into_SS below takes 1-based ones. It runs
    // before the test for an empty field, so empty fields get a cell too.
    if (!s->engine->sslib_create_cell(short(col), short(s->row))) {
        s->problem = "out of memory";
        return;
    }
    if (length == 0) return;  // an empty field: an empty cell, as the engine's import makes
    GRIDCELL cell{};
    std::memcpy(cell.text, data, length);
    // A field is a number or a label; it never becomes a formula.
    if (s->engine->sslib_put_data_into_SS(short(col + 1), short(s->row + 1), &cell, 0) == -1)
        s->problem = "out of memory";
}

void endRecord(int, void *user) {
    auto *s = static_cast<CsvSink *>(user);
    s->col = 0;
    ++s->row;
}

#endif

}  // namespace

std::string csvField(const std::string &text, char separator) {
    // Quoting depends on the separator in use: 1,5 is quoted in a comma file and left bare in a
    // semicolon file. A text such as 12" pipe becomes "12"" pipe".
    if (text.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) return text;
    std::string q = "\"";
    for (char ch : text) {
        if (ch == '"') q += '"';
        q += ch;
    }
    return q + "\"";
}

#if defined(QUIRE_HAVE_CSV)

bool csvSupported() { return true; }

int readCsv(CQuire &engine, const std::string &path, char separator, Reporter &report) {
    std::string data;
    if (!readFile(path, data)) {
        report.error(path, std::string("cannot read: ") + std::strerror(errno ? errno : EIO));
        return kExitIoErr;
    }
    // A UTF-8 byte order mark would otherwise become part of the first field and turn a number in
    // A1 into a label.
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    if (engine.sheet) engine.sslib_close();
    if (!engine.sslib_new()) {
        report.error(path, "out of memory");
        return kExitIoErr;
    }
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        report.error(path, "out of memory");
        return kExitIoErr;
    }
    csv_set_delim(&parser, static_cast<unsigned char>(separator));
    CsvSink sink;
    sink.engine = &engine;
    const size_t used = csv_parse(&parser, data.data(), data.size(), takeField, endRecord, &sink);
    // csv_parse returns fewer bytes than it was given when it meets a syntax error. csv_fini runs
    // only after a full parse; it delivers a last record that has no line end and, with
    // CSV_STRICT_FINI, fails on a quote left open.
    const bool parsed = used == data.size() && csv_fini(&parser, takeField, endRecord, &sink) == 0;
    // Must be read before csv_free. A syntax error takes precedence over a problem the sink noted
    // earlier.
    const std::string why = parsed ? sink.problem : csv_strerror(csv_error(&parser));
    csv_free(&parser);
    if (!why.empty()) {
        report.error(path, "not read: " + why + (parsed ? "" : " (record " +
                                                              std::to_string(sink.row + 1) + ")"));
        return kExitDataErr;
    }
    return kExitOk;
}

#else

bool csvSupported() { return false; }

int readCsv(CQuire &, const std::string &path, char, Reporter &report) {
    report.error(path, "this build reads no CSV files (it was built without libcsv)");
    return kExitUsage;
}

#endif

int writeCsv(CQuire &engine, const std::string &path, char separator, Reporter &report) {
    std::string out;
    const RangeType u = engine.usedRange;
    // Only the used range is written, without padding: B3 to C4 gives two records of two fields.
    // The column test keeps an empty range from producing bare line ends.
    for (int r = u.row1; r <= u.row2 && u.col1 <= u.col2; ++r) {
        for (int c = u.col1; c <= u.col2; ++c) {
            if (c > u.col1) out += separator;
            out += csvField(fieldText(engine, c, r), separator);
        }
        out += "\r\n";
    }
    const std::string temp = path + ".part";
    std::FILE *f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered bytes may reach the disk only at fclose, so a full disk can show up here after
    // fwrite has succeeded.
    if (f && std::fclose(f) != 0) ok = false;
#ifdef _WIN32
    if (ok) std::remove(path.c_str());
#endif
    if (ok && wks_replace_file(temp.c_str(), path.c_str()) == 0) return kExitOk;
    std::remove(temp.c_str());
    report.error(path, "could not be written");
    return kExitCantCreate;
}
