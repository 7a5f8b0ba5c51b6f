// A file being written in place of another: created beside the target,
// renamed over it only when finished. Every step that can fail passes the
// test hook of sheetfile_testing.h first.
#ifndef SHEETFILE_RECORDS_OUTPUT_FILE_H
#define SHEETFILE_RECORDS_OUTPUT_FILE_H

#include <string>

namespace sheetfile::records {

// True when the test hook makes this write step fail.
bool writeStepFails();

class OutputFile {
public:
    ~OutputFile();  // removes an unfinished temporary file

    // Creates a new temporary file beside `target`; false with `error` set.
    bool create(const std::string &target, std::string &error);
    // Appends bytes; false with `error` set.
    bool write(const unsigned char *bytes, size_t count, std::string &error);
    // Flushes to disk, closes and renames over the target.
    bool finish(std::string &error);
    // Closes and removes the temporary file; the target stays as it was.
    void discard();

private:
    bool fail(std::string &error, const char *step);
    std::string target_;
    std::string temp_;
    int fd_ = -1;
};

}  // namespace sheetfile::records

#endif
