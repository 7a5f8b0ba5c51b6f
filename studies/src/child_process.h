// The small platform layer under started workers: a child program with
// pipes to its standard input and output, and the worker's own end of
// them. child_process_posix.cpp and child_process_win32.cpp hold the two
// systems' calls; nothing else of the library names either.
#ifndef STUDIES_CHILD_PROCESS_H
#define STUDIES_CHILD_PROCESS_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace studies {
namespace process {

// A started program. Its standard error is the caller's.
class Child {
public:
    // Starts `program` with `arguments`; null with the reason in `why`.
    static std::unique_ptr<Child> start(const std::string &program,
                                        const std::vector<std::string> &arguments, std::string *why);
    virtual ~Child() = default;
    // Writes all of `n` bytes to its standard input; false once it is gone.
    virtual bool write(const char *p, size_t n) = 0;
    // Closes its standard input: it reads the end of its work.
    virtual void closeInput() = 0;
    // Blocks for bytes of its standard output: their number, 0 at its end.
    virtual long read(char *p, size_t n) = 0;
    // Waits for it to end: its exit code, or -1 when it did not exit.
    virtual int wait() = 0;
};

// For the whole of a run with children: a child that went away makes a
// write fail instead of ending the caller (POSIX's SIGPIPE).
class WritesToGoneChildrenFail {
public:
    WritesToGoneChildrenFail();
    ~WritesToGoneChildrenFail();
    WritesToGoneChildrenFail(const WritesToGoneChildrenFail &) = delete;
    WritesToGoneChildrenFail &operator=(const WritesToGoneChildrenFail &) = delete;

private:
    void *saved_;
};

// In the worker: its exchange with the caller, taken from standard input
// and output, in binary. The program's standard output is standard error
// from then on, so that nothing printed can mix with the exchange.
class ParentLink {
public:
    ParentLink();
    ~ParentLink();
    ParentLink(const ParentLink &) = delete;
    ParentLink &operator=(const ParentLink &) = delete;
    // Reads exactly `n` bytes; false at the end or on an error.
    bool readExactly(char *p, size_t n);
    bool write(const char *p, size_t n);

private:
    struct Handles;
    std::unique_ptr<Handles> h_;
};

long processId();

#if !defined(_WIN32)
// Writes all of `n` bytes to the descriptor, through interruptions; false
// on an error (a forked worker's pipe uses it too).
bool writeAllTo(int fd, const char *p, size_t n);
#endif

}  // namespace process
}  // namespace studies

#endif
