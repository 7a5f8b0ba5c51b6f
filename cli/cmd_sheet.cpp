// quire sheet: cells from a text, recalculated, shown as a grid.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "CQuire.h"
#include "commands.h"

const char kSheetHelp[] =
    "usage: quire sheet [--formulas] [FILE]\n"
    "\n"
    "Reads cells from FILE (standard input when FILE is absent or '-'), one\n"
    "a line as ADDRESS, a tab or spaces, and the text typed into the cell:\n"
    "\n"
    "    A1\tLoan\n"
    "    B1\t100000\n"
    "    B2  +B1*0.08\n"
    "\n"
    "A text starting with @, + or ( is a formula, one that reads as a number\n"
    "is a number, anything else a label (a leading ' \" or ^ aligns it left,\n"
    "right or centred). Empty lines and lines starting with # are skipped.\n"
    "The sheet is then recalculated and its used range printed with the\n"
    "display text of every cell: numbers with 2 decimals, formulas by their\n"
    "value, or by their text with --formulas.\n"
    "\n"
    "A line that cannot be used is reported with its number on standard\n"
    "error and the rest is read on; the exit code is then 1.\n";

namespace {

constexpr size_t kTextMax = sizeof(GRIDCELL{}.text) - 1;

struct Source {
    std::FILE *file;
    const char *name;
};

// One line without its line end; false at the end of the input.
bool readLine(std::FILE *in, std::string &line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

bool blankOrComment(const std::string &line) {
    size_t i = line.find_first_not_of(" \t");
    return i == std::string::npos || line[i] == '#';
}

// Splits "ADDRESS<TAB>TEXT" or "ADDRESS TEXT". After a tab the text is
// taken as it stands; after spaces, further blanks are skipped.
void splitLine(const std::string &line, std::string &address, std::string &text) {
    size_t start = line.find_first_not_of(" \t");
    size_t end = line.find_first_of(" \t", start);
    address = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    text.clear();
    if (end == std::string::npos) return;
    if (line[end] == '\t') {
        text = line.substr(end + 1);
    } else {
        size_t t = line.find_first_not_of(" \t", end);
        if (t != std::string::npos) text = line.substr(t);
    }
}

// A single cell address, "$" markers allowed; 0-based coordinates.
bool parseAddress(CQuire &engine, const std::string &address, short *col, short *row) {
    std::vector<char> copy(address.begin(), address.end());
    copy.push_back('\0');
    char *end = engine.ssStrToCell(copy.data(), col, row);
    if (!end || *end) return false;
    *col = short(*col & 0x00FF);
    *row = short(*row & 0x1FFF);
    return true;
}

void columnName(char *buf, int col) {
    char *p = buf;
    if (col / 26 > 0) *p++ = char('A' + col / 26 - 1);
    *p++ = char('A' + col % 26);
    *p = '\0';
}

enum Align { LEFT, RIGHT, CENTRE };

struct Shown {
    std::string text;
    Align align = LEFT;
};

Shown cellText(CQuire &engine, short col, short row, bool formulas) {
    Shown s;
    MemCell *cell = engine.ssGetCellAddr(col, row);
    if (!cell) return s;
    const short gc = short(col + 1), gr = short(row + 1);
    if (formulas && engine.sslib_is_formula(gc, gr)) {
        char disp[1024];
        engine.sslib_get_data_from_SS_for_disp(gc, gr, disp);
        s.text = disp;
        return s;
    }
    GRIDCELL *grid = new GRIDCELL;
    engine.sslib_get_data_from_SS(gc, gr, grid);
    s.text = grid->text;
    delete grid;
    if (cell->Flag & (CELL_ERR | CELL_NA | CELL_NUMBER)) {
        s.align = RIGHT;
    } else if ((cell->Flag & CELL_TEXT) && cell->text) {
        if (cell->text[0] == '"') s.align = RIGHT;
        if (cell->text[0] == '^') s.align = CENTRE;
    }
    return s;
}

void appendPadded(std::string &line, const Shown &s, size_t width) {
    size_t pad = width > s.text.size() ? width - s.text.size() : 0;
    size_t before = s.align == RIGHT ? pad : s.align == CENTRE ? pad / 2 : 0;
    line.append(before, ' ');
    line += s.text;
    line.append(pad - before, ' ');
}

void printGrid(CQuire &engine, std::FILE *out, bool formulas) {
    const RangeType used = engine.usedRange;
    const int cols = used.col2 - used.col1 + 1;
    const int rows = used.row2 - used.row1 + 1;
    std::vector<std::vector<Shown>> cells(static_cast<size_t>(rows), std::vector<Shown>(static_cast<size_t>(cols)));
    std::vector<size_t> widths(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        char name[4];
        columnName(name, used.col1 + c);
        widths[size_t(c)] = std::strlen(name);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            Shown s = cellText(engine, short(used.col1 + c), short(used.row1 + r), formulas);
            widths[size_t(c)] = std::max(widths[size_t(c)], s.text.size());
            cells[size_t(r)][size_t(c)] = s;
        }
    }
    const int labelWidth = std::snprintf(nullptr, 0, "%d", used.row2 + 1);

    // Trailing blanks are cut from every printed line.
    std::string line;
    auto flush = [&](std::string &text) {
        size_t end = text.find_last_not_of(' ');
        text.erase(end == std::string::npos ? 0 : end + 1);
        std::fprintf(out, "%s\n", text.c_str());
        text.clear();
    };

    line.append(size_t(labelWidth), ' ');
    for (int c = 0; c < cols; ++c) {
        Shown name;
        char letters[4];
        columnName(letters, used.col1 + c);
        name.text = letters;
        name.align = CENTRE;
        line += "  ";
        appendPadded(line, name, widths[size_t(c)]);
    }
    flush(line);
    for (int r = 0; r < rows; ++r) {
        char number[8];
        std::snprintf(number, sizeof number, "%*d", labelWidth, used.row1 + r + 1);
        line += number;
        for (int c = 0; c < cols; ++c) {
            line += "  ";
            appendPadded(line, cells[size_t(r)][size_t(c)], widths[size_t(c)]);
        }
        flush(line);
    }
}

}  // namespace

int runSheet(int argc, char **argv, std::FILE *in, std::FILE *out, std::FILE *err) {
    bool formulas = false;
    const char *path = nullptr;
    for (int i = 0; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(kSheetHelp, out);
            return kExitOk;
        }
        if (std::strcmp(a, "--formulas") == 0) {
            formulas = true;
        } else if (a[0] == '-' && a[1] != '\0') {
            std::fprintf(err, "quire sheet: unknown option '%s'\n\n%s", a, kSheetHelp);
            return kExitUsage;
        } else if (path) {
            std::fprintf(err, "quire sheet: one file only\n\n%s", kSheetHelp);
            return kExitUsage;
        } else {
            path = a;
        }
    }

    Source src{in, "<stdin>"};
    if (path && std::strcmp(path, "-") != 0) {
        src.file = std::fopen(path, "r");
        src.name = path;
        if (!src.file) {
            std::fprintf(err, "quire sheet: cannot open %s: %s\n", path, std::strerror(errno));
            return kExitBadInput;
        }
    }

    CQuire engine;
    if (!engine.sslib_new()) {
        std::fprintf(err, "quire sheet: out of memory\n");
        if (src.file != in) std::fclose(src.file);
        return kExitBadInput;
    }

    int bad = 0, stored = 0;
    long number = 0;
    std::string line, address, text;
    GRIDCELL *cell = new GRIDCELL;
    while (readLine(src.file, line)) {
        ++number;
        if (blankOrComment(line)) continue;
        splitLine(line, address, text);
        short col, row;
        if (!parseAddress(engine, address, &col, &row)) {
            std::fprintf(err, "quire sheet: %s:%ld: '%s' is not a cell address (A1 to IV8192)\n",
                         src.name, number, address.c_str());
            ++bad;
            continue;
        }
        if (text.size() > kTextMax) {
            std::fprintf(err, "quire sheet: %s:%ld: %s: the text is longer than %zu characters\n",
                         src.name, number, address.c_str(), kTextMax);
            ++bad;
            continue;
        }
        std::memset(cell, 0, sizeof *cell);
        std::memcpy(cell->text, text.data(), text.size());
        if (engine.sslib_put_data_into_SS(short(col + 1), short(row + 1), cell, -1) < 0) {
            const bool formula = engine.sslib_is_formulastr(cell->text) && cell->text[0] != '$';
            std::fprintf(err, "quire sheet: %s:%ld: %s: %s: %s\n", src.name, number,
                         address.c_str(), formula ? "not a valid formula" : "could not be stored",
                         text.c_str());
            ++bad;
            continue;
        }
        ++stored;
    }
    delete cell;
    // The end of a file that could not be read (a directory, a failing
    // disk) looks like any other end: tell them apart here.
    const int readError = !std::ferror(src.file) ? 0 : errno ? errno : EIO;
    if (src.file != in) std::fclose(src.file);
    if (readError) {
        std::fprintf(err, "quire sheet: cannot read %s: %s\n", src.name, std::strerror(readError));
        engine.sslib_close();
        return kExitBadInput;
    }

    engine.sslib_recalc(1);
    if (stored > 0) printGrid(engine, out, formulas);
    engine.sslib_close();
    return finishOutput(out, err, "sheet", bad ? kExitBadInput : kExitOk);
}
