// Started workers on POSIX systems: posix_spawn with two pipes.
#if !defined(_WIN32)

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "studies/workers.h"

// Starts a child program with its standard input and output on two pipes, and gives the worker
// inside such a program its end of the exchange. The caller writes work to the child, closes its
// input to mark the end, reads until no bytes come, and then waits for the exit code. Both sides
// rely on unused pipe ends being closed, since a reader meets the end only when the last copy of
// the write end is gone.
extern char **environ;

namespace studies {

std::string thisProgram() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    // readlink adds no terminating zero, so the length it returned bounds the string.
    return std::string(path, size_t(n));
}

namespace process {

bool writeAllTo(int fd, const char *p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        // Nothing was written when a signal interrupted the call, so the same bytes are tried
        // again; a partial write moves on by what was taken.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

namespace {

// A pipe whose ends are not passed on to programs started later.
bool closeOnExecPipe(int fds[2]) {
    // If a later child kept a copy of this pipe's write end, closing ours would no longer end the
    // earlier child's input.
    if (::pipe(fds) != 0) return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
}

class PosixChild : public Child {
public:
    pid_t pid = -1;
    int in = -1, out = -1;  // our ends: its standard input and output
    ~PosixChild() override {
        // Both pipes are closed before the wait: a child reading meets the end of its input, and
        // one blocked on a full output pipe is released. Waiting first could block for good.
        closeInput();
        if (out >= 0) ::close(out);
        if (pid > 0) wait();
    }
    bool write(const char *p, size_t n) override { return in >= 0 && writeAllTo(in, p, n); }
    void closeInput() override {
        if (in >= 0) ::close(in);
        in = -1;
    }
    long read(char *p, size_t n) override {
        for (;;) {
            const ssize_t got = ::read(out, p, n);
            if (got < 0 && errno == EINTR) continue;
            return got < 0 ? 0 : long(got);
        }
    }
    int wait() override {
        if (pid <= 0) return -1;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Once reaped, the id may be given to another process, so it is forgotten; a second call,
        // such as the destructor's, does not wait again.
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

std::unique_ptr<Child> Child::start(const std::string &program, const std::vector<std::string> &arguments,
                                    std::string *why) {
    int toChild[2], fromChild[2];
    if (!closeOnExecPipe(toChild)) {
        *why = std::strerror(errno);
        return nullptr;
    }
    if (!closeOnExecPipe(fromChild)) {
        *why = std::strerror(errno);
        ::close(toChild[0]);
        ::close(toChild[1]);
        return nullptr;
    }
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made at 0 and 1 stay open across the exec, while the close-on-exec originals
    // disappear.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // posix_spawn returns its error number instead of setting errno.
    if (rc != 0) {
        *why = std::strerror(rc);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return nullptr;
    }
    auto child = std::make_unique<PosixChild>();
    child->pid = pid;
    child->in = toChild[1];
    child->out = fromChild[0];
    return child;
}

WritesToGoneChildrenFail::WritesToGoneChildrenFail()
    : saved_(reinterpret_cast<void *>(std::signal(SIGPIPE, SIG_IGN))) {}
WritesToGoneChildrenFail::~WritesToGoneChildrenFail() {
    std::signal(SIGPIPE, reinterpret_cast<void (*)(int)>(saved_));
}

struct ParentLink::Handles {
    int in = 0, out = -1;
};

ParentLink::ParentLink() : h_(std::make_unique<Handles>()) {
    std::fflush(stdout);
    // The pipe must be copied before descriptor 1 is redirected. The copy is numbered 3 or higher,
    // clear of the standard descriptors, and is not passed on to programs the worker starts.
    h_->out = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    ::dup2(2, 1);
}

ParentLink::~ParentLink() {
    if (h_->out >= 0) ::close(h_->out);
}

bool ParentLink::readExactly(char *p, size_t n) {
    while (n > 0) {
        const ssize_t got = ::read(h_->in, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool ParentLink::write(const char *p, size_t n) { return h_->out >= 0 && writeAllTo(h_->out, p, n); }

long processId() { return long(::getpid()); }

}  // namespace process
}  // namespace studies

#endif
