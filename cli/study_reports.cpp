/*
 * Turns a results file into printed tables or an HTML page. The values form one flat list, row
 * after row, so output o of row r sits at r * n + o, with n the number of outputs. Monte Carlo
 * results first go through monteCarloStats, which serves both the printout and the page, so the
 * two draw on the same statistics. The page treats a kind other than "cases" as Monte Carlo.
 */
#include "study_reports.h"

#include "study_common.h"
#include "study_html.h"

using studies::OutputStats;
using studies::ResultsFile;

// Prints the case number and the outputs; the inputs appear just on the page.
void printCases(std::FILE *out, const std::string &format, const ResultsFile &f) {
    std::vector<std::string> header{"case"};
    header.insert(header.end(), f.outputs.begin(), f.outputs.end());
    std::vector<TableRow> rows;
    const size_t n = f.outputs.size();
    for (size_t r = 0; r < f.index.size(); ++r) {
        TableRow row{TableCell{std::to_string(f.caseNumber[r]), true}};
        // With 3 outputs, output 1 of row 2 is read from 2 * 3 + 1 = 7.
        for (size_t o = 0; o < n; ++o) row.push_back(valueCell(f.values[r * n + o]));
        rows.push_back(row);
    }
    printTable(out, format, header, rows);
}

// Rebuilds the thresholds from the metadata texts and gives each output the one that names it, or
// null. Texts that do not parse are skipped.
std::vector<OutputStats> monteCarloStats(const ResultsFile &f) {
    std::vector<studies::Threshold> below;
    auto it = f.meta.find("below");
    if (it != f.meta.end())
        for (const std::string &t : it->second) {
            studies::Threshold th;
            if (studies::parseThreshold(t, &th)) below.push_back(th);
        }
    std::vector<OutputStats> stats;
    for (size_t o = 0; o < f.outputs.size(); ++o) {
        // Points into the list of thresholds, which must not grow from here on. If two name the
        // same output, the later one wins.
        const studies::Threshold *t = nullptr;
        for (const auto &th : below)
            if (th.output == f.outputs[o]) t = &th;
        stats.push_back(studies::summarise(f.values, int(f.outputs.size()), int(o), f.inputValues, t));
    }
    return stats;
}

void printMonteCarlo(std::FILE *out, const std::string &format, const ResultsFile &f) {
    const std::vector<OutputStats> stats = monteCarloStats(f);
    const std::vector<std::string> header{"output", "iterations", "mean", "sd",   "p5",
                                          "p10",    "p50",        "p90",  "p95",  "min",
                                          "max",    "below",      "p_below", "err", "na"};
    std::vector<TableRow> rows;
    for (size_t o = 0; o < stats.size(); ++o) {
        const OutputStats &s = stats[o];
        TableRow row{textCell(f.outputs[o]), TableCell{std::to_string(s.count), true}};
        // Without a counted value there is nothing to summarise, so the text NA takes the place of
        // the nine figures, and JSON shows it as a string.
        for (double x : {s.mean, s.sd, s.p5, s.p10, s.p50, s.p90, s.p95, s.min, s.max})
            row.push_back(s.count ? numberCell(x) : textCell("NA"));
        // The threshold itself is shown even when nothing was counted, while its probability also
        // needs a count above zero.
        row.push_back(s.haveBelow ? numberCell(s.below) : textCell(""));
        row.push_back(s.haveBelow && s.count ? numberCell(s.probBelow) : textCell(""));
        row.push_back(TableCell{std::to_string(s.errCount), true});
        row.push_back(TableCell{std::to_string(s.naCount), true});
        rows.push_back(row);
    }
    // JSON: one object holding both tables; text formats: two tables.
    const bool json = format == "json";
    // The two arrays are wrapped by hand into one object, since printTable writes a complete array
    // on each call. In the text formats an empty line separates the tables.
    if (json) std::fprintf(out, "{\"statistics\": ");
    printTable(out, format, header, rows);
    std::fprintf(out, json ? ", \"rank_correlation\": " : "\n");
    std::vector<TableRow> corr;
    // One row for each pair, so 2 outputs and 3 inputs give 6 rows. The correlations are read by
    // input position and must be as many as the inputs.
    for (size_t o = 0; o < stats.size(); ++o)
        for (size_t j = 0; j < f.inputs.size(); ++j)
            corr.push_back({textCell(f.outputs[o]), textCell(f.inputs[j]),
                            numberCell(stats[o].rankCorrelation[j])});
    printTable(out, format, {"output", "input", "rank_correlation"}, corr);
    if (json) std::fprintf(out, "}\n");
}

int writeResultsPage(const std::string &path, const ResultsFile &f, std::FILE *err) {
    StudyPage page(f.kind == "cases" ? "Case study" : "Monte Carlo risk analysis");
    auto sheet = f.meta.find("sheet");
    // Metadata keys may be absent or hold an empty list, so both are tested before the first entry
    // is read.
    if (sheet != f.meta.end() && !sheet->second.empty()) page.paragraph("Worksheet: " + sheet->second[0]);
    const size_t n = f.outputs.size();
    if (f.kind == "cases") {
        std::vector<std::string> header{"case"};
        header.insert(header.end(), f.inputs.begin(), f.inputs.end());
        header.insert(header.end(), f.outputs.begin(), f.outputs.end());
        std::vector<TableRow> rows;
        for (size_t r = 0; r < f.index.size(); ++r) {
            TableRow row{TableCell{std::to_string(f.caseNumber[r]), true}};
            for (double x : f.inputValues[r]) row.push_back(numberCell(x));
            for (size_t o = 0; o < n; ++o) row.push_back(valueCell(f.values[r * n + o]));
            rows.push_back(row);
        }
        page.heading("Cases");
        page.table(header, rows);
        for (size_t o = 0; o < n; ++o) {
            std::vector<std::string> labels;
            std::vector<double> values;
            // Cases whose value is not a number get no bar but stay in the table above. Labels and
            // values are pushed together, which keeps them matched when a case is left out.
            for (size_t r = 0; r < f.index.size(); ++r)
                if (f.values[r * n + o].isNumber()) {
                    labels.push_back("case " + std::to_string(f.caseNumber[r]));
                    values.push_back(f.values[r * n + o].number);
                }
            page.svg(barChart(f.outputs[o] + " by case", labels, values));
        }
        return page.write(path, err);
    }
    const std::vector<OutputStats> stats = monteCarloStats(f);
    page.heading("Inputs");
    std::vector<TableRow> inputs;
    // Distributions are matched to inputs by position; an input beyond the end of the list gets an
    // empty cell.
    auto dist = f.meta.find("dist");
    for (size_t j = 0; j < f.inputs.size(); ++j)
        inputs.push_back({textCell(f.inputs[j]),
                          textCell(dist != f.meta.end() && j < dist->second.size() ? dist->second[j] : "")});
    page.table({"input", "distribution"}, inputs);
    for (const char *key : {"iterations", "seed", "sampling"}) {
        auto it = f.meta.find(key);
        if (it != f.meta.end() && !it->second.empty()) page.paragraph(std::string(key) + ": " + it->second[0]);
    }
    page.heading("Statistics");
    std::vector<TableRow> rows;
    for (size_t o = 0; o < n; ++o) {
        const OutputStats &s = stats[o];
        TableRow row{textCell(f.outputs[o]), TableCell{std::to_string(s.count), true}};
        for (double x : {s.mean, s.sd, s.p10, s.p50, s.p90, s.min, s.max}) row.push_back(numberCell(x));
        row.push_back(s.haveBelow ? numberCell(s.probBelow) : textCell(""));
        // The page joins the two counts that the printed table keeps in separate columns.
        row.push_back(TableCell{std::to_string(s.errCount + s.naCount), true});
        rows.push_back(row);
    }
    page.table({"output", "iterations", "mean", "sd", "P10", "P50", "P90", "min", "max", "P(below)",
                "ERR/NA"},
               rows);
    for (size_t o = 0; o < n; ++o) {
        // An output without numbers would leave a heading over empty charts, so it is passed over
        // here and appears just in the statistics.
        if (stats[o].sorted.empty()) continue;
        page.heading(f.outputs[o]);
        page.svg(histogramChart(f.outputs[o] + ": histogram", stats[o].sorted));
        page.svg(sCurveChart(f.outputs[o] + ": cumulative probability", stats[o].sorted));
        std::vector<std::string> labels;
        std::vector<double> lows, highs;
        // A correlation becomes a bar from zero by giving one side the value and the other 0: 0.6
        // gives low 0 and high 0.6, drawn to the right, and -0.4 gives low -0.4 and high 0, drawn
        // to the left in the other colour.
        for (size_t j = 0; j < f.inputs.size(); ++j) {
            labels.push_back(f.inputs[j]);
            lows.push_back(std::min(0.0, stats[o].rankCorrelation[j]));
            highs.push_back(std::max(0.0, stats[o].rankCorrelation[j]));
        }
        // The rows keep the order of the inputs and are not sorted by size. Without names for the
        // two sides, no legend is drawn.
        page.svg(tornadoChart(f.outputs[o] + ": rank correlation of the inputs", labels, lows, highs, 0,
                              "Spearman rank correlation with " + f.outputs[o]));
    }
    return page.write(path, err);
}
