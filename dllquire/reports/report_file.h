// A report text file written through one large stdio buffer, in text mode
// so that rows end the way the platform ends lines.
#ifndef QUIRE_REPORT_FILE_H
#define QUIRE_REPORT_FILE_H

#include <stddef.h>
#include <stdio.h>

class ReportFile {
public:
    ReportFile() = default;
    ReportFile(const ReportFile &) = delete;
    ReportFile &operator=(const ReportFile &) = delete;
    ~ReportFile() { close(); }

    // False when the file could not be created (or opened for appending).
    bool open(const char *name, bool append);
    bool isOpen() const { return file_ != nullptr; }

    // Writing to a file that did not open does nothing.
    void write(const char *text, size_t length) {
        if (file_) fwrite(text, 1, length, file_);
    }
    void newline() {
        if (file_) fputc('\n', file_);
    }
    // False when a write or the close failed, or the file never opened.
    bool close();

private:
    FILE *file_ = nullptr;
    bool failed_ = false;
    char buffer_[1 << 16];
};

#endif
