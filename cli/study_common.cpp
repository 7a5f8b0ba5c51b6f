/*
 * Takes a study command from its options to its printed table. openStudy checks the options and
 * loads the sheet, a StudyRun then turns the same options into run options with a progress
 * callback, and printTable writes the result. Ctrl-C travels through one process-wide flag that
 * the signal handler sets and options.cancel points to, so two StudyRun objects alive at once
 * would share it.
 */
#include "study_common.h"

#include <chrono>
#include <csignal>
#include <cstdlib>

#if defined(_WIN32)
#include <io.h>
#define QUIRE_STUDY_ISATTY _isatty
#define QUIRE_STUDY_FILENO _fileno
#else
#include <unistd.h>
#define QUIRE_STUDY_ISATTY isatty
#define QUIRE_STUDY_FILENO fileno
#endif

#include "exit_codes.h"
#include "studies/workers.h"

namespace {

// Static storage keeps the pointer in options.cancel valid, and a lock-free atomic is one of the
// few things a signal handler may write.
std::atomic<bool> gInterrupted{false};

extern "C" void onInterrupt(int) { gInterrupted.store(true); }

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Quotes a field that holds a comma, a double quote or a newline, doubling the quotes inside: a"b
// becomes "a""b".
std::string csvField(const std::string &s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string jsonText(const std::string &s) {
    std::string q = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') q += '\\', q += char(c);
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            q += buf;
        } else q += char(c);
    }
    return q + "\"";
}

}  // namespace

void addStudyOptions(CLI::App *cmd, StudyOptions &o, bool sharded) {
    cmd->add_option("SHEET", o.sheet, "the worksheet (.qsf, .wk1 or a text sheet .qst)")->required();
    cmd->add_option("-j,--jobs", o.jobs, "worker processes (default: one per core)");
    cmd->add_option("--html", o.html, "also write a page with the results and charts");
    cmd->add_option("--format", o.format, "tsv (default), csv or json");
    cmd->add_flag("--publish-stats", o.publishStats, "publish the summary to the results database (table StudyStats)");
    if (!sharded) return;
    cmd->add_option("--shard", o.shard, "run only slice K of N (K/N), for a cluster job array");
    cmd->add_option("--results", o.results, "write every point to FILE, for 'quire study merge'");
}

std::vector<std::string> splitList(const std::vector<std::string> &items) {
    std::vector<std::string> out;
    for (const std::string &item : items) {
        size_t start = 0;
        // The loop runs one past the end so that the last piece is closed like the others. Empty
        // pieces are dropped: "NPV,,IRR" gives NPV and IRR, since at the second comma i equals
        // start.
        for (size_t i = 0; i <= item.size(); ++i)
            if (i == item.size() || item[i] == ',') {
                if (i > start) out.push_back(item.substr(start, i - start));
                start = i + 1;
            }
    }
    return out;
}

int failed(const studies::Status &s, Reporter &report) {
    if (s.code == studies::kCancelled) {
        report.error("", "stopped; the cases done so far are whole, the rest were not run");
        return s.code;
    }
    report.error("", s.message);
    return s.code;
}

bool knownFormat(const std::string &format) {
    return format == "tsv" || format == "csv" || format == "json";
}

// The option checks come before the load, so a mistyped option is reported without reading the
// sheet. A jobs value of 0 passes, being the default.
int openStudy(studies::Study &study, StudyOptions &o, Reporter &report) {
    if (!knownFormat(o.format)) {
        report.error("", "--format takes tsv, csv or json");
        return kExitUsage;
    }
    if (o.jobs < 0) {
        report.error("", "--jobs takes a number of workers from 1");
        return kExitUsage;
    }
    // Parsed here just to reject a bad K/N with a message. StudyRun parses the text again without
    // looking at the outcome, so it relies on this check having run first.
    studies::Shard shard;
    if (!o.shard.empty() && !studies::parseShard(o.shard, &shard)) {
        report.error("", "--shard takes K/N with 1 <= K <= N, for instance 3/8");
        return kExitUsage;
    }
    studies::Status s = study.load(o.sheet);
    if (!s.ok()) return failed(s, report);
    for (const std::string &out : splitList(o.outputs)) {
        s = study.addOutput(out);
        if (!s.ok()) return failed(s, report);
    }
    return kExitOk;
}

void warnDependencies(const studies::Study &study, Reporter &report) {
    for (const std::string &w : study.dependencyWarnings()) report.warning("", w);
}

StudyRun::StudyRun(const StudyOptions &o, std::FILE *err, const char *what)
    : err_(err), what_(what), terminal_(QUIRE_STUDY_ISATTY(QUIRE_STUDY_FILENO(err)) != 0),
      start_(seconds()) {
    options.jobs = o.jobs;
    // Workers where this process cannot be forked: this program again. The
    // setting QUIRE_STUDY_WORKERS=spawn starts them here too, to see that
    // path at work on a system that forks.
    options.workers.path = studies::thisProgram();
    options.workers.arguments = {"study-worker"};
    const char *how = std::getenv("QUIRE_STUDY_WORKERS");
    options.workers.always = how && std::string(how) == "spawn";
    noteWorkers_ = how != nullptr;
    if (!o.shard.empty()) studies::parseShard(o.shard, &options.shard);
    // Cleared before the handler is installed, so that an interrupt left from an earlier run does
    // not cancel this one.
    gInterrupted.store(false);
    std::signal(SIGINT, onInterrupt);
    options.cancel = &gInterrupted;
    // The callback captures this, so the options must not be used once the StudyRun is gone.
    options.progress = [this](long done, long total) {
        if (!terminal_) return true;
        const double now = seconds();
        // Silent for the first half second, then at least 0.2 seconds apart, except that a call
        // with done equal to total skips the second wait. A run of 0.3 seconds prints nothing.
        if (now - start_ < 0.5 || (now - last_ < 0.2 && done < total)) return true;
        last_ = now;
        shown_ = true;
        std::fprintf(err_, "\r%s: %ld of %ld (%d%%)", what_.c_str(), done, total,
                     total ? int(100.0 * double(done) / double(total)) : 100);
        std::fflush(err_);
        return true;
    };
}

void StudyRun::noteWorkers(const studies::PointTable &table) const {
    if (!noteWorkers_) return;
    std::fprintf(err_, "quire %s: %d %s worker processes evaluated points\n", what_.c_str(),
                 table.workerProcesses, table.startedWorkers ? "started" : "forked");
}

StudyRun::~StudyRun() {
    // Puts back the default action, not a handler that was installed earlier.
    std::signal(SIGINT, SIG_DFL);
    if (shown_) std::fprintf(err_, "\r\033[K");
}

TableCell numberCell(double x) {
    return TableCell{studies::valueText(studies::Value{studies::ValueKind::Number, x}), true};
}
TableCell valueCell(const studies::Value &v) { return TableCell{studies::valueText(v), v.isNumber()}; }
TableCell textCell(const std::string &s) { return TableCell{s, false}; }

void printTable(std::FILE *out, const std::string &format, const std::vector<std::string> &header,
                const std::vector<TableRow> &rows) {
    if (format == "json") {
        std::fprintf(out, "[");
        for (size_t r = 0; r < rows.size(); ++r) {
            std::fprintf(out, "%s\n  {", r ? "," : "");
            // Stops at the shorter of header and row. Number cells go out unquoted, so their text
            // has to be a valid JSON number.
            for (size_t c = 0; c < header.size() && c < rows[r].size(); ++c) {
                const TableCell &cell = rows[r][c];
                std::fprintf(out, "%s%s: %s", c ? ", " : "", jsonText(header[c]).c_str(),
                             cell.number ? cell.text.c_str() : jsonText(cell.text).c_str());
            }
            std::fprintf(out, "}");
        }
        std::fprintf(out, "\n]\n");
        return;
    }
    const bool csv = format == "csv";
    auto line = [&](const std::vector<std::string> &fields) {
        for (size_t i = 0; i < fields.size(); ++i)
            std::fprintf(out, "%s%s", i ? (csv ? "," : "\t") : "",
                         csv ? csvField(fields[i]).c_str() : fields[i].c_str());
        std::fprintf(out, "\n");
    };
    line(header);
    for (const TableRow &row : rows) {
        std::vector<std::string> texts;
        for (const TableCell &c : row) texts.push_back(c.text);
        line(texts);
    }
}
