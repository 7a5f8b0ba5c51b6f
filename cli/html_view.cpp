// The worksheet as one HTML page with nothing outside it: a table with the
// column letters and row numbers (kept in view while scrolling), the
// sheet's column widths, each cell's display text aligned as the grid
// aligns it, its formula in the hover text (or, with the formulas shown,
// the formula in the cell and its value in the hover text), the inputs
// (numbers that are no formulas) apart from what is computed, ERR and NA
// marked.
#include <cstdio>
#include <string>

#include "CQuire.h"
#include "cell_view.h"
#include "report.h"
#include "views.h"

namespace {

// The page is UTF-8: a byte that begins no UTF-8 character becomes the
// character of the same number, as in the JSON output.
std::string escapeHtml(const std::string &text) {
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (static_cast<unsigned char>(ch) >= 0x80) {
            const size_t n = utf8Sequence(text, i);
            if (n == 0) {
                s += "&#" + std::to_string(static_cast<unsigned char>(ch)) + ";";
            } else {
                s.append(text, i, n);
                i += n - 1;
            }
            continue;
        }
        switch (ch) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        case '\'': s += "&#39;"; break;
        default: s += ch;
        }
    }
    return s;
}

const char kStyle[] =
    "body{font-family:sans-serif;margin:1em}\n"
    "table{border-collapse:separate;border-spacing:0;font-size:13px}\n"
    "th{background:#e8e8e8;font-weight:normal;color:#444}\n"
    "thead th{position:sticky;top:0;z-index:2}\n"
    "tbody th{position:sticky;left:0;z-index:1}\n"
    "thead th:first-child{left:0;z-index:3}\n"
    "td{overflow:hidden}\n"
    "td.in{background:#fff8dc;color:#005}\n"
    "th,td{border:1px solid #ccc;padding:2px 6px;white-space:pre}\n"
    "td.r{text-align:right}td.c{text-align:center}td.l{text-align:left}\n"
    "td.f{background:#f4f8ff}td.err,td.na{color:#b00;font-weight:bold}\n";

// `shown` is the cell's formula when the formulas are shown; the hover text
// then carries the value the cell's text shows otherwise.
std::string cellElement(const CellView &v, const CellView &shown, const std::string &address) {
    std::string cls = shown.align == Align::Right ? "r" : shown.align == Align::Centre ? "c" : "l";
    if (v.kind == CellKind::Formula) cls += " f";
    if (v.kind == CellKind::Number) cls += " in";
    if (v.err) cls += " err";
    if (v.na) cls += " na";
    std::string td = "<td id=\"" + address + "\" class=\"" + cls + "\"";
    const std::string hover = shown.text == v.text ? v.formula : v.text;
    if (v.kind == CellKind::Formula && !hover.empty()) td += " title=\"" + escapeHtml(hover) + "\"";
    return td + ">" + escapeHtml(shown.text) + "</td>";
}

// A column's width: the sheet's own, or the widest text shown in it.
std::string columnStyle(CQuire &engine, int col) {
    const int width = textsheet::columnWidth(engine, col);
    return width > 0 ? " style=\"min-width:" + std::to_string(width) + "ch;max-width:" +
                           std::to_string(width) + "ch\""
                     : "";
}

}  // namespace

bool writeHtmlPage(CQuire &engine, short col1, short row1, short col2, short row2,
                   const std::string &title, const std::string &path, bool formulas) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>" +
                       escapeHtml(title) + "</title>\n<style>\n" + kStyle +
                       "</style></head>\n<body>\n<table>\n<thead><tr><th></th>";
    for (int c = col1; c <= col2; ++c) page += "<th" + columnStyle(engine, c) + ">" + columnName(c) + "</th>";
    page += "</tr></thead>\n<tbody>\n";
    for (int r = row1; r <= row2 && col1 <= col2; ++r) {
        page += "<tr><th>" + std::to_string(r + 1) + "</th>";
        for (int c = col1; c <= col2; ++c) {
            const CellView v = viewCell(engine, short(c), short(r), false);
            const CellView shown = formulas ? viewCell(engine, short(c), short(r), true) : v;
            page += v.kind == CellKind::Empty ? "<td></td>" : cellElement(v, shown, cellName(c, r));
        }
        page += "</tr>\n";
    }
    page += "</tbody>\n</table>\n</body></html>\n";
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    if (std::fclose(f) == 0 && written) return true;
    std::remove(path.c_str());  // no half-written page is left behind
    return false;
}
