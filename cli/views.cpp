/*
 * Prints a worksheet, or a part of it, in the format the command line chose. addViewOptions binds
 * the options to a ViewOptions, and printView then settles the area, writes the HTML page if one
 * is asked for, and handles the single cell and the whole-sheet format, which need no grid. For
 * the other formats collect copies the area into a Grid of CellViews, and one printer turns that
 * into lines. The printers take the area too where they name cells, since grid indexes start at 0
 * wherever the area begins.
 */
#include "views.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CQuire.h"
#include "cell_view.h"
#include "csv_files.h"
#include "exit_codes.h"
#include "report.h"

namespace {

// Both corners are inclusive and count from 0, so row 0 prints as 1. An area with col1 > col2 or
// row1 > row2 has no cells.
struct Area {
    short col1, row1, col2, row2;
};

using Grid = std::vector<std::vector<CellView>>;

// The area must not be empty, since the sizes come from its corners: rows 2 to 4 give 3 grid rows,
// and sheet row 2 is g[0].
Grid collect(CQuire &engine, const Area &a, bool formulas) {
    Grid g(size_t(a.row2 - a.row1 + 1), std::vector<CellView>(size_t(a.col2 - a.col1 + 1)));
    for (int r = a.row1; r <= a.row2; ++r)
        for (int c = a.col1; c <= a.col2; ++c)
            g[size_t(r - a.row1)][size_t(c - a.col1)] = viewCell(engine, short(c), short(r), formulas);
    return g;
}

// Pads by display width, not bytes. A text 3 wide centred in 6 has 3 spaces to share: 1 goes
// before and 2 after. A text wider than the column is appended whole, without padding.
void appendPadded(std::string &line, const std::string &text, Align align, size_t width) {
    size_t w = displayWidth(text);
    size_t pad = width > w ? width - w : 0;
    size_t before = align == Align::Right ? pad : align == Align::Centre ? pad / 2 : 0;
    line.append(before, ' ');
    line += text;
    line.append(pad - before, ' ');
}

// Drops the trailing spaces that padding leaves; a line of nothing but spaces becomes empty. The
// line is cleared at the end because printGrid builds its next row in the same string.
void putLine(std::FILE *out, std::string &line) {
    size_t end = line.find_last_not_of(' ');
    line.erase(end == std::string::npos ? 0 : end + 1);
    std::fprintf(out, "%s\n", line.c_str());
    line.clear();
}

// A column is as wide as the sheet sets it, or wider where a text needs it.
void printGrid(CQuire &engine, const Grid &g, const Area &a, std::FILE *out) {
    std::vector<size_t> widths;
    for (int c = a.col1; c <= a.col2; ++c)
        widths.push_back(std::max<size_t>(columnName(c).size(), size_t(textsheet::columnWidth(engine, c))));
    for (const auto &row : g)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], displayWidth(row[c].text));
    // The last row has the longest number, so the subtraction that pads each row label below
    // cannot go under zero.
    const size_t labelWidth = std::to_string(a.row2 + 1).size();
    std::string line(labelWidth, ' ');
    for (size_t c = 0; c < widths.size(); ++c) {
        line += "  ";
        appendPadded(line, columnName(a.col1 + int(c)), Align::Centre, widths[c]);
    }
    putLine(out, line);
    for (size_t r = 0; r < g.size(); ++r) {
        std::string number = std::to_string(a.row1 + int(r) + 1);
        line.append(labelWidth - number.size(), ' ');
        line += number;
        for (size_t c = 0; c < widths.size(); ++c) {
            line += "  ";
            appendPadded(line, g[r][c].text, g[r][c].align, widths[c]);
        }
        putLine(out, line);
    }
}

// Tabs and line ends would start a new field or row, so each becomes one space; the change cannot
// be undone by a reader.
std::string tsvField(std::string text) {
    std::replace(text.begin(), text.end(), '\t', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

void printDelimited(const Grid &g, std::FILE *out, bool csv) {
    for (const auto &row : g) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) line += csv ? ',' : '\t';
            line += csv ? csvField(row[c].text) : tsvField(row[c].text);
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
}

// JSON is UTF-8: a byte that begins no UTF-8 character is written as the
// character of the same number, so the document stays valid.
std::string jsonString(const std::string &text) {
    std::string s = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch == '"' || ch == '\\') {
            s += '\\';
            s += char(ch);
        } else if (ch < 0x20 || ch >= 0x80) {
            // Control characters give n = 0 and so fall through to the escape, as does a high byte
            // that begins no valid sequence.
            const size_t n = ch >= 0x80 ? utf8Sequence(text, i) : 0;
            if (n > 0) {
                s.append(text, i, n);
                // The loop adds one more, so this lands on the byte after the sequence.
                i += n - 1;
                continue;
            }
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            s += buf;
        } else {
            s += char(ch);
        }
    }
    return s + "\"";
}

const char *kindName(CellKind k) {
    switch (k) {
    case CellKind::Number: return "number";
    case CellKind::Label: return "label";
    case CellKind::Formula: return "formula";
    default: return "empty";
    }
}

std::string jsonCell(const CellView &v, int col, int row) {
    std::string obj = "{\"cell\": " + jsonString(cellName(col, row)) + ", \"kind\": \"" +
                      kindName(v.kind) + "\", \"text\": " + jsonString(v.text);
    // JSON has no way to write infinity or NaN, so such a number leaves the value out. Seventeen
    // significant digits are enough to read the same double back.
    if (v.hasNumber && std::isfinite(v.number)) {
        char num[40];
        std::snprintf(num, sizeof num, "%.17g", v.number == 0 ? 0.0 : v.number);  // no -0
        obj += std::string(", \"value\": ") + num;
    }
    if (v.err) obj += ", \"error\": \"ERR\"";
    if (v.na) obj += ", \"error\": \"NA\"";
    if (v.kind == CellKind::Formula) obj += ", \"formula\": " + jsonString(v.formula);
    return obj + "}";
}

// One object per cell that is not empty, in row order.
void printJson(const Grid &g, const Area &a, std::FILE *out) {
    std::fprintf(out, "{\"range\": \"%s..%s\", \"cells\": [", cellName(a.col1, a.row1).c_str(),
                 cellName(a.col2, a.row2).c_str());
    bool first = true;
    for (size_t r = 0; r < g.size(); ++r) {
        for (size_t c = 0; c < g[r].size(); ++c) {
            const CellView &v = g[r][c];
            if (v.kind == CellKind::Empty) continue;
            const std::string obj = jsonCell(v, a.col1 + int(c), a.row1 + int(r));
            // The comma goes before each object but the first, so skipped empty cells cannot leave
            // a stray one.
            std::fprintf(out, "%s\n  %s", first ? "" : ",", obj.c_str());
            first = false;
        }
    }
    std::fprintf(out, "%s]}\n", first ? "" : "\n");
}

// ADDRESS<TAB>TEXT for every cell that is not empty, in the text sheet's
// own line form, so that, with the formulas shown, `quire sheet` reads back
// the same cells: a text holding a line end or a tab escaped, and the used
// range's last corner as its address alone when it is empty, so the sheet
// read back spans as far.
void printList(const Grid &g, const Area &a, std::FILE *out, bool asTyped) {
    for (size_t r = 0; r < g.size(); ++r)
        for (size_t c = 0; c < g[r].size(); ++c) {
            const CellView &v = g[r][c];
            // The corner is the last cell of the area being printed, and it gets a line even when
            // empty.
            const bool corner = r + 1 == g.size() && c + 1 == g[r].size();
            if (v.kind == CellKind::Empty && !corner) continue;
            const std::string &text = asTyped ? v.typed : v.text;
            const std::string line = textsheet::cellLine(a.col1 + int(c), a.row1 + int(r),
                                                         v.kind == CellKind::Empty ? "" : text);
            std::fprintf(out, "%s\n", line.c_str());
        }
}

bool validFormat(const std::string &f) {
    return f == "grid" || f == "tsv" || f == "csv" || f == "json" || f == "list" || f == "sheet";
}

}  // namespace

void addViewOptions(CLI::App &command, ViewOptions &view, const std::string &defaultFormat) {
    // Set before the option is added, because capture_default_str takes the help text's default
    // from the variable's value at that moment.
    view.format = defaultFormat;
    command.add_option("--format", view.format,
                       "grid, tsv, csv, json, list (ADDRESS<TAB>TEXT lines) or sheet (the whole "
                       "sheet as a text sheet: names, widths, cells, formats)")
        ->check(CLI::IsMember({"grid", "tsv", "csv", "json", "list", "sheet"}))
        ->capture_default_str();
    command.add_option("--cell", view.cell, "print the text of this one cell only");
    auto *f = command.add_flag("--formulas", view.formulas, "show formula cells by their formula text");
    auto *v = command.add_flag("--values", view.values, "show formula cells by their value (the default)");
    // Giving both flags is a parse error.
    f->excludes(v);
    command.add_option("--html", view.html, "also write the sheet as a self-contained HTML page");
}

int printView(CQuire &engine, const ViewOptions &view, std::FILE *out, Reporter &report) {
    const bool formulas = view.formulas && !view.values;
    // A ViewOptions filled in without the parser has not passed the IsMember check.
    if (!validFormat(view.format)) {
        report.error("", "unknown format '" + view.format + "'");
        return kExitUsage;
    }
    // Starts as the used range; a range given in the view replaces all four corners.
    Area a{engine.usedRange.col1, engine.usedRange.row1, engine.usedRange.col2,
           engine.usedRange.row2};
    if (!view.range.empty() &&
        !parseRangeText(engine, view.range, &a.col1, &a.row1, &a.col2, &a.row2)) {
        report.error("", "'" + view.range + "' is not a range (A1..C5, A1 or a range name)");
        return kExitUsage;
    }
    // The page comes before any printing, so a failure here ends the command with nothing on out.
    // It covers the whole area even when one cell is to be printed.
    if (!view.html.empty()) {
        const std::string title = engine.sheet && engine.sheet->fileName ? engine.sheet->fileName : "worksheet";
        if (!writeHtmlPage(engine, a.col1, a.row1, a.col2, a.row2, title, view.html, formulas)) {
            report.error(view.html, "cannot write the page");
            return kExitCantCreate;
        }
    }
    // A range or range name is accepted too, but just its first corner is printed; lastCol and
    // lastRow are there to satisfy the parser.
    if (!view.cell.empty()) {
        short col, row, lastCol, lastRow;
        if (!parseRangeText(engine, view.cell, &col, &row, &lastCol, &lastRow)) {
            report.error("", "'" + view.cell + "' is no cell address (A1 to IV8192) or range name");
            return kExitUsage;
        }
        // The one cell is quoted as the format asks; the other formats print
        // its text as it stands.
        CellView v = viewCell(engine, col, row, formulas);
        const std::string text = view.format == "json"  ? jsonCell(v, col, row)
                                 : view.format == "csv" ? csvField(v.text)
                                 : view.format == "tsv" ? tsvField(v.text)
                                                        : v.text;
        std::fprintf(out, "%s\n", text.c_str());
        return kExitOk;
    }
    // Written from the engine, not from a grid, so neither the range nor the formulas flag affects
    // it.
    if (view.format == "sheet") {
        std::fputs(textsheet::writeText(engine).c_str(), out);
        return kExitOk;
    }
    // Must come before collect, which would otherwise size the grid by a zero or negative count.
    if (a.col1 > a.col2 || a.row1 > a.row2) return kExitOk;
    const Grid g = collect(engine, a, formulas);
    if (view.format == "grid")
        printGrid(engine, g, a, out);
    else if (view.format == "tsv" || view.format == "csv")
        printDelimited(g, out, view.format == "csv");
    else if (view.format == "json")
        printJson(g, a, out);
    else
        printList(g, a, out, formulas);
    return kExitOk;
}
