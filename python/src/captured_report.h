// The command line's reporter, its messages kept for a Python exception or
// warning instead of printed.
#ifndef QUIRE_PY_CAPTURED_REPORT_H
#define QUIRE_PY_CAPTURED_REPORT_H

#include <cstdio>
#include <string>

#include "report.h"

// Messages go to a temporary file and are read back whole.
class CapturedReport {
public:
    CapturedReport() : file_(std::tmpfile()), report_(file_ ? file_ : stderr, "open") {}
    ~CapturedReport() {
        if (file_) std::fclose(file_);
    }
    Reporter &report() { return report_; }

    // The messages, one a line, without the command's "quire open: ".
    std::string text() {
        if (!file_) return "";
        std::fflush(file_);
        std::rewind(file_);
        std::string all, line;
        char buf[1024];
        while (std::fgets(buf, sizeof buf, file_)) {
            line = buf;
            const std::string prefix = "quire open: ";
            if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
            all += line;
        }
        while (!all.empty() && all.back() == '\n') all.pop_back();
        return all;
    }

private:
    std::FILE *file_;
    Reporter report_;
};

#endif
