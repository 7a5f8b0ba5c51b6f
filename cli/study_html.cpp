/*
 * Builds charts as SVG strings and collects them, with headings and tables, into one HTML page. A
 * chart function finds the range of its data, lets widen stretch it to round ticks, maps data to
 * pixels with Scale, and joins the opening tag, shapes and axes before closing the svg element.
 * StudyPage appends pieces to its body in call order and puts them on disk in write. Text is
 * escaped where it enters the markup, while finished charts are inserted as they are.
 */
#include "study_html.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "exit_codes.h"

namespace {

// The margins leave room for the title above and for tick and axis labels below and to the left. A
// chart with a y axis and no legend column keeps 640 - 80 - 20 = 540 by 360 - 34 - 52 = 274 pixels
// for its data.
constexpr double kWidth = 640, kHeight = 360;
constexpr double kLeft = 80, kRight = 20, kTop = 34, kBottom = 52;
// lineChart wraps around this list with a literal 6, so a change in its length has to be made
// there too.
const char *const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b"};

// Six significant digits for labels and tips: 1234567 becomes 1.23457e+06.
std::string fmt(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", x);
    return buf;
}

std::string px(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", x);
    return buf;
}

// A linear map of [lo, hi] onto [a, b] of the picture.
struct Scale {
    // Here a may be larger than b, which is how the vertical scales turn upwards: SVG counts y
    // from the top, so with lo 0, hi 10, a 308 and b 34, the value 5 lands at 308 - 137 = 171.
    double lo, hi, a, b;
    double operator()(double x) const { return hi == lo ? a : a + (x - lo) / (hi - lo) * (b - a); }
};

// Widens [lo, hi] to its outer ticks.
void widen(double *lo, double *hi, std::vector<double> *ticks) {
    // A range without width would leave nothing to scale by, so it is opened around its value by a
    // tenth, or by 1 if that is more. A lone 50 becomes 45 to 55; its ticks 46 to 54 then gain 44
    // and 56, and the chart runs from 44 to 56.
    if (!(*hi > *lo)) {
        const double d = std::max(std::fabs(*lo) * 0.1, 1.0);
        *lo -= d;
        *hi += d;
    }
    *ticks = niceTicks(*lo, *hi, 5);
    // niceTicks stays inside the range, less than a step from either end, so one more tick on a
    // side is enough to enclose the data. The step is read before the list changes; with fewer
    // than two ticks there is no spacing to read and 1 is used.
    const double step = ticks->size() > 1 ? (*ticks)[1] - (*ticks)[0] : 1;
    if (ticks->empty() || ticks->front() > *lo) ticks->insert(ticks->begin(), (ticks->empty() ? *lo : ticks->front()) - step);
    if (ticks->back() < *hi) ticks->push_back(ticks->back() + step);
    *lo = ticks->front();
    *hi = ticks->back();
}

// Returns the svg element still open; the chart function that calls this has to append the closing
// tag. The kind goes in unescaped, so it must be a plain class name.
std::string open(const std::string &kind, const std::string &title) {
    return "<svg class=\"chart " + kind + "\" width=\"" + px(kWidth) +
           "\" height=\"" + px(kHeight) + "\" viewBox=\"0 0 " + px(kWidth) + " " + px(kHeight) +
           "\" role=\"img\"><title>" + htmlEscape(title) + "</title>" +
           "<text class=\"title\" x=\"" + px(kWidth / 2) + "\" y=\"20\" text-anchor=\"middle\">" +
           htmlEscape(title) + "</text>";
}

// Here y is the pixel row of the axis, while the ticks are data values that go through the scale.
// They stay on the axis line because widen made the outer ticks the ends of the range.
std::string xAxis(const Scale &x, const std::vector<double> &ticks, double y, const std::string &label) {
    std::string s = "<g class=\"axis x\"><line x1=\"" + px(x.a) + "\" y1=\"" + px(y) + "\" x2=\"" + px(x.b) +
                    "\" y2=\"" + px(y) + "\" stroke=\"#000\"/>";
    for (double t : ticks)
        s += "<line x1=\"" + px(x(t)) + "\" y1=\"" + px(y) + "\" x2=\"" + px(x(t)) + "\" y2=\"" + px(y + 5) +
             "\" stroke=\"#000\"/><text class=\"tick\" x=\"" + px(x(t)) + "\" y=\"" + px(y + 18) +
             "\" text-anchor=\"middle\">" + fmt(t) + "</text>";
    s += "<text class=\"label\" x=\"" + px((x.a + x.b) / 2) + "\" y=\"" + px(y + 38) +
         "\" text-anchor=\"middle\">" + htmlEscape(label) + "</text></g>";
    return s;
}

// The mirror of xAxis, with x as the pixel column. The 4 pixels added to a label's y bring the
// text level with its tick, since SVG places text by its baseline.
std::string yAxis(const Scale &y, const std::vector<double> &ticks, double x, const std::string &label) {
    std::string s = "<g class=\"axis y\"><line x1=\"" + px(x) + "\" y1=\"" + px(y.a) + "\" x2=\"" + px(x) +
                    "\" y2=\"" + px(y.b) + "\" stroke=\"#000\"/>";
    for (double t : ticks)
        s += "<line x1=\"" + px(x - 5) + "\" y1=\"" + px(y(t)) + "\" x2=\"" + px(x) + "\" y2=\"" + px(y(t)) +
             "\" stroke=\"#000\"/><text class=\"tick\" x=\"" + px(x - 8) + "\" y=\"" + px(y(t) + 4) +
             "\" text-anchor=\"end\">" + fmt(t) + "</text>";
    s += "<text class=\"label\" transform=\"translate(14," + px((y.a + y.b) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + htmlEscape(label) + "</text></g>";
    return s;
}

// Width and height are held at 0.5 or more, so a zero value still shows as a thin line and a
// narrow histogram bin, less its one-pixel gap, cannot give a negative width.
std::string rect(double x, double y, double w, double h, const char *fill, const std::string &tip) {
    return "<rect class=\"bar\" x=\"" + px(x) + "\" y=\"" + px(y) + "\" width=\"" + px(std::max(w, 0.5)) +
           "\" height=\"" + px(std::max(h, 0.5)) + "\" fill=\"" + fill + "\"><title>" + htmlEscape(tip) +
           "</title></rect>";
}

// Expects points already mapped to pixels, in drawing order.
std::string polyline(const std::vector<std::pair<double, double>> &pts, const char *colour) {
    std::string s = "<polyline class=\"line\" fill=\"none\" stroke=\"" + std::string(colour) +
                    "\" stroke-width=\"2\" points=\"";
    for (const auto &[x, y] : pts) s += px(x) + "," + px(y) + " ";
    return s + "\"/>";
}

// A table's number as a reader wants it: six significant digits (the
// printed results keep every digit).
std::string shortNumber(const std::string &text) {
    char *end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    // Text with something left over after the number is handed back unchanged.
    return end && *end == '\0' ? fmt(x) : text;
}

}  // namespace

// Picks the smallest of 1, 2, 5 and 10 times a power of ten that is no less than the even spacing.
// For 3 to 47 with count 5 the spacing is 8.8 and the power is 1, so the step is 10 and the ticks
// are 10, 20, 30 and 40. They lie within the range; widen adds the outer ones. An empty, reversed
// or non-finite range gives no ticks.
std::vector<double> niceTicks(double lo, double hi, int count) {
    std::vector<double> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || count < 1) return ticks;
    const double raw = (hi - lo) / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    // Repeated addition gathers rounding error, so the end gets a small tolerance to keep a tick
    // that falls on hi, and a tick that misses zero by a hair is set to 0 rather than labelled as
    // a tiny number.
    for (double t = std::ceil(lo / step) * step; t <= hi + step * 1e-9; t += step)
        ticks.push_back(std::fabs(t) < step * 1e-9 ? 0 : t);
    return ticks;
}

// Fits element text and attributes in double quotes. Single quotes pass through, so an attribute
// holding this text must not be delimited by them.
std::string htmlEscape(const std::string &text) {
    std::string s;
    for (char c : text) {
        switch (c) {
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '&': s += "&amp;"; break;
        case '"': s += "&quot;"; break;
        default: s += c;
        }
    }
    return s;
}

// The vectors lows and highs need an entry for each label. The range starts from the base, so the
// base line is inside the picture even when the values all lie to one side of it.
std::string tornadoChart(const std::string &title, const std::vector<std::string> &labels,
                         const std::vector<double> &lows, const std::vector<double> &highs, double base,
                         const std::string &axisLabel, const std::string &lowName,
                         const std::string &highName) {
    double lo = base, hi = base;
    for (size_t i = 0; i < labels.size(); ++i) {
        lo = std::min({lo, lows[i], highs[i]});
        hi = std::max({hi, lows[i], highs[i]});
    }
    std::vector<double> ticks;
    widen(&lo, &hi, &ticks);
    const double left = 150;
    const Scale x{lo, hi, left, kWidth - kRight};
    // The floor of 1 avoids dividing by zero when there are no labels. Four rows get 274 / 4 =
    // 68.5 pixels each, of which the bar takes 70 percent.
    const double rowHeight = (kHeight - kTop - kBottom) / std::max<size_t>(labels.size(), 1);
    std::string s = open("tornado", title);
    for (size_t i = 0; i < labels.size(); ++i) {
        const double y = kTop + i * rowHeight + rowHeight * 0.15, h = rowHeight * 0.7;
        // Ordering each value against the base lets a bar grow to either side: with base 100, a
        // low of 80 spans 80 to 100, and a low of 110 spans 100 to 110. A value equal to the base
        // draws no bar.
        const double a = std::min(lows[i], base), b = std::max(lows[i], base);
        const double c = std::min(highs[i], base), d = std::max(highs[i], base);
        if (b > a) s += rect(x(a), y, x(b) - x(a), h, kColours[0], labels[i] + ": " + fmt(lows[i]));
        if (d > c) s += rect(x(c), y, x(d) - x(c), h, kColours[1], labels[i] + ": " + fmt(highs[i]));
        s += "<text class=\"category\" x=\"" + px(left - 6) + "\" y=\"" + px(y + h / 2 + 4) +
             "\" text-anchor=\"end\">" + htmlEscape(labels[i]) + "</text>";
    }
    // Added after the bars because SVG paints in document order; earlier, the bars would cover it.
    s += "<line class=\"base\" x1=\"" + px(x(base)) + "\" y1=\"" + px(kTop) + "\" x2=\"" + px(x(base)) +
         "\" y2=\"" + px(kHeight - kBottom) + "\" stroke=\"#444\" stroke-dasharray=\"4 3\"/>";
    s += xAxis(x, ticks, kHeight - kBottom, axisLabel);
    if (!lowName.empty())
        s += "<text class=\"legend\" x=\"" + px(kWidth - kRight) + "\" y=\"" + px(kTop - 4) +
             "\" text-anchor=\"end\"><tspan fill=\"" + kColours[0] + "\">" + htmlEscape(lowName) +
             "</tspan> <tspan fill=\"" + kColours[1] + "\">" + htmlEscape(highName) + "</tspan></text>";
    return s + "</svg>";
}

std::string barChart(const std::string &title, const std::vector<std::string> &labels,
                     const std::vector<double> &values) {
    // Starting from 0 keeps the zero line in range, as the bars grow from it. With no values, or
    // zeros alone, widen opens the range to -1 and 1.
    double lo = 0, hi = 0;
    for (double v : values) lo = std::min(lo, v), hi = std::max(hi, v);
    std::vector<double> ticks;
    widen(&lo, &hi, &ticks);
    const Scale y{lo, hi, kHeight - kBottom, kTop};
    const double slot = (kWidth - kLeft - kRight) / std::max<size_t>(labels.size(), 1);
    std::string s = open("bars", title);
    for (size_t i = 0; i < labels.size(); ++i) {
        // Clamping against zero on both sides gives a positive height for either sign: 4 reaches
        // from y(4) down to y(0), and -2 from y(0) down to y(-2).
        const double top = y(std::max(values[i], 0.0)), bottom = y(std::min(values[i], 0.0));
        s += rect(kLeft + i * slot + slot * 0.15, top, slot * 0.7, bottom - top, kColours[0],
                  labels[i] + ": " + fmt(values[i]));
        s += "<text class=\"category\" x=\"" + px(kLeft + (i + 0.5) * slot) + "\" y=\"" +
             px(kHeight - kBottom + 16) + "\" text-anchor=\"middle\">" + htmlEscape(labels[i]) + "</text>";
    }
    s += yAxis(y, ticks, kLeft, title);
    return s + "</svg>";
}

// A series needs at least as many y values as x values, since the length of x drives the loops.
std::string lineChart(const std::string &title, const std::string &xLabel, const std::string &yLabel,
                      const std::vector<Series> &series) {
    double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
    for (const Series &s : series)
        for (size_t i = 0; i < s.x.size(); ++i) {
            xlo = std::min(xlo, s.x[i]), xhi = std::max(xhi, s.x[i]);
            ylo = std::min(ylo, s.y[i]), yhi = std::max(yhi, s.y[i]);
        }
    // The infinities are still there when no series has a point; a range of 0 to 1 then lets the
    // axes be drawn.
    if (!std::isfinite(xlo)) xlo = 0, xhi = 1, ylo = 0, yhi = 1;
    std::vector<double> xt, yt;
    widen(&xlo, &xhi, &xt);
    widen(&ylo, &yhi, &yt);
    // The 110 pixels kept free on the right hold the legend: the lines end at 510 and the names
    // begin at 520.
    const Scale x{xlo, xhi, kLeft, kWidth - kRight - 110}, y{ylo, yhi, kHeight - kBottom, kTop};
    std::string out = open("lines", title);
    for (size_t k = 0; k < series.size(); ++k) {
        std::vector<std::pair<double, double>> pts;
        for (size_t i = 0; i < series[k].x.size(); ++i) pts.push_back({x(series[k].x[i]), y(series[k].y[i])});
        const char *colour = kColours[k % 6];
        out += polyline(pts, colour);
        out += "<text class=\"legend\" x=\"" + px(kWidth - kRight - 100) + "\" y=\"" + px(kTop + 14 + 16 * k) +
               "\" fill=\"" + colour + "\">" + htmlEscape(series[k].name) + "</text>";
    }
    out += xAxis(x, xt, kHeight - kBottom, xLabel) + yAxis(y, yt, kLeft, yLabel);
    return out + "</svg>";
}

// The numbers must be ascending, because the first and last are taken as the smallest and largest.
std::string histogramChart(const std::string &title, const std::vector<double> &sorted) {
    if (sorted.empty()) return "";
    double lo = sorted.front(), hi = sorted.back();
    std::vector<double> ticks;
    widen(&lo, &hi, &ticks);
    // The bin count is the square root of the sample size, held between 5 and 40: 1000 values give
    // 31 bins, 10 give 5 and 10000 give 40.
    const int bins = int(std::clamp<size_t>(size_t(std::sqrt(double(sorted.size()))), 5, 40));
    std::vector<long> counts(size_t(bins), 0);
    for (double v : sorted) {
        // The top of the range would fall one past the last bin, so it is pulled back: with 5 bins
        // over 0 to 50, the value 50 gives 5 and is counted in bin 4. The division is sound
        // because widen leaves hi above lo.
        const int b = std::min(bins - 1, std::max(0, int((v - lo) / (hi - lo) * bins)));
        ++counts[size_t(b)];
    }
    double top = double(*std::max_element(counts.begin(), counts.end())) / double(sorted.size());
    double zero = 0;
    std::vector<double> yt;
    widen(&zero, &top, &yt);
    const Scale x{lo, hi, kLeft, kWidth - kRight}, y{zero, top, kHeight - kBottom, kTop};
    std::string s = open("histogram", title);
    for (int b = 0; b < bins; ++b) {
        const double a = lo + (hi - lo) * b / bins, e = lo + (hi - lo) * (b + 1) / bins;
        const double share = double(counts[size_t(b)]) / double(sorted.size());
        s += rect(x(a), y(share), x(e) - x(a) - 1, y(0) - y(share), kColours[0],
                  fmt(a) + " to " + fmt(e) + ": " + std::to_string(counts[size_t(b)]));
    }
    s += xAxis(x, ticks, kHeight - kBottom, "value") + yAxis(y, yt, kLeft, "share of iterations");
    return s + "</svg>";
}

std::string sCurveChart(const std::string &title, const std::vector<double> &sorted) {
    if (sorted.empty()) return "";
    double lo = sorted.front(), hi = sorted.back(), zero = 0, one = 1;
    std::vector<double> xt, yt;
    widen(&lo, &hi, &xt);
    widen(&zero, &one, &yt);
    const Scale x{lo, hi, kLeft, kWidth - kRight}, y{zero, one, kHeight - kBottom, kTop};
    std::vector<std::pair<double, double>> pts;
    // Thins large samples to keep the page small: 10000 values use a stride of 25 and give 400
    // points. Below 800 values the stride is 1 and nothing is skipped.
    const size_t n = sorted.size(), stride = std::max<size_t>(1, n / 400);
    for (size_t i = 0; i < n; i += stride) pts.push_back({x(sorted[i]), y(double(i + 1) / double(n))});
    // The stride may step over the largest value, so it is added here to bring the curve up to 1.
    pts.push_back({x(sorted.back()), y(1)});
    std::string s = open("scurve", title) + polyline(pts, kColours[1]);
    s += xAxis(x, xt, kHeight - kBottom, "value") + yAxis(y, yt, kLeft, "probability of a lower value");
    return s + "</svg>";
}

StudyPage::StudyPage(const std::string &title) : title_(title) {}
void StudyPage::heading(const std::string &text) { body_ += "<h2>" + htmlEscape(text) + "</h2>\n"; }
void StudyPage::paragraph(const std::string &text) { body_ += "<p>" + htmlEscape(text) + "</p>\n"; }
// The chart goes in unescaped, so it must be finished markup. An empty string, which the histogram
// and the S-curve return for an empty sample, adds no figure.
void StudyPage::svg(const std::string &chart) {
    if (!chart.empty()) body_ += "<figure>" + chart + "</figure>\n";
}

void StudyPage::table(const std::vector<std::string> &header, const std::vector<TableRow> &rows) {
    body_ += "<table><thead><tr>";
    for (const std::string &h : header) body_ += "<th>" + htmlEscape(h) + "</th>";
    body_ += "</tr></thead><tbody>\n";
    for (const TableRow &r : rows) {
        body_ += "<tr>";
        for (const TableCell &c : r)
            body_ += c.number ? "<td class=\"n\">" + htmlEscape(shortNumber(c.text)) + "</td>"
                              : "<td>" + htmlEscape(c.text) + "</td>";
        body_ += "</tr>\n";
    }
    body_ += "</tbody></table>\n";
}

// The page is written beside its target and then renamed, so a failed write leaves an earlier page
// at that path as it was. The inner block closes the stream before the rename, which needs the
// data handed over and, on Windows, the file closed.
int StudyPage::write(const std::string &path, std::FILE *err) const {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" << htmlEscape(title_)
            << "</title>\n<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
               "td,th{border:1px solid #bbb;padding:2px 8px}td.n{text-align:right}"
               "svg text{font-size:12px}svg .title{font-size:14px;font-weight:bold}figure{margin:1em 0}"
               "</style></head><body>\n<h1>"
            << htmlEscape(title_) << "</h1>\n"
            << body_ << "</body></html>\n";
        // Buffered output can fail as late as this flush, so the state is tested after it; a file
        // that could not be opened is caught by the same test.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            std::fprintf(err, "quire: %s: cannot write the page\n", path.c_str());
            return kExitCantCreate;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        std::fprintf(err, "quire: %s: cannot write the page\n", path.c_str());
        return kExitCantCreate;
    }
    return kExitOk;
}
