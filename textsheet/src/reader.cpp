// Reading a text sheet: names and widths first, so that every formula may
// use a name defined anywhere; then the cells in their order; the display
// formats last, on the cells that exist.
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "CQuire.h"
#include "cell_entry.h"
#include "escapes.h"
#include "label_checks.h"
#include "sheetfile.h"
#include "textsheet.h"

namespace textsheet {
namespace {

struct Line {
    long number;
    std::string text;
};

// Both corners belong to the area and count from zero, so A1 is column 0, row 0. Engine calls that
// count from one need 1 added.
struct Area {
    short col1, row1, col2, row2;
};

struct PendingFormat {
    long line;
    Area area;
    unsigned char format;
};

// Lines end in LF, CR LF, or a CR alone (older editors).
std::vector<Line> splitLines(const std::string &data) {
    std::vector<Line> lines;
    long number = 0;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t eol = data.find_first_of("\r\n", pos);
        if (eol == std::string::npos) eol = data.size();
        // Blank lines are stored too, so that the numbers in messages match the file. Counting
        // starts at 1 because send takes 0 to mean the file as a whole.
        lines.push_back({++number, data.substr(pos, eol - pos)});
        // In "a\r\nb" eol is 1 and pos becomes 3, so CR LF ends one line, not two. Without a final
        // line end, eol is the size of the data and the step past it ends the loop.
        pos = eol + (data.compare(eol, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

bool blankOrComment(const std::string &line) {
    size_t i = line.find_first_not_of(" \t");
    return i == std::string::npos || line[i] == '#';
}

// "FIRST<TAB>REST" or "FIRST REST". After a tab the rest is taken as it
// stands; after blanks, further blanks are skipped.
void splitFirst(const std::string &line, std::string &first, std::string &rest) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) start = line.size();
    size_t end = line.find_first_of(" \t", start);
    first = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    rest.clear();
    if (end == std::string::npos) return;
    // Only the character right after the first word decides. With a blank followed by a tab, the
    // tab is skipped like any other blank.
    if (line[end] == '\t') {
        rest = line.substr(end + 1);
    } else {
        size_t t = line.find_first_not_of(" \t", end);
        if (t != std::string::npos) rest = line.substr(t);
    }
}

std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while ((pos = text.find_first_not_of(" \t", pos)) != std::string::npos) {
        size_t end = text.find_first_of(" \t", pos);
        out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        // After the last word end is npos, and the next search from npos finds nothing, which ends
        // the loop.
        pos = end;
    }
    return out;
}

std::string lower(std::string s) {
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Good for one run, since the counts, the pending formats and the lines of the cells add up in its
// members. It keeps references to the engine, the name and the options, so these must outlive it.
class Reader {
public:
    Reader(CQuire &engine, const std::string &name, const Options &options)
        : engine_(engine), name_(name), options_(options) {}

    ReadResult run(const std::string &data);

private:
    void send(Severity severity, long line, const std::string &text);
    void error(long line, const std::string &text) { send(Severity::Error, line, text); }
    void warning(long line, const std::string &text) { send(Severity::Warning, line, text); }

    void firstPass(const Line &line);
    bool secondPass(const Line &line);  // false: stop reading
    void defineName(const Line &line, const std::vector<std::string> &w);
    void defineWidth(const Line &line, const std::vector<std::string> &w);
    void noteFormat(const Line &line, const std::vector<std::string> &w);
    bool putEntry(const Line &line, const std::string &address, const std::string &text);
    bool putOne(const Line &line, short col, short row, const std::string &text);
    void putBlank(const Line &line, short col, short row);
    void noteAddress(const Line &line, short col, short row);
    void applyFormats();
    bool readArea(const Line &line, const std::string &text, Area *area);

    CQuire &engine_;
    const std::string &name_;
    const Options &options_;
    ReadResult result_;
    // Formulas stored so far; putOne hands the count to enterText with each entry and raises it
    // only after a formula was stored.
    long formulas_ = 0;
    // The line that last set each cell, under the key made in noteAddress.
    std::unordered_map<long, long> lineOfCell_;
    std::vector<PendingFormat> formats_;
};

void Reader::send(Severity severity, long line, const std::string &text) {
    // Raised before counting, so that under strict options a single warning is enough for run to
    // return Refused.
    if (severity == Severity::Warning && options_.strict) severity = Severity::Error;
    if (severity == Severity::Error)
        ++result_.errors;
    else
        ++result_.warnings;
    if (options_.messages)
        options_.messages({severity, line > 0 ? name_ + ":" + std::to_string(line) : name_, text});
}

bool Reader::readArea(const Line &line, const std::string &text, Area *a) {
    if (parseRange(engine_, text, &a->col1, &a->row1, &a->col2, &a->row2)) return true;
    error(line.number, "'" + text + "' is not a cell or range (A1 to IV8192, A1..C5 or a name)");
    return false;
}

void Reader::defineName(const Line &line, const std::vector<std::string> &w) {
    if (w.size() != 3) {
        error(line.number, "a name line reads \"@name NAME RANGE\"");
        return;
    }
    Area a;
    if (!readArea(line, w[2], &a)) return;
    // Looked up before wkslr_define, as afterwards the name would be found in any case. A second
    // definition is only a warning and still goes through.
    if (wkslr(engine_.fileContext, w[1].c_str()))
        warning(line.number, "the name " + w[1] + " is defined again; the later one wins");
    if (wkslr_define(engine_.fileContext, w[1].c_str(), a.col1, a.row1, a.col2, a.row2) != 0)
        error(line.number, "'" + w[1] +
                               "' is not a usable name (a letter, then letters, digits or _; "
                               "at most 15; not a cell address)");
}

// "@width A 12" or "@width A..C 12".
void Reader::defineWidth(const Line &line, const std::vector<std::string> &w) {
    if (w.size() != 3) {
        error(line.number, "a width line reads \"@width COLUMN WIDTH\" or \"@width A..C WIDTH\"");
        return;
    }
    const size_t dots = w[1].find("..");
    const std::string first = w[1].substr(0, dots);
    const std::string last = dots == std::string::npos ? first : w[1].substr(dots + 2);
    short c1, c2, row;
    // Row 1 is added so that parseCell can read a column: A..C becomes A1 and C1, giving c1 = 0
    // and c2 = 2. Columns in falling order are refused.
    if (!parseCell(engine_, first + "1", &c1, &row) || !parseCell(engine_, last + "1", &c2, &row) ||
        c1 > c2) {
        error(line.number, "'" + w[1] + "' is not a column (A to IV) or columns (A..C)");
        return;
    }
    char *end = nullptr;
    const long width = std::strtol(w[2].c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so *end is not zero for 12x. A number too
    // large for a long comes back as the largest long and fails the upper limit.
    if (*end || width < 1 || width > WKS_COLUMN_WIDTH_MAX) {
        error(line.number, "a column width is 1 to " + std::to_string(WKS_COLUMN_WIDTH_MAX) +
                               " characters, not '" + w[2] + "'");
        return;
    }
    for (short c = c1; c <= c2; ++c) setColumnWidth(engine_, c, int(width));
}

void Reader::noteFormat(const Line &line, const std::vector<std::string> &w) {
    if (w.size() < 3) {
        error(line.number, "a format line reads \"@format RANGE FORMAT\"");
        return;
    }
    Area a;
    if (!readArea(line, w[1], &a)) return;
    std::string spec;
    // The words are joined again with one blank each, so parseFormat sees "fixed 2" however many
    // blanks or tabs the line has.
    for (size_t i = 2; i < w.size(); ++i) spec += (i > 2 ? " " : "") + w[i];
    unsigned char format;
    if (!parseFormat(spec, &format)) {
        error(line.number, "unknown format '" + spec +
                               "' (fixed N, scientific N, currency N, percent N, comma N, "
                               "general, +/-, date1-date5, time1-time4, text, hidden, default)");
        return;
    }
    // Only noted here, because the cells of the range may come on later lines; applyFormats does
    // the work after the last cell.
    formats_.push_back({line.number, a, format});
}

// Names and widths, before any cell.
void Reader::firstPass(const Line &line) {
    if (blankOrComment(line.text)) return;
    // There is at least one word, since blankOrComment has turned away lines of blanks and tabs,
    // so w[0] exists. Other keywords are left to secondPass, which keeps an unknown one from being
    // reported twice.
    const std::vector<std::string> w = words(line.text);
    const std::string keyword = lower(w[0]);
    if (keyword == "@name") defineName(line, w);
    if (keyword == "@width") defineWidth(line, w);
}

bool Reader::secondPass(const Line &line) {
    if (blankOrComment(line.text)) return true;
    std::string first, rest;
    splitFirst(line.text, first, rest);
    if (first[0] != '@') return putEntry(line, first, rest);
    const std::string keyword = lower(first);
    if (keyword == "@format") {
        noteFormat(line, words(line.text));
    } else if (keyword == "@text") {
        // The rest is split once more into address and escaped text. The text is unescaped before
        // putEntry, so its length limit applies to the real characters, not to the escapes.
        std::string address, escaped, text;
        splitFirst(rest, address, escaped);
        if (!unescapeText(escaped, &text)) {
            error(line.number, "a broken escape: \\\\ \\t \\r \\n and \\xNN are known");
            return true;
        }
        return putEntry(line, address, text);
    } else if (keyword != "@name" && keyword != "@width") {
        error(line.number, "unknown line " + first + " (@name, @width, @format and @text are known)");
    }
    return true;
}

void Reader::noteAddress(const Line &line, short col, short row) {
    // A column has 8192 rows, so each cell gets a key of its own: B3 is column 1, row 2 and has
    // the key 8194.
    const long key = long(col) * 8192 + row;
    auto it = lineOfCell_.find(key);
    if (it != lineOfCell_.end())
        warning(line.number, cellName(col, row) + " is given again (first on line " +
                                 std::to_string(it->second) + "); this one counts");
    lineOfCell_[key] = line.number;
}

void Reader::putBlank(const Line &line, short col, short row) {
    noteAddress(line, col, row);
    // The old contents go first, so that a blank line for a cell given earlier leaves nothing of
    // the earlier entry. The blank cell exists afterwards, and applyFormats can give it a format.
    engine_.ssDelContents(col, row);
    if (engine_.ssPutBlank(col, row) != 1) error(line.number, cellName(col, row) + ": out of memory");
}

// Returns false only when the engine has no room, which ends the reading. Any other refused entry
// is reported and the next lines are still read, so that one run shows as many errors as it can.
bool Reader::putOne(const Line &line, short col, short row, const std::string &text) {
    noteAddress(line, col, row);
    const EntryResult r = enterText(engine_, col, row, text, formulas_);
    const std::string address = cellName(col, row);
    if (r.entry == Entry::NoRoom) {
        error(line.number, r.problem + "; the rest of " + name_ + " is not read");
        return false;
    }
    if (r.entry != Entry::Stored) {
        error(line.number, address + ": " + r.problem + ": " + text);
        return true;
    }
    if (r.formula) ++formulas_;
    ++result_.stored;
    // Asked only after the entry was stored, because labelDoubt looks at the cell in the engine.
    if (!r.formula) {
        const std::string doubt = labelDoubt(engine_, col, row, text);
        if (!doubt.empty()) warning(line.number, address + ": " + doubt);
    }
    return true;
}

// One cell, a blank cell, or a fill of a range from its first cell.
bool Reader::putEntry(const Line &line, const std::string &address, const std::string &text) {
    Area a;
    if (!parseRange(engine_, address, &a.col1, &a.row1, &a.col2, &a.row2)) {
        error(line.number, "'" + address + "' is not a cell address (A1 to IV8192) or range");
        return true;
    }
    if (text.size() > kCellTextMax) {
        error(line.number, address + ": the text is longer than " + std::to_string(kCellTextMax) +
                               " characters");
        return true;
    }
    if (text.empty()) {
        // An address without text makes blank cells over the whole range. The writer relies on
        // this for cells that exist but hold nothing.
        for (short r = a.row1; r <= a.row2; ++r)
            for (short c = a.col1; c <= a.col2; ++c) putBlank(line, c, r);
        return true;
    }
    // putOne also returns true for a refused entry, so the error count is compared to learn
    // whether the first cell was stored. If not, the rest of the range is not filled. Under strict
    // options a warning on the first cell stops the fill as well.
    const long before = result_.errors;
    if (!putOne(line, a.col1, a.row1, text)) return false;
    if (result_.errors != before) return true;
    // The engine is asked about the stored cell, not the text, so the first cell must be in place
    // before this line; movedFormula starts from that cell too.
    const bool formula = engine_.sslib_is_formula(short(a.col1 + 1), short(a.row1 + 1)) != 0;
    for (short r = a.row1; r <= a.row2; ++r)
        for (short c = a.col1; c <= a.col2; ++c) {
            if (r == a.row1 && c == a.col1) continue;
            const std::string moved = formula ? movedFormula(engine_, a.col1, a.row1, c, r) : text;
            // An empty result means that the formula has no form at this place. The error names
            // this cell, and the other cells of the range are still tried.
            if (formula && moved.empty()) {
                error(line.number, cellName(c, r) + ": the formula cannot be copied here: " + text);
                continue;
            }
            if (!putOne(line, c, r, moved)) return false;
        }
    return true;
}

void Reader::applyFormats() {
    // The formats go on in the order of their lines, so where two ranges overlap the later line
    // wins.
    for (const PendingFormat &f : formats_)
        for (short r = f.area.row1; r <= f.area.row2; ++r)
            for (short c = f.area.col1; c <= f.area.col2; ++c) {
                MemCell *cell = engine_.ssGetCellAddr(c, r);
                // The protection bit is the cell's own; the format sets the rest.
                if (cell) cell->format = static_cast<unsigned char>((cell->format & 0x80) | f.format);
            }
}

ReadResult Reader::run(const std::string &given) {
    std::string data = given;
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    if (!looksLikeText(data)) {
        error(0, "not a text file");
        result_.status = Status::NotText;
        return result_;
    }
    const std::vector<Line> lines = splitLines(data);
    // The whole file goes through firstPass before any line goes through secondPass; joining the
    // loops would make a formula fail if it uses a name defined further down.
    for (const Line &line : lines) firstPass(line);
    for (const Line &line : lines) {
        if (options_.progress) options_.progress(line.number);
        if (!secondPass(line)) break;
    }
    applyFormats();
    // Refused does not undo anything: the cells stored before or after an error stay in the
    // engine, and the caller must decide what becomes of them.
    if (result_.errors > 0) result_.status = Status::Refused;
    return result_;
}

bool readAll(std::FILE *in, std::string &data) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) data.append(buf, n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    return !std::ferror(in);
}

}  // namespace

ReadResult readText(CQuire &engine, const std::string &text, const std::string &name,
                    const Options &options) {
    // A sheet that is already there is kept, and the text is read into it; a new one is made only
    // when there is none.
    if (!engine.sheet && !engine.sslib_new()) {
        ReadResult failed;
        failed.status = Status::ReadFailed;
        failed.errors = 1;
        if (options.messages) options.messages({Severity::Error, name, "out of memory"});
        return failed;
    }
    return Reader(engine, name, options).run(text);
}

ReadResult readStream(CQuire &engine, std::FILE *in, const std::string &name,
                      const Options &options) {
    std::string data;
    if (!readAll(in, data)) {
        ReadResult failed;
        failed.status = Status::ReadFailed;
        failed.errors = 1;
        // errno may still be 0 after a failed read, and EIO then gives the message a reason.
        if (options.messages)
            options.messages({Severity::Error, name,
                              std::string("cannot read: ") + std::strerror(errno ? errno : EIO)});
        return failed;
    }
    return readText(engine, data, name, options);
}

ReadResult openFile(CQuire &engine, const std::string &path, const Options &options) {
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in) {
        ReadResult failed;
        failed.status = Status::Unreadable;
        failed.errors = 1;
        if (options.messages)
            options.messages({Severity::Error, path, std::string("cannot open: ") + std::strerror(errno)});
        return failed;
    }
    // The current sheet is closed only after the file could be opened, so a wrong path leaves it
    // as it was.
    if (engine.sheet) engine.sslib_close();
    ReadResult result;
    // A failure is not reported here; readText tries again if there is still no sheet and reports
    // that.
    if (engine.sslib_new()) engine.sslib_set_filename(path.c_str());
    result = readStream(engine, in, path, options);
    std::fclose(in);
    return result;
}

}  // namespace textsheet
