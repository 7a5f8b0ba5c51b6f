// Messages on standard error: every one names the command and, where there
// is one, the file and line or record; bytes that would not print are
// escaped, and a flood of errors is cut short.
#ifndef QUIRE_CLI_REPORT_H
#define QUIRE_CLI_REPORT_H

#include <cstdio>
#include <string>

// Length of the well-formed UTF-8 sequence at s[i] (2 to 4), or 0 when the
// byte starts none (a label from an older file may hold single-byte
// characters).
size_t utf8Sequence(const std::string &s, size_t i);

// `text` with every byte that is not printable written as \t, \r, \n or
// \xNN. Well-formed UTF-8 sequences are kept.
std::string printable(const std::string &text);

class Reporter {
public:
    // At most `cap` errors are printed; the rest are counted.
    Reporter(std::FILE *err, std::string command, int cap = 20);

    // "quire COMMAND: WHERE: MESSAGE" (WHERE left out when empty).
    void error(const std::string &where, const std::string &message);
    void warning(const std::string &where, const std::string &message);
    // Says how many errors were not shown. Called once at the end.
    void finish();

    int errors() const { return errors_; }
    std::FILE *stream() const { return err_; }
    const std::string &command() const { return command_; }

private:
    void print(const char *kind, const std::string &where, const std::string &message);

    std::FILE *err_;
    std::string command_;
    int cap_;
    int errors_ = 0;
};

// How many messages the engine has sent so far; the program's message sink
// counts them, so a caller can tell that a call it made had something to say.
long &engineMessageCount();

// A progress line on standard error, shown only when it is a terminal and
// the job has already run for a moment; cleared at the end.
class Progress {
public:
    Progress(std::FILE *err, std::string what);
    ~Progress();
    void update(long done);

private:
    std::FILE *err_;
    std::string what_;
    bool terminal_;
    bool shown_ = false;
    double start_;
    double last_ = 0;
};

// One line on standard error while a long engine call runs, when it is a
// terminal and `big` says the job is big enough to wait for; cleared when
// the call is done.
class BusyLine {
public:
    BusyLine(std::FILE *err, const std::string &what, bool big);
    ~BusyLine();

private:
    std::FILE *err_;
    bool shown_;
};

#endif
