// Opening a study's worksheet, by the file's extension.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "study_impl.h"
#include "textsheet.h"

namespace studies {

namespace {

// Opens a worksheet by the route that its file extension selects. openStudySheet first tests that
// the file can be opened, then passes the path to the engine's own loader, its WK1 import or the
// text-sheet reader. The failures of these routes become a Status with a message naming the path
// or the first reading error.
std::string lowerExtension(const std::string &path) {
    const size_t slash = path.find_last_of("/\\"), dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// A text sheet must be read whole: a sheet missing a refused line is not
// the sheet the study was asked about.
Status openTextSheet(CQuire &engine, const std::string &path) {
    std::string first;
    textsheet::Options o;
    o.messages = [&first](const textsheet::Message &m) {
        // Later errors are ignored; the first one is kept for the message below. The callback
        // writes to a local, so it must not be used after this function returns.
        if (m.severity == textsheet::Severity::Error && first.empty())
            first = (m.where.empty() ? "" : m.where + ": ") + m.text;
    };
    const textsheet::ReadResult r = textsheet::openFile(engine, path, o);
    // A successful read is not enough by itself: the engine must also hold a sheet afterwards.
    if (r.ok() && engine.sheet) return Status();
    if (r.status == textsheet::Status::Unreadable) return Status::failure(66, path + ": cannot open the worksheet");
    if (r.status == textsheet::Status::ReadFailed) return Status::failure(74, path + ": reading failed part way");
    return Status::failure(65, first.empty() ? path + ": not a text sheet" : first);
}

}  // namespace

Status openStudySheet(CQuire &engine, const std::string &path) {
    // Opened and closed again just as a test, so that a missing file gets the same answer whatever
    // its extension.
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return Status::failure(66, path + ": cannot open the worksheet");
    std::fclose(f);
    const std::string ext = lowerExtension(path);
    if (ext == "qsf") {
        // The path is copied into a writable buffer with its own terminating zero, since data()
        // then gives a plain char pointer.
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        if (engine.sslib_open(name.data(), nullptr)) return Status();
        return Status::failure(65, path + ": not a readable worksheet file");
    }
    if (ext == "wk1") {
        // Success is 0 here, while sslib_open above reports it as true.
        if (engine.sslib_import_from_WK1(path.c_str()) == 0 && engine.sheet) return Status();
        return Status::failure(65, path + ": not a readable WK1 file");
    }
    if (textsheet::isTextSheetPath(path)) return openTextSheet(engine, path);
    return Status::failure(64, path + ": a study opens .qsf, .wk1 and text-sheet (.qst) worksheets");
}

}  // namespace studies
