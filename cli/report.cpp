/*
 * Backs the program's standard-error output. Text passes through printable, which relies on
 * utf8Sequence to tell whole characters from stray bytes, before Reporter prefixes it with the
 * command name. Reporter counts errors even after it stops printing them, so callers can derive an
 * exit code from the total. Progress and BusyLine draw a temporary line on a terminal and wipe it
 * in their destructors, so their scope decides how long the line stays.
 */
#include "report.h"

#include <chrono>
#include <cstdint>
#include <utility>

#ifdef _WIN32
#include <io.h>
#define QUIRE_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define QUIRE_ISATTY(f) isatty(fileno(f))
#endif

namespace {

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

size_t utf8Sequence(const std::string &s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    // The second byte decides these cases: E0 80 80 is overlong and ED A0 80 would be a surrogate.
    // It can be read because n is at least 2 here.
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) ||
        (b == 0xF4 && b1 > 0x8F))
        return 0;  // overlong forms, surrogates, past U+10FFFF
    return n;
}

long &engineMessageCount() {
    static long count = 0;
    return count;
}

std::string printable(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            out += char(b);
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (size_t n = b >= 0x80 ? utf8Sequence(text, i) : 0) {
            out.append(text, i, n);
            // The loop adds the last step itself. C3 A9 is kept whole, while a lone E9 comes out
            // as \xe9.
            i += n - 1;
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

Reporter::Reporter(std::FILE *err, std::string command, int cap)
    : err_(err), command_(std::move(command)), cap_(cap) {}

void Reporter::print(const char *kind, const std::string &where, const std::string &message) {
    std::fprintf(err_, "quire %s: %s%s%s%s\n", command_.c_str(), kind,
                 printable(where).c_str(), where.empty() ? "" : ": ", printable(message).c_str());
}

void Reporter::error(const std::string &where, const std::string &message) {
    // Counts before comparing: with a cap of 20 and 25 errors, 20 are printed and finish reports 5
    // more.
    if (++errors_ <= cap_) print("", where, message);
}

void Reporter::warning(const std::string &where, const std::string &message) {
    print("warning: ", where, message);
}

void Reporter::finish() {
    if (errors_ > cap_)
        std::fprintf(err_, "quire %s: %d more errors not shown\n", command_.c_str(),
                     errors_ - cap_);
}

Progress::Progress(std::FILE *err, std::string what)
    : err_(err), what_(std::move(what)), terminal_(QUIRE_ISATTY(err) != 0), start_(seconds()) {}

Progress::~Progress() {
    if (shown_) std::fprintf(err_, "\r\033[K");
}

void Progress::update(long done) {
    // Looks at the clock on multiples of 1024 only, which keeps the call cheap inside a tight
    // loop.
    if (!terminal_ || (done & 1023) != 0) return;
    const double now = seconds();
    if (now - start_ < 1.0 || now - last_ < 0.25) return;
    last_ = now;
    shown_ = true;
    std::fprintf(err_, "\r%s: %ld", what_.c_str(), done);
    std::fflush(err_);
}

BusyLine::BusyLine(std::FILE *err, const std::string &what, bool big)
    : err_(err), shown_(big && QUIRE_ISATTY(err) != 0) {
    if (!shown_) return;
    std::fprintf(err_, "%s ...", what.c_str());
    std::fflush(err_);
}

BusyLine::~BusyLine() {
    if (shown_) std::fprintf(err_, "\r\033[K");
}
