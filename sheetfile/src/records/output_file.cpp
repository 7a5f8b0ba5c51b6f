/*
 * Writes a file under a temporary name beside its target and renames it over the target at the
 * very end, so that until then the target keeps its old content. An OutputFile goes through
 * create, any number of write calls, then finish, which syncs, closes and renames in that order.
 * An error in write or finish passes through fail, which words the message and discards the
 * temporary file. Two counters shared by all OutputFiles let a test choose the step that fails.
 */
#include "records/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "sheetfile_testing.h"

namespace sheetfile::records {

namespace {

// Number of the step to fail, counted from 1; 0 or less fails none. With a single write call the
// steps are 1 write, 2 sync, 3 close, 4 rename.
long gFailAt = 0;
long gSteps = 0;

#if defined(_WIN32)
int openNew(const char *path, int) {
    return ::_open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const unsigned char *p, size_t n) {
    // _write takes an unsigned count but returns an int, so one call is held to 1 GiB; the loop in
    // OutputFile::write sends the rest.
    return ::_write(fd, p, unsigned(n > 0x40000000 ? 0x40000000 : n));
}
int syncFile(int fd) { return ::_commit(fd); }
int closeFile(int fd) { return ::_close(fd); }
int replaceFile(const char *from, const char *to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}
#else
// A new file takes the permissions of the one it replaces, or the usual
// ones for a new file.
int openNew(const char *path, int mode) {
    // O_EXCL refuses a name that exists, with EEXIST, which create takes as the signal to try the
    // next number.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // The umask trims the mode given to open, so the old file's bits are set separately. A mode of
    // -1 means there was no old file.
    if (fd >= 0 && mode >= 0) ::fchmod(fd, mode_t(mode));
    return fd;
}
long writeSome(int fd, const unsigned char *p, size_t n) {
    long done;
    do done = long(::write(fd, p, n));
    while (done < 0 && errno == EINTR);
    return done;
}
int syncFile(int fd) { return ::fsync(fd); }
int closeFile(int fd) { return ::close(fd); }
int replaceFile(const char *from, const char *to) { return std::rename(from, to); }
#endif

// Permission bits of an existing target, or -1.
int targetMode(const std::string &target) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

}  // namespace

bool writeStepFails() {
    ++gSteps;
    if (gFailAt > 0 && gSteps == gFailAt) {
        // fail builds its message from errno, so a simulated failure has to set one too.
        errno = EIO;
        return true;
    }
    return false;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(const std::string &target, std::string &error) {
    target_ = target;
    int mode = targetMode(target);
    for (int n = 0; n < 1000; ++n) {
        // For target "a.wks" the names tried are "a.wks~0.tmp", "a.wks~1.tmp" and so on up to 999.
        temp_ = target + "~" + std::to_string(n) + ".tmp";
        fd_ = openNew(temp_.c_str(), mode);
        if (fd_ >= 0) return true;
        if (errno != EEXIST) break;
    }
    // The last name tried was not created here, so it is forgotten; otherwise discard would remove
    // somebody else's file.
    temp_.clear();
    error = "Cannot create file '" + target + "': " + std::strerror(errno);
    return false;
}

bool OutputFile::fail(std::string &error, const char *step) {
    // The message comes before discard, whose closing and removing may change errno.
    error = "Cannot write file '" + target_ + "': " + step + " failed: " + std::strerror(errno);
    discard();
    return false;
}

bool OutputFile::write(const unsigned char *bytes, size_t count, std::string &error) {
    if (fd_ < 0) return false;
    if (writeStepFails()) return fail(error, "writing");
    while (count > 0) {
        long done = writeSome(fd_, bytes, count);
        if (done <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the message.
            if (done == 0) errno = ENOSPC;
            return fail(error, "writing");
        }
        bytes += done;
        count -= size_t(done);
    }
    return true;
}

bool OutputFile::finish(std::string &error) {
    if (fd_ < 0) return false;
    if (writeStepFails() || syncFile(fd_) != 0) return fail(error, "flushing to disk");
    int fd = fd_;
    // Cleared before the close, so that discard, when called by fail, does not close the same
    // descriptor twice.
    fd_ = -1;
    // The file is closed whatever the test hook says: no descriptor stays open.
    const bool stepFails = writeStepFails();
    if (closeFile(fd) != 0 || stepFails) return fail(error, "closing");
    if (writeStepFails() || replaceFile(temp_.c_str(), target_.c_str()) != 0)
        return fail(error, "replacing the old file");
    // The temporary name is gone after the rename; with it cleared, the destructor has nothing to
    // remove.
    temp_.clear();
    return true;
}

void OutputFile::discard() {
    if (fd_ >= 0) closeFile(fd_);
    fd_ = -1;
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
}

}  // namespace sheetfile::records

extern "C" void sheetfile_fail_write_at(long n) {
    sheetfile::records::gFailAt = n;
    sheetfile::records::gSteps = 0;
}

extern "C" long sheetfile_write_steps(void) { return sheetfile::records::gSteps; }

// Puts a finished file in the place of another in one step, on either
// system; for writers outside this library (the .xlsx export).
extern "C" int wks_replace_file(const char *from, const char *to) {
    if (!from || !to) return -1;
    return sheetfile::records::replaceFile(from, to);
}
