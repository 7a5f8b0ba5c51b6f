/*
 * Checks what is to be kept of each case, readies the folders, and then lets every case write its
 * worksheet and publish its reports from the engine that holds its results. Preparation has to
 * come before the hook is described, because the description copies the folder names that
 * preparation settles. The hook comes in two forms: a closure over the caller's objects, and a
 * list of named settings from which a closure owning its data is rebuilt. Both turn a case's
 * position in the study into its number and end in the same function.
 */
#include "case_output.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <system_error>

#include "CQuire.h"
#include "exit_codes.h"
#include "resultslink.h"

#if defined(_WIN32)
#include <process.h>
// The process id becomes part of the work folder's name; Windows declares the call in another
// header and under another name.
#define QUIRE_GETPID _getpid
#else
#include <unistd.h>
#define QUIRE_GETPID getpid
#endif

namespace fs = std::filesystem;

namespace {

const char *const kReportNames[] = {"PROJSUM.TXT", "EXECSUM.TXT", "CASHFLOW.TXT", "EQUIP.TXT"};

// The project the publications go to: the setting, as resultslink reads it
// (0 when unset; a malformed one is refused by resultslink itself).
int settingProject() {
    const char *p = std::getenv("RESULTSLINK_PROJECT");
    return p ? std::atoi(p) : 0;
}

}  // namespace

// Names are checked before any folder is made, so a mistyped report leaves nothing on disk. On
// success saveDir is absolute, or workDir is set if only reports were asked for.
int prepareCaseOutput(CaseOutput &o, std::string *why) {
    for (const std::string &r : o.reports) {
        bool known = false;
        // The comparison is exact, letter case included: 'cashflow.txt' is refused here.
        for (const char *k : kReportNames) known = known || r == k;
        if (!known) {
            *why = "--publish takes PROJSUM.TXT, EXECSUM.TXT, CASHFLOW.TXT or EQUIP.TXT, not '" + r + "'";
            return kExitUsage;
        }
    }
    std::error_code ec;
    if (!o.saveDir.empty()) {
        fs::create_directories(o.saveDir, ec);
        if (ec || !fs::is_directory(o.saveDir)) {
            *why = o.saveDir + ": cannot create the folder";
            return kExitCantCreate;
        }
        // The path is also handed on in the hook's settings, so it must not depend on the current
        // folder of the process that uses it.
        o.saveDir = fs::absolute(o.saveDir).string();
    }
    // Without reports nothing is written to a work folder, so workDir stays as it is.
    if (o.reports.empty()) return kExitOk;
    if (o.saveDir.empty()) {
        // The process id keeps two studies running at once apart: process 4711 uses
        // quire-cases-4711.
        o.workDir = (fs::temp_directory_path(ec) / ("quire-cases-" + std::to_string(QUIRE_GETPID()))).string();
        fs::create_directories(o.workDir, ec);
        if (ec) {
            *why = o.workDir + ": cannot create a folder for the reports";
            return kExitCantCreate;
        }
    }
    return kExitOk;
}

namespace {

// Written into the description and compared when the hook is rebuilt, so both sides must use this
// one constant.
const char kHookName[] = "case-output";

// Keeps the worksheet and publishes the reports of the case numbered
// `number`, for the engine holding its results.
studies::Status keepCase(const CaseOutput &o, long number, CQuire &engine) {
    const std::string name = "case-" + std::to_string(number);
    fs::path dir = o.saveDir.empty() ? fs::path(o.workDir) : fs::path(o.saveDir);
    if (!o.saveDir.empty()) {
        std::string file = (dir / (name + ".qsf")).string();
        // The engine call is given a writable, null-terminated copy of the path.
        std::vector<char> path(file.begin(), file.end());
        path.push_back('\0');
        if (engine.sslib_write_to_wks_file(path.data()) != 0)
            return studies::Status::failure(kExitCantCreate, file + ": the case's worksheet could not be written");
        // Kept reports get a folder for each case beside its worksheet, so that cases do not
        // overwrite one another: case 7 leaves case-7.qsf and case-7/PROJSUM.TXT.
        if (!o.reports.empty()) {
            std::error_code ec;
            dir /= name;
            fs::create_directories(dir, ec);
        }
    }
    if (o.reports.empty()) return studies::Status();
    // The engine opens its publications with project and case 0: this
    // worker's case number fills them in. The case's reports are one
    // group, stored all together or not at all.
    ResultsDbUseCase(settingProject(), int(number));
    ResultsDbBeginGroup();
    std::string failed;
    for (const std::string &r : o.reports) {
        const std::string file = (dir / r).string();
        // Writing the text and publishing its rows can fail separately, so both are checked. The
        // first failure ends the loop, since the group is then not to be stored.
        if (engine.sslib_write_ascii(file.c_str(), "\t") != 0 || ResultsDbLastPublication(nullptr, 0) < 0) {
            failed = r;
            break;
        }
    }
    const bool stored = ResultsDbEndGroup(failed.empty() ? 1 : 0) >= 0;
    // Cleared before either return, so that nothing published later in this process carries this
    // case's number.
    ResultsDbUseCase(0, 0);
    if (stored) return studies::Status();
    return studies::Status::failure(kExitIoErr, "case " + std::to_string(number) + ": " +
                                                    (failed.empty() ? "its reports" : failed) +
                                                    " could not be published, and none of its reports is");
}

}  // namespace

// Gives an empty hook when there is nothing to keep. The closure holds references, so `o` and
// `set` must outlive it.
studies::PointHook caseOutputHook(const CaseOutput &o, const studies::CaseSet &set) {
    if (o.saveDir.empty() && o.reports.empty()) return studies::PointHook();
    return [&o, &set](CQuire &engine, long index) {
        // `index` is the position in the set, not the case number: with cases 3, 7 and 12, index 1
        // is case 7.
        return keepCase(o, set.cases[size_t(index)].number, engine);
    };
}

// Nothing to keep gives a default description, without this hook's name or settings. Otherwise it
// carries all that keepCase needs as text, with one "report" entry for each report.
studies::HookSpec caseOutputHookSpec(const CaseOutput &o, const studies::CaseSet &set) {
    studies::HookSpec spec;
    if (o.saveDir.empty() && o.reports.empty()) return spec;
    spec.name = kHookName;
    spec.settings = {{"save-dir", o.saveDir}, {"work-dir", o.workDir}};
    for (const std::string &r : o.reports) spec.settings.push_back({"report", r});
    std::string numbers;
    // The order matters, because the rebuilt hook looks a number up by its position: cases 3, 7
    // and 12 become "3,7,12".
    for (const studies::Case &c : set.cases) numbers += (numbers.empty() ? "" : ",") + std::to_string(c.number);
    spec.settings.push_back({"cases", numbers});
    return spec;
}

// Reads back what caseOutputHookSpec wrote; a new setting must be added to both. An unknown name
// or key is a failure, and `*hook` is assigned only once all settings are read.
studies::Status caseOutputHookFrom(const studies::HookSpec &spec, studies::PointHook *hook) {
    if (spec.name != kHookName) return studies::Status::failure(kExitUsage, "no hook '" + spec.name + "'");
    // Shared ownership lets the closure, and copies of it, outlive both this call and `spec`.
    auto o = std::make_shared<CaseOutput>();
    auto numbers = std::make_shared<std::vector<long>>();
    for (const auto &[key, value] : spec.settings) {
        if (key == "save-dir") o->saveDir = value;
        else if (key == "work-dir") o->workDir = value;
        else if (key == "report") o->reports.push_back(value);
        else if (key == "cases")
            for (size_t at = 0; at < value.size();) {
                // The min turns "no further comma" into the end of the text. For "12,15" the first
                // pass takes 12 and moves to 3; the second finds no comma, takes 15 and moves to
                // 6, which ends the loop.
                const size_t comma = std::min(value.find(',', at), value.size());
                numbers->push_back(std::atol(value.substr(at, comma - at).c_str()));
                at = comma + 1;
            }
        else return studies::Status::failure(kExitUsage, "the case hook has no setting '" + key + "'");
    }
    *hook = [o, numbers](CQuire &engine, long index) {
        // The study itself is not at hand here, so the index is checked against the list of
        // numbers that came with the description.
        if (index < 0 || size_t(index) >= numbers->size())
            return studies::Status::failure(kExitDataErr, "case " + std::to_string(index) + " is not in the study");
        return keepCase(*o, (*numbers)[size_t(index)], engine);
    };
    return studies::Status();
}
