/*
 * Starts a program directly with its standard streams tied to files, waits for it and returns its
 * exit code and texts. runProgram writes the input to a scratch file, lets the platform's spawn do
 * the work, reads the captured files and deletes them. The two spawn versions take the same
 * arguments; the Windows one must build a quoted command line, while the POSIX one passes an
 * argument array. The calls block, and runs within one test share scratch names, so they must
 * follow one another.
 */
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Captured texts are read in text mode, as a user's program would read
// them: on Windows a CR LF line end reads as a newline.
std::string slurp(const std::string &path) {
    // A file that cannot be opened reads as an empty text.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

#if defined(_WIN32)

// One argument quoted for the C runtime's command-line parser: inside the
// quotes, backslashes are literal except before a quote, where they and the
// quote are escaped.
std::string quoteArgument(const std::string &arg) {
    std::string q = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // A single backslash before a quote becomes three, 1 * 2 + 1: two for the backslash and
        // one for the quote.
        if (c == '"') backslashes = backslashes * 2 + 1;
        q.append(backslashes, '\\');
        backslashes = 0;
        q += c;
    }
    q.append(backslashes * 2, '\\');
    return q + "\"";
}

HANDLE openInherited(const std::string &path, bool write) {
    // TRUE makes the handle inheritable, without which the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int spawn(const std::string &program, const std::vector<std::string> &args,
          const std::string &inPath, const std::string &outPath, const std::string &errPath,
          const std::string &dir) {
    char full[MAX_PATH];
    std::string path = program;
    // The child starts in dir, so a relative program path is first made absolute from the test's
    // own folder.
    if (!dir.empty() && _fullpath(full, program.c_str(), sizeof full)) path = full;
    std::string line = quoteArgument(path);
    for (const std::string &a : args) line += " " + quoteArgument(a);
    HANDLE in = openInherited(inPath, false), out = openInherited(outPath, true),
           err = openInherited(errPath, true);
    int code = -1;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // With no application name given, Windows takes the program from the first word of the line,
    // which is why the path is quoted too.
    if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
        err != INVALID_HANDLE_VALUE &&
        CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                       dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD exitCode = 0;
        if (GetExitCodeProcess(pi.hProcess, &exitCode)) code = int(exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // The parent's copies must be closed before runProgram deletes the files, because they were
    // opened without delete sharing.
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return code;
}

int processId() { return _getpid(); }

#else

int spawn(const std::string &program, const std::vector<std::string> &args,
          const std::string &inPath, const std::string &outPath, const std::string &errPath,
          const std::string &dir) {
    std::string path = program;
    // execv runs after chdir, so a relative path would otherwise count from dir.
    if (!dir.empty() && !program.empty() && program[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + program;
    }
    // The array borrows the texts of path and args, which outlive the call, and ends with the null
    // that execv needs. It is built before the fork, so the child allocates nothing.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The files are opened before chdir, so relative names count from the test's folder.
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(path.c_str(), argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and buffered output copied
        // from the test process; the parent sees code 127.
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int processId() { return int(getpid()); }

#endif

}  // namespace

std::vector<std::string> splitWords(const std::string &text) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that quotes with nothing between them still make a word: a
    // '' b gives three words, the second empty.
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Needs no open quote: inside quotes a backslash is kept as it stands, and the next
        // matching quote closes.
        if (!quote && c == '\\' && i + 1 < text.size() &&
            (text[i + 1] == '\'' || text[i + 1] == '"')) {
            word += text[++i];  // an escaped quote, as in 'it'\''s'
            inWord = true;
        } else if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Adds the last word, which no blank ends. A quote left open simply runs to the end of the
    // text.
    if (inWord) words.push_back(word);
    return words;
}

std::string scratchPath(const std::string &name) {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test name, and that part is left out.
    return ::testing::TempDir() + std::to_string(processId()) + "_" +
           (test ? std::string(test->name()) + "_" : std::string()) + name;
}

std::string buildProgram(const std::string &folder, const std::string &name) {
#if defined(_WIN32)
    // Programs and DLLs of the Windows build share one folder.
    (void)folder;
    return "..\\bin\\" + name + ".exe";
#else
    return "../" + folder + "/" + name;
#endif
}

ProgramRun runProgram(const std::string &program, const std::vector<std::string> &args,
                      const std::string &input, const std::string &outPath,
                      const std::string &dir) {
    const std::string base = scratchPath("run");
    // The temporary stream is closed at the end of this statement, so the whole input is on disk
    // before the program starts.
    std::ofstream(base + ".in") << input;
    const std::string out = outPath.empty() ? base + ".out" : outPath;
    ProgramRun r;
    r.code = spawn(program, args, base + ".in", out, base + ".err", dir);
    if (outPath.empty()) r.out = slurp(out);
    r.err = slurp(base + ".err");
    // A file named by outPath is left for the caller; r.out is then empty.
    for (const char *ext : {".in", ".out", ".err"}) std::remove((base + ext).c_str());
    return r;
}
