/*
 * Opens, creates, saves and exports worksheets for Python, turning return codes and gathered
 * messages into exceptions or warnings. An opened path is first tried for reading, then its kind
 * is settled, and that kind picks the reader; text sheets take a route of their own. The engine's
 * messages land in one list shared by the whole module, which a new MessageScope clears, so each
 * scope begins before the engine work it covers and is read before another begins. A sheet that
 * fails to open is destroyed with its unique_ptr and never reaches the caller.
 */
#include "files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "CQuire.h"
#include "errors.h"
#include "exit_codes.h"
#include "captured_report.h"
#include "resultslink.h"
#include "sheet.h"
#include "textsheet.h"
#include "worksheet_io.h"

namespace {

// Text "not readable" with messages "a" and "b" gives "not readable (a; b)"; an empty text gives
// "a; b" without the brackets.
std::string withMessages(std::string text, const MessageScope &messages) {
    const std::string engine = messages.joined();
    if (!engine.empty()) text += (text.empty() ? "" : " (") + engine + (text.empty() ? "" : ")");
    return text;
}

// Raises the OSError subclass errno names (FileNotFoundError, ...).
[[noreturn]] void throwOsError(int err, const std::string &message, const std::string &path) {
    // Calling OSError with an errno as first argument lets Python choose the subclass, so ENOENT
    // comes back as a FileNotFoundError.
    py::object e = py::module_::import("builtins")
                       .attr("OSError")(err, textObject(message.c_str()), textObject(path.c_str()));
    // The raised type is read from the object, because the call may have returned a subclass of
    // OSError.
    PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(e.ptr())), e.ptr());
    throw py::error_already_set();
}

// Only the three file-related codes become an OSError: no input as ENOENT, the other two as EIO.
// Every other code means that the content was refused and becomes a ValueError.
[[noreturn]] void throwFromExitCode(int rc, const std::string &text, const std::string &path) {
    if (rc == kExitCantCreate || rc == kExitIoErr || rc == kExitNoInput)
        throwOsError(rc == kExitNoInput ? ENOENT : EIO, text, path);
    throw py::value_error(text);
}

// A trial open, made before the engine sees the path, so that a missing or forbidden file raises
// with the system's own reason. The folder test comes first because fopen can succeed on a folder
// in read mode.
void requireReadable(const std::string &path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throwOsError(EISDIR, "is a folder, not a file", path);
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Copied at once, since later library calls may change errno; ENOENT stands in when fopen
        // left it at zero.
        const int err = errno ? errno : ENOENT;
        throwOsError(err, std::strerror(err), path);
    }
    std::fclose(f);
}

// The extension in lower case without its dot: "Plan.QSF" gives "qsf", a name without an extension
// gives "". The cast matters because tolower is undefined for negative char values.
std::string lowerExtension(const std::string &path) {
    const std::filesystem::path p(path);
    std::string ext = p.extension().string();
    for (char &c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext.empty() ? ext : ext.substr(1);
}

// A kind given by the caller wins over the extension, but must be spelled exactly as one of the
// four names. Without one the extension decides, in any letter case.
std::string kindOf(const std::string &path, const std::string &kind) {
    if (!kind.empty()) {
        if (kind != "qsf" && kind != "wk1" && kind != "text" && kind != "delimited")
            throw py::value_error("kind is 'qsf', 'wk1', 'text' or 'delimited', not '" + kind + "'");
        return kind;
    }
    const std::string ext = lowerExtension(path);
    if (ext == "qsf" || ext == "wk1") return ext;
    if (textsheet::isTextSheetPath(path)) return "text";
    // A .txt is delimited data, as for the command line, which refuses one
    // of ADDRESS<TAB>TEXT lines and names the text sheet's extension.
    if (ext == "txt") return "delimited";
    if (ext == "csv" || ext == "tsv") return "delimited";
    throw py::value_error(path + ": unknown kind of file (use .qsf, .wk1, a text sheet " +
                          textsheet::kExtension + ", or delimited .txt, .csv, .tsv; or say kind=...)");
}

// The text-sheet reader's messages: errors for an exception, warnings for
// Python's warnings.
struct SheetMessages {
    std::string errors;
    std::vector<std::string> warnings;
    // The callback keeps a pointer to this object, which must therefore stay in place for as long
    // as the options are used. Options made by a second call add to the same two members.
    textsheet::Options options() {
        textsheet::Options o;
        o.messages = [this](const textsheet::Message &m) {
            const std::string text = (m.where.empty() ? "" : m.where + ": ") + m.text;
            if (m.severity == textsheet::Severity::Error)
                errors += (errors.empty() ? "" : "\n") + text;
            else
                warnings.push_back(text);
        };
        return o;
    }
};

// Stack level 3 places the warning two Python frames above the one that called into the extension,
// as C++ adds no frame of its own. If the user's filter turns warnings into errors, the first one
// throws and the rest are not given.
void warnAll(const std::vector<std::string> &texts) {
    py::object warn = py::module_::import("warnings").attr("warn");
    py::object category = py::module_::import("quire._errors").attr("EngineWarning");
    for (const std::string &t : texts) warn(textObject(t.c_str()), category, 3);
}

void openTextSheet(Sheet &sheet, const std::string &path) {
    CQuire &engine = sheet.engine();
    MessageScope messages;
    SheetMessages said;
    const textsheet::ReadResult r = textsheet::openFile(engine, path, said.options());
    // A sheet without the lines that were refused is not the sheet asked for.
    if (!r.ok()) {
        // The path with a general reason is used only when the reader failed without an error
        // message of its own.
        const std::string text = withMessages(said.errors.empty() ? path + ": not a text sheet" : said.errors, messages);
        if (r.status == textsheet::Status::Unreadable || r.status == textsheet::Status::ReadFailed)
            throwOsError(EIO, text, path);
        throw py::value_error(text);
    }
    engine.sslib_recalc(1);
    // Runs before warnAll so that the warnings it adds to `said` are handed over with those from
    // reading.
    textsheet::reportCircular(engine, path, said.options());
    warnAll(said.warnings);
    messages.warn();
}

}  // namespace

std::unique_ptr<Sheet> newSheet() {
    auto sheet = std::make_unique<Sheet>();
    if (!sheet->engine().sslib_new()) throw std::bad_alloc();
    return sheet;
}

std::unique_ptr<Sheet> openSheet(const std::string &path, const std::string &kind,
                                 const std::string &separator) {
    requireReadable(path);
    const std::string k = kindOf(path, kind);
    auto sheet = std::make_unique<Sheet>();
    sheet->path = path;
    // Leaves before the scope below is made: openTextSheet begins its own, and scopes do not nest.
    if (k == "text") {
        openTextSheet(*sheet, path);
        return sheet;
    }
    if (k == "delimited" && separator.empty()) throw py::value_error("the separator must not be empty");
    CQuire &engine = sheet->engine();
    MessageScope messages;
    CapturedReport captured;
    int rc;
    // sslib_open is given a writable, NUL-terminated copy, because the path itself is const.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    // True only for a kind given by the caller, such as "old.dat" opened as "qsf"; a kind taken
    // from the extension always agrees with it and goes on to openWorksheet.
    if (k == "qsf" && lowerExtension(path) != "qsf") {
        // The command line picks the reader by extension; a kind given
        // overrides it here.
        rc = engine.sslib_open(name.data(), nullptr) ? kExitOk : kExitDataErr;
        if (rc != kExitOk) captured.report().error(path, "not a readable worksheet file");
    } else if (k == "wk1" && lowerExtension(path) != "wk1") {
        // A return of 0 is not enough: the import counts as done only when the engine also holds a
        // sheet.
        rc = engine.sslib_import_from_WK1(path.c_str()) == 0 && engine.sheet ? kExitOk : kExitDataErr;
        if (rc != kExitOk) captured.report().error(path, "not a readable WK1 file");
    } else if (k == "delimited" && !kind.empty()) {
        rc = readDelimited(engine, path, separator, captured.report());
    } else {
        rc = openWorksheet(engine, path, separator, captured.report());
    }
    if (rc != kExitOk) throwFromExitCode(rc, withMessages(captured.text(), messages), path);
    messages.warn();
    return sheet;
}

// The sheet's path changes only after a successful write, so a failed save leaves it under its
// earlier name.
void saveSheet(Sheet &sheet, const std::string &path) {
    CQuire &engine = sheet.engine();
    const std::string ext = lowerExtension(path);
    MessageScope messages;
    if (textsheet::isTextSheetPath(path)) {
        std::string error;
        if (!textsheet::writeFile(engine, path, &error)) throwOsError(EIO, error, path);
        sheet.path = path;
        return;
    }
    if (ext != "qsf" && ext != "wk1")
        throw py::value_error(path + ": a worksheet is saved as .qsf, .wk1 or a text sheet (" +
                              textsheet::kExtension + "); sheet.export(path) writes delimited text");
    CapturedReport captured;
    const int rc = writeWorksheet(engine, path, "\t", captured.report());
    if (rc != kExitOk) throwFromExitCode(rc, withMessages(captured.text(), messages), path);
    sheet.path = path;
    messages.warn();
}

// Writes the whole sheet, or just a band when `rows` is given. The result is None for an ordinary
// file and the number of published rows for a report that goes to the results database.
py::object exportReport(Sheet &sheet, const std::string &path, const std::string &separator,
                        py::object rows, bool append) {
    CQuire &engine = sheet.engine();
    if (separator.empty()) throw py::value_error("the separator must not be empty");
    short first = 0, last = 0;
    if (!rows.is_none()) {
        // Checked as long before narrowing to short: a last row of 70000 would otherwise wrap to
        // 4464 and pass for a real row.
        auto pair = rows.cast<std::pair<long, long>>();
        if (pair.first < 1 || pair.second < pair.first || pair.second > 8192)
            throw py::value_error("rows is (first, last), 1-based rows of the sheet, first <= last");
        first = short(pair.first);
        last = short(pair.second);
    } else if (append) {
        throw py::value_error("append adds a band of rows: give rows=(first, last) too");
    }
    MessageScope messages;
    const short written =
        rows.is_none() ? engine.sslib_write_ascii(path.c_str(), separator.c_str())
                       : engine.sslib_write_ascii_equip(path.c_str(), separator.c_str(), first, last,
                                                        append ? 2 : 1);
    if (written != 0) {
        // What a failed write left of the report is no report.
        if (!append) std::remove(path.c_str());
        if (written == -3) throw std::bad_alloc();
        throwOsError(EIO, withMessages("the report could not be written", messages), path);
    }
    // The four reports, in any folder and letter case, are published too;
    // a build without a results database has said so through its messages.
    if (!gReportName(path.c_str()) || !ResultsDbAvailable()) {
        messages.warn();
        return py::none();
    }
    // The null buffer asks for the count alone. It belongs to the calling thread's latest
    // publication, so it is read right after the write; -1 means failed or none made.
    const int published = ResultsDbLastPublication(nullptr, 0);
    // Raised although the text file was written, and that file stays on disk.
    if (published < 0)
        throwOsError(EIO, withMessages("the rows were not published to the results database", messages),
                     path);
    messages.warn();
    return py::int_(published);
}
