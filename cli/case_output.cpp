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

// The project the publications go to: the setting, as resultslink reads it
// (0 when unset; a malformed one is refused by resultslink itself).
int settingProject() {
    const char *p = std::getenv("RESULTSLINK_PROJECT");
    return p ? std::atoi(p) : 0;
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
        // The engine opens its publication with project and case 0: this
        // worker's case number fills them in.
        ResultsDbUseCase(settingProject(), int(number));
        for (const std::string &r : o.reports) {
            const std::string file = (dir / r).string();
            if (engine.sslib_write_ascii(file.c_str(), "\t") != 0 || ResultsDbLastPublication(nullptr, 0) < 0) {
                ResultsDbUseCase(0, 0);
                return studies::Status::failure(kExitIoErr, "case " + std::to_string(number) + ": " + r +
                                                                " could not be published");
            }
        }
        ResultsDbUseCase(0, 0);
        return studies::Status();
    };
}
