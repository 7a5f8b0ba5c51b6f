/*
 * Opens and closes the stream, keeping a failure flag that open resets and close reports.
 */
#include "report_file.h"

bool ReportFile::open(const char *name, bool append) {
    close();
    failed_ = false;
    file_ = name ? fopen(name, append ? "a" : "w") : nullptr;
    if (!file_) {
        failed_ = true;
        return false;
    }
    setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
    return true;
}

bool ReportFile::close() {
    if (!file_) return !failed_;
    // Writes drop their results, so earlier failures surface here.
    if (ferror(file_)) failed_ = true;
    if (fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}
