/*
 * Connects the textsheet library to the commands, sending its messages to a Reporter and turning
 * its read statuses into exit codes. Both readers build their options with reporterOptions, add a
 * progress callback, run the library's read and pass what it returns through resultOf.
 * warnCircular builds the same options, so its messages take the same path.
 */
#include "text_sheet.h"

#include <memory>

#include "CQuire.h"
#include "exit_codes.h"
#include "report.h"

textsheet::Options reporterOptions(Reporter &report, bool strict) {
    textsheet::Options o;
    o.strict = strict;
    // The callback holds the Reporter by reference, so the returned options must not be used once
    // that Reporter is gone.
    o.messages = [&report](const textsheet::Message &m) {
        if (m.severity == textsheet::Severity::Error)
            report.error(m.where, m.text);
        else
            report.warning(m.where, m.text);
    };
    return o;
}

namespace {

TextSheetResult resultOf(const textsheet::ReadResult &r) {
    TextSheetResult out;
    out.stored = r.stored;
    switch (r.status) {
    case textsheet::Status::Ok: out.exitCode = kExitOk; break;
    case textsheet::Status::Refused:
    case textsheet::Status::NotText: out.exitCode = kExitDataErr; break;
    case textsheet::Status::Unreadable: out.exitCode = kExitNoInput; break;
    case textsheet::Status::ReadFailed: out.exitCode = kExitIoErr; break;
    }
    return out;
}

}  // namespace

TextSheetResult readTextSheet(CQuire &engine, std::FILE *in, const std::string &name,
                              Reporter &report, bool strict) {
    Progress progress(report.stream(), "quire " + report.command() + ": lines read");
    textsheet::Options o = reporterOptions(report, strict);
    // The callback refers to progress, which is declared before o and so outlives it.
    o.progress = [&progress](long line) { progress.update(line); };
    return resultOf(textsheet::readStream(engine, in, name, o));
}

TextSheetResult openTextSheet(CQuire &engine, const std::string &path, Reporter &report,
                              bool strict) {
    Progress progress(report.stream(), "quire " + report.command() + ": lines read");
    textsheet::Options o = reporterOptions(report, strict);
    o.progress = [&progress](long line) { progress.update(line); };
    return resultOf(textsheet::openFile(engine, path, o));
}

bool warnCircular(CQuire &engine, const std::string &name, Reporter &report, bool strict) {
    // False needs both a reported loop and strict; without strict the loop is still reported but
    // the result stays true.
    return !textsheet::reportCircular(engine, name, reporterOptions(report, strict)) || !strict;
}
