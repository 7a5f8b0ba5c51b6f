#include "case_output.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "CQuire.h"
#include "exit_codes.h"
#include "resultslink.h"

#if defined(_WIN32)
#include <process.h>
#define QUIRE_GETPID _getpid
#else
#include <unistd.h>
#define QUIRE_GETPID getpid
#endif

namespace fs = std::filesystem;

namespace {

const char *const kReportNames[] = {"PROJSUM.TXT", "EXECSUM.TXT", "CASHFLOW.TXT", "EQUIP.TXT"};

void setSetting(const char *name, const std::string &value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// Runs `call` with `dir` as the current folder: the engine publishes a
// report only when it is written by its bare name.
template <typename Call>
bool inFolder(const fs::path &dir, Call call) {
    std::error_code ec;
    const fs::path back = fs::current_path(ec);
    if (ec) return false;
    fs::current_path(dir, ec);
    if (ec) return false;
    const bool ok = call();
    fs::current_path(back, ec);
    return ok && !ec;
}

}  // namespace

int prepareCaseOutput(CaseOutput &o, std::string *why) {
    for (const std::string &r : o.reports) {
        bool known = false;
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
        o.saveDir = fs::absolute(o.saveDir).string();
    }
    if (o.reports.empty()) return kExitOk;
    const char *db = std::getenv("RESULTSLINK_DB");
    const std::string target = db && *db ? db : "results.db";
    if (target.rfind("postgresql://", 0) != 0 && target.rfind("postgres://", 0) != 0)
        setSetting("RESULTSLINK_DB", fs::absolute(target).string());
    if (o.saveDir.empty()) {
        o.workDir = (fs::temp_directory_path(ec) / ("quire-cases-" + std::to_string(QUIRE_GETPID()))).string();
        fs::create_directories(o.workDir, ec);
        if (ec) {
            *why = o.workDir + ": cannot create a folder for the reports";
            return kExitCantCreate;
        }
    }
    return kExitOk;
}

studies::PointHook caseOutputHook(const CaseOutput &o, const studies::CaseSet &set) {
    if (o.saveDir.empty() && o.reports.empty()) return studies::PointHook();
    return [&o, &set](CQuire &engine, long index) -> studies::Status {
        const long number = set.cases[size_t(index)].number;
        const std::string name = "case-" + std::to_string(number);
        fs::path dir = o.saveDir.empty() ? fs::path(o.workDir) : fs::path(o.saveDir);
        if (!o.saveDir.empty()) {
            std::string file = (dir / (name + ".qsf")).string();
            std::vector<char> path(file.begin(), file.end());
            path.push_back('\0');
            if (engine.sslib_write_to_wks_file(path.data()) != 0)
                return studies::Status::failure(kExitCantCreate, file + ": the case's worksheet could not be written");
            if (!o.reports.empty()) {
                std::error_code ec;
                dir /= name;
                fs::create_directories(dir, ec);
            }
        }
        if (o.reports.empty()) return studies::Status();
        setSetting("RESULTSLINK_CASE", std::to_string(number));
        std::string failedReport;
        const bool ok = inFolder(dir, [&] {
            for (const std::string &r : o.reports) {
                if (engine.sslib_write_ascii(r.c_str(), "\t") != 0 || ResultsDbLastPublication(nullptr, 0) < 0) {
                    failedReport = r;
                    return false;
                }
            }
            return true;
        });
        if (!ok)
            return studies::Status::failure(kExitIoErr, "case " + std::to_string(number) + ": " +
                                                            (failedReport.empty() ? "the reports" : failedReport) +
                                                            " could not be published");
        return studies::Status();
    };
}
