// The worksheet as one HTML page with nothing outside it: a table with the
// column letters and row numbers, each cell's display text aligned as the
// grid aligns it, its formula in the hover text, ERR and NA marked.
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
    "table{border-collapse:collapse;font-size:13px}\n"
    "th{background:#e8e8e8;font-weight:normal;color:#444}\n"
    "th,td{border:1px solid #ccc;padding:2px 6px;white-space:pre}\n"
    "td.r{text-align:right}td.c{text-align:center}td.l{text-align:left}\n"
    "td.f{background:#f4f8ff}td.err,td.na{color:#b00;font-weight:bold}\n";

std::string cellElement(const CellView &v, const std::string &address) {
    std::string cls = v.align == Align::Right ? "r" : v.align == Align::Centre ? "c" : "l";
    if (v.kind == CellKind::Formula) cls += " f";
    if (v.err) cls += " err";
    if (v.na) cls += " na";
    std::string td = "<td id=\"" + address + "\" class=\"" + cls + "\"";
    if (v.kind == CellKind::Formula && !v.formula.empty())
        td += " title=\"" + escapeHtml(v.formula) + "\"";
    return td + ">" + escapeHtml(v.text) + "</td>";
}

}  // namespace

bool writeHtmlPage(CQuire &engine, short col1, short row1, short col2, short row2,
                   const std::string &title, const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>" +
                       escapeHtml(title) + "</title>\n<style>\n" + kStyle +
                       "</style></head>\n<body>\n<table>\n<tr><th></th>";
    for (int c = col1; c <= col2; ++c) page += "<th>" + columnName(c) + "</th>";
    page += "</tr>\n";
    for (int r = row1; r <= row2 && col1 <= col2; ++r) {
        page += "<tr><th>" + std::to_string(r + 1) + "</th>";
        for (int c = col1; c <= col2; ++c) {
            CellView v = viewCell(engine, short(c), short(r), false);
            page += v.kind == CellKind::Empty ? "<td></td>" : cellElement(v, cellName(c, r));
        }
        page += "</tr>\n";
    }
    page += "</table>\n</body></html>\n";
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    if (std::fclose(f) == 0 && written) return true;
    std::remove(path.c_str());  // no half-written page is left behind
    return false;
}
