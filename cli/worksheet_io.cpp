#include "worksheet_io.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "CQuire.h"
#include "sheetfile.h"
#include "cell_view.h"
#include "csv_files.h"
#include "exit_codes.h"
#include "report.h"
#include "text_sheet.h"

namespace {

// The last dot counts only when it follows the last slash of either style: "Book.QSF" gives "qsf",
// while "dir.v2/book" has its dot in the folder part and gives "". A name ending in a dot also
// gives "".
std::string lowerExtension(const std::string &path) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Some engine calls take a plain char pointer, so they get this terminated copy instead of the
// caller's const string. The vector has to stay alive until the call returns.
std::vector<char> writable(const std::string &text) {
    std::vector<char> v(text.begin(), text.end());
    v.push_back('\0');
    return v;
}

bool fileExists(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// Whether `path` can be created or overwritten, found without leaving a new
// empty file behind.
bool outputWritable(const std::string &path) {
    const bool existed = fileExists(path);
    // Append mode creates a missing file but leaves the contents of an existing one alone, where
    // "wb" would empty it during a mere probe.
    std::FILE *f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    std::fclose(f);
    if (!existed) std::remove(path.c_str());
    return true;
}

}  // namespace

int openStoredValues(CQuire &engine, const std::string &path, const std::string &separator,
                     Reporter &report, bool strict) {
    if (fileKind(path) != FileKind::Wk1) return openWorksheet(engine, path, separator, report, strict);
    if (!inputReadable(path, report)) return kExitNoInput;
    // Converted to a worksheet file of the engine's own and opened as it
    // is: the import of the engine recalculates.
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec) /
        ("quire-" + std::to_string(std::uintptr_t(&engine)) + "-show.qsf");
    if (ec || wk1_to_qsf(path.c_str(), temp.string().c_str()) != 0) {
        std::filesystem::remove(temp, ec);
        report.error(path, "not a readable WK1 file");
        return kExitDataErr;
    }
    std::vector<char> name = writable(temp.string());
    const bool opened = engine.sslib_open(name.data(), nullptr) != nullptr;
    std::filesystem::remove(temp, ec);
    if (!opened) {
        report.error(path, "not a readable WK1 file");
        return kExitDataErr;
    }
    engine.sslib_set_filename(path.c_str());
    return kExitOk;
}

// Delimited text has no quoting: a text holding the separator would read
// back as two cells, so such a sheet is refused before anything is written.
bool reportTextsAvoidSeparator(CQuire &engine, const std::string &path, const std::string &sep,
                         Reporter &report) {
    const auto &u = engine.usedRange;
    // int counters: a short one never passes a last row of 32,767.
    for (int r = u.row1; r <= u.row2; ++r)
        for (int c = u.col1; c <= u.col2; ++c) {
            const CellView v = viewCell(engine, short(c), short(r), false);
            const bool text = v.kind == CellKind::Label ||
                              (v.kind == CellKind::Formula && !v.hasNumber && !v.err && !v.na);
            if (!text || v.text.find(sep) == std::string::npos) continue;
            report.error(path, cellName(c, r) + " holds the separator '" + sep +
                                   "', which would split it in two; use another separator");
            return false;
        }
    return true;
}

// A .txt whose lines read "ADDRESS<TAB>TEXT" is a text sheet under the
// wrong name: read as delimited text, every formula would become a label.
bool refuseTextSheetAsDelimited(const std::string &path, Reporter &report) {
    if (!textsheet::looksLikeCellLines(path)) return true;
    report.error(path, std::string("its lines read ADDRESS<TAB>TEXT, as a text sheet's do: "
                                   "name it ") +
                           textsheet::kExtension + " to read it as one (" +
                           lowerExtension(path) + " files are delimited data)");
    return false;
}

// .csv files follow RFC 4180 (a one-character separator quoted around);
// .txt and .tsv stay the engine's plain delimited text.
bool rfc4180(const std::string &path, const std::string &separator) {
    return csvSupported() && lowerExtension(path) == "csv" && separator.size() == 1 &&
           separator[0] != '"' && separator[0] != '\r' && separator[0] != '\n';
}

const char kUnknownKind[] = "unknown kind of file (use .qsf, .wk1, .qst, .txt, .csv or .tsv)";

int refuseOverwrite(const std::string &input, FileKind inputKind, const std::string &output,
                    Reporter &report) {
    std::error_code ec;
    const bool same = input == output || std::filesystem::equivalent(input, output, ec);
    if (!same || fileKind(output) == inputKind) return kExitOk;
    report.error(output, "is the input " + input +
                             "; it is not overwritten in another kind of file (nothing written)");
    return kExitUsage;
}

FileKind fileKind(const std::string &path) {
    const std::string ext = lowerExtension(path);
    if (ext == "qsf") return FileKind::Qsf;
    if (ext == "wk1") return FileKind::Wk1;
    if ("." + ext == textsheet::kExtension) return FileKind::TextSheet;
    if (ext == "txt" || ext == "csv" || ext == "tsv") return FileKind::Delimited;
    return FileKind::Unknown;
}

std::string defaultSeparator(const std::string &path) {
    return lowerExtension(path) == "csv" ? "," : "\t";
}

Workbook::Workbook() : engine(std::make_unique<CQuire>()) {}
Workbook::~Workbook() {
    // The body runs before the unique_ptr member is destroyed, so the engine still exists when its
    // sheet is closed.
    if (engine->sheet) engine->sslib_close();
}

// An engine without a Recalc table counts as small, and so does one with exactly 10000 entries.
bool bigSheet(CQuire &engine) { return engine.Recalc && engine.Recalc->CTblEntrys > 10000; }

bool inputReadable(const std::string &path, Reporter &report) {
    // A folder opens for reading here and only fails at the first read.
    std::error_code ec;
    // The error_code overload does not throw on a failed lookup; a missing path yields false and
    // fopen below supplies the reason.
    if (std::filesystem::is_directory(path, ec)) {
        report.error(path, "cannot open: it is a folder, not a file");
        return false;
    }
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        report.error(path, std::string("cannot open: ") + std::strerror(errno));
        return false;
    }
    std::fclose(f);
    return true;
}

int openWorksheet(CQuire &engine, const std::string &path, const std::string &separator,
                  Reporter &report) {
    return openWorksheet(engine, path, separator, report, false);
}

int openWorksheet(CQuire &engine, const std::string &path, const std::string &separator,
                  Reporter &report, bool strict) {
    if (!inputReadable(path, report)) return kExitNoInput;
    const FileKind kind = fileKind(path);
    if (kind == FileKind::Unknown) {
        report.error(path, kUnknownKind);
        return kExitUsage;
    }
    if (kind == FileKind::TextSheet) {
        const TextSheetResult r = openTextSheet(engine, path, report, strict);
        return r.exitCode;
    }
    std::vector<char> name = writable(path);
    if (kind == FileKind::Qsf) {
        if (engine.sslib_open(name.data(), nullptr)) return kExitOk;
        report.error(path, "not a readable worksheet file");
        return kExitDataErr;
    }
    if (kind == FileKind::Wk1) {
        const short rc = engine.sslib_import_from_WK1(path.c_str());
        // The sheet is named after its file, for the links it holds.
        if (rc == 0 && engine.sheet) return engine.sslib_set_filename(path.c_str()), kExitOk;
        report.error(path, rc == -5 ? "no temporary file name is free in this folder"
                                    : "not a readable WK1 file");
        return rc == -5 ? kExitCantCreate : kExitDataErr;
    }
    if (!textFileAt(path)) {
        report.error(path, "not a text file");
        return kExitDataErr;
    }
    if (!refuseTextSheetAsDelimited(path, report)) return kExitDataErr;
    return readDelimited(engine, path, separator, report);
}

int readDelimited(CQuire &engine, const std::string &path, const std::string &separator,
                  Reporter &report) {
    if (rfc4180(path, separator)) return readCsv(engine, path, separator[0], report);
    // The import keeps the lines before one it cannot take whole (too long,
    // past the last row, too many fields) and says so through the engine's
    // messages; a part of the file is not the file.
    const long before = engineMessageCount();
    const short rc = engine.sslib_read_ascii(path.c_str(), separator.c_str());
    if (!engine.sheet || rc != 0) {
        report.error(path, "could not be read");
        return kExitDataErr;
    }
    if (engineMessageCount() != before) {
        report.error(path, "the file was not read whole; nothing is shown or written");
        return kExitDataErr;
    }
    return kExitOk;
}

int writeWorksheet(CQuire &engine, const std::string &path, const std::string &separator,
                   Reporter &report) {
    const FileKind kind = fileKind(path);
    if (kind == FileKind::Unknown) {
        report.error(path, kUnknownKind);
        return kExitUsage;
    }
    if (!outputWritable(path)) {
        report.error(path, std::string("cannot create: ") + std::strerror(errno));
        return kExitCantCreate;
    }
    if (kind == FileKind::Delimited && rfc4180(path, separator))
        return writeCsv(engine, path, separator[0], report);
    if (kind == FileKind::Delimited && !reportTextsAvoidSeparator(engine, path, separator, report))
        return kExitDataErr;
    if (kind == FileKind::TextSheet) {
        std::string why;
        if (textsheet::writeFile(engine, path, &why)) return kExitOk;
        report.error(path, "could not be written: " + why);
        return kExitCantCreate;
    }
    std::vector<char> name = writable(path);
    short rc = 0;
    if (kind == FileKind::Qsf)
        rc = engine.sslib_write_to_wks_file(name.data());
    else if (kind == FileKind::Wk1)
        rc = engine.sslib_export_to_WK1(path.c_str());
    else
        rc = engine.sslib_write_ascii(path.c_str(), separator.c_str());
    if (rc == 0) return kExitOk;
    // Worksheet files are written beside the target and renamed over it;
    // delimited text is written in place, and a part of it is no file.
    if (kind == FileKind::Delimited) std::remove(path.c_str());
    report.error(path, "could not be written");
    return kExitCantCreate;
}
