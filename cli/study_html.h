// The self-contained page of a study: headings, tables and charts drawn as
// inline SVG (axes with ticks and labels), nothing fetched from outside.
#ifndef QUIRE_CLI_STUDY_HTML_H
#define QUIRE_CLI_STUDY_HTML_H

#include <cstdio>
#include <string>
#include <vector>

#include "study_common.h"

class StudyPage {
public:
    explicit StudyPage(const std::string &title);
    void heading(const std::string &text);
    void paragraph(const std::string &text);
    void table(const std::vector<std::string> &header, const std::vector<TableRow> &rows);
    void svg(const std::string &chart);
    // Writes the page (beside it first, then renamed); 0 or 73.
    int write(const std::string &path, std::FILE *err) const;

private:
    std::string title_, body_;
};

// Horizontal bars from `base` to each low and high, one row per label, in
// the order given (largest first for a tornado); the names, when given,
// make the legend of the two colours.
std::string tornadoChart(const std::string &title, const std::vector<std::string> &labels,
                         const std::vector<double> &lows, const std::vector<double> &highs,
                         double base, const std::string &axisLabel, const std::string &lowName = "",
                         const std::string &highName = "");
// One vertical bar per label.
std::string barChart(const std::string &title, const std::vector<std::string> &labels,
                     const std::vector<double> &values);
// Lines of y against x, one per series (a spider: output against % change).
struct Series {
    std::string name;
    std::vector<double> x, y;
};
std::string lineChart(const std::string &title, const std::string &xLabel, const std::string &yLabel,
                      const std::vector<Series> &series);
// The histogram and the cumulative distribution of ascending numbers.
std::string histogramChart(const std::string &title, const std::vector<double> &sorted);
std::string sCurveChart(const std::string &title, const std::vector<double> &sorted);

// Ticks at round numbers covering [lo, hi], about `count` of them.
std::vector<double> niceTicks(double lo, double hi, int count);

std::string htmlEscape(const std::string &text);

#endif
