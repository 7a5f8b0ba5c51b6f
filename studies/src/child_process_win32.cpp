// Started workers on Windows: CreateProcessW with two anonymous pipes.
// Program paths and arguments are UTF-8 here and UTF-16 for the system.
#if defined(_WIN32)

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

#include <cstdio>

#include "child_process.h"
#include "studies/workers.h"

namespace studies {

namespace {

// Starts a child program with its standard input and output on two anonymous pipes, and gives the
// worker inside such a program its end of the exchange. Text is converted on its way in and out of
// the system calls, and the arguments are joined into one quoted command line. The caller writes
// work, closes the child's input to mark the end, reads until no bytes come and then waits for the
// exit code. Each process must hold only its own pipe ends, or the other side never sees the end.
std::wstring wide(const std::string &s) {
    if (s.empty()) return std::wstring();
    // The first call only measures and the second fills the string. As the length is given, no
    // terminating zero is counted; text that cannot be converted gives an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), &w[0], n);
    return w;
}

std::string narrow(const wchar_t *w, int n) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, w, n, &s[0], size, nullptr, nullptr);
    return s;
}

// One argument quoted for the C runtime's command-line parser: inside the
// quotes, backslashes are literal except before a quote, where they and the
// quote are escaped.
std::wstring quoted(const std::wstring &arg) {
    std::wstring q = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote itself: one
        // backslash and a quote come out as three backslashes and a quote.
        if (c == L'"') backslashes = backslashes * 2 + 1;
        q.append(backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    // Trailing backslashes stand before the closing quote, so they are doubled too; otherwise an
    // argument ending in one would escape that quote and run into the next argument.
    q.append(backslashes * 2, L'\\');
    return q + L"\"";
}

std::string lastError() {
    wchar_t text[512];
    // Inserts are ignored because there are no arguments to fill a message's placeholders.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   GetLastError(), 0, text, 512, nullptr);
    std::string s = narrow(text, int(n));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
    return s.empty() ? "error " + std::to_string(GetLastError()) : s;
}

bool writeAllTo(HANDLE h, const char *p, size_t n) {
    while (n > 0) {
        DWORD wrote = 0;
        // WriteFile takes a 32-bit count, so a larger block goes out in steps.
        const DWORD step = n > 0x10000000 ? 0x10000000 : DWORD(n);
        if (!WriteFile(h, p, step, &wrote, nullptr) || wrote == 0) return false;
        p += wrote;
        n -= wrote;
    }
    return true;
}

void closeHandle(HANDLE &h) {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
    // The handle is reset through the reference, so closing it again does nothing. The cleanup
    // paths and destructors count on this.
    h = INVALID_HANDLE_VALUE;
}

}  // namespace

std::string thisProgram() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
    // A path that does not fit is cut and reported with the full buffer size, so it counts as
    // unknown here.
    if (n == 0 || n >= path.size()) return "";
    return narrow(path.data(), int(n));
}

namespace process {

namespace {

class WindowsChild : public Child {
public:
    HANDLE process = INVALID_HANDLE_VALUE, in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE;
    ~WindowsChild() override {
        // The pipes are closed before the wait, so that a child blocked on reading or writing them
        // is released and can end.
        closeInput();
        closeHandle(out);
        if (process != INVALID_HANDLE_VALUE) wait();
    }
    bool write(const char *p, size_t n) override { return in != INVALID_HANDLE_VALUE && writeAllTo(in, p, n); }
    void closeInput() override { closeHandle(in); }
    long read(char *p, size_t n) override {
        DWORD got = 0;
        // Once the child's end is closed and the pipe is drained, ReadFile fails, which is
        // reported as the end like any other error.
        if (!ReadFile(out, p, DWORD(n > 0x10000000 ? 0x10000000 : n), &got, nullptr)) return 0;
        return long(got);
    }
    int wait() override {
        if (process == INVALID_HANDLE_VALUE) return -1;
        WaitForSingleObject(process, INFINITE);
        DWORD code = 0;
        const bool got = GetExitCodeProcess(process, &code);
        // Closing resets the handle, so a later call returns -1 and the destructor does not wait
        // twice.
        closeHandle(process);
        return got ? int(code) : -1;
    }
};

// A pipe of which only the child's end, `inheritedEnd` (0 read, 1 write),
// is passed on to the programs started.
bool pipeFor(HANDLE ends[2], int inheritedEnd) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    if (!CreatePipe(&ends[0], &ends[1], &sa, 1 << 16)) return false;
    // CreatePipe made both ends inheritable, and this takes it back for ours: with inheritedEnd 0
    // that is ends[1], the write end. A child holding that one would keep its own input open after
    // closeInput().
    SetHandleInformation(ends[1 - inheritedEnd], HANDLE_FLAG_INHERIT, 0);
    return true;
}

}  // namespace

std::unique_ptr<Child> Child::start(const std::string &program, const std::vector<std::string> &arguments,
                                    std::string *why) {
    HANDLE toChild[2], fromChild[2];
    if (!pipeFor(toChild, 0)) {
        *why = lastError();
        return nullptr;
    }
    if (!pipeFor(fromChild, 1)) {
        *why = lastError();
        closeHandle(toChild[0]);
        closeHandle(toChild[1]);
        return nullptr;
    }
    // Standard error is shared; a copy the child may inherit, whatever the
    // caller's own handle allows.
    HANDLE err = INVALID_HANDLE_VALUE;
    // The TRUE makes the copy inheritable; it is closed again below once the child has its own.
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &err, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    // The command line repeats the program as its first argument, while the path is passed
    // separately to say which file to run.
    std::wstring line = quoted(wide(program));
    for (const std::string &a : arguments) line += L" " + quoted(wide(a));
    std::wstring path = wide(program);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = toChild[0];
    si.hStdOutput = fromChild[1];
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. Handle
    // inheritance must be on for the three standard handles to reach the child.
    const bool started = CreateProcessW(path.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &si, &pi);
    // The reason is taken before the handles are closed, as those calls could replace the last
    // error.
    if (!started) *why = lastError();
    // Our copies of the child's ends go whether or not it started; while we held the output's
    // write end, read() would never meet its end.
    closeHandle(toChild[0]);
    closeHandle(fromChild[1]);
    closeHandle(err);
    if (!started) {
        closeHandle(toChild[1]);
        closeHandle(fromChild[0]);
        return nullptr;
    }
    // Only the process handle is needed, for wait().
    CloseHandle(pi.hThread);
    auto child = std::make_unique<WindowsChild>();
    child->process = pi.hProcess;
    child->in = toChild[1];
    child->out = fromChild[0];
    return child;
}

// Windows has no SIGPIPE: a write to a pipe whose reader went fails.
WritesToGoneChildrenFail::WritesToGoneChildrenFail() : saved_(nullptr) {}
WritesToGoneChildrenFail::~WritesToGoneChildrenFail() = default;

struct ParentLink::Handles {
    HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE;
};

ParentLink::ParentLink() : h_(std::make_unique<Handles>()) {
    std::fflush(stdout);
    const HANDLE self = GetCurrentProcess();
    // Both copies are private to this process and not inheritable, so a program the worker starts
    // cannot hold the exchange open. They are made before the standard output is redirected, which
    // would lose the pipe.
    DuplicateHandle(self, GetStdHandle(STD_INPUT_HANDLE), self, &h_->in, 0, FALSE, DUPLICATE_SAME_ACCESS);
    DuplicateHandle(self, GetStdHandle(STD_OUTPUT_HANDLE), self, &h_->out, 0, FALSE, DUPLICATE_SAME_ACCESS);
    // The C runtime's standard output, and the system's, become standard
    // error; the exchange keeps its own copy of the pipe.
    _dup2(_fileno(stderr), _fileno(stdout));
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
}

ParentLink::~ParentLink() {
    closeHandle(h_->in);
    closeHandle(h_->out);
}

bool ParentLink::readExactly(char *p, size_t n) {
    while (n > 0) {
        DWORD got = 0;
        // A successful read of zero bytes also counts as the end. False may come after part of the
        // buffer was filled.
        if (!ReadFile(h_->in, p, DWORD(n > 0x10000000 ? 0x10000000 : n), &got, nullptr) || got == 0)
            return false;
        p += got;
        n -= got;
    }
    return true;
}

bool ParentLink::write(const char *p, size_t n) { return writeAllTo(h_->out, p, n); }

long processId() { return long(_getpid()); }

}  // namespace process
}  // namespace studies

#endif
