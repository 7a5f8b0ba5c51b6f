// quire sensitivity: one input at a time swung between two values; a
// tornado table and, with --steps, a spider table.
#include <memory>

#include "commands.h"
#include "exit_codes.h"
#include "stats_publish.h"
#include "studies/sensitivity.h"
#include "study_common.h"
#include "study_html.h"

namespace {

// Measures how outputs respond when inputs are moved one at a time, and reports it as a tornado
// table, an optional spider table and charts on an HTML page. The --vary texts are parsed, the
// worksheet is opened, and adding the inputs yields a list of slots, one per --vary in the order
// given. The result is indexed by output first; tornado bars carry their own input index, while
// spider rows need the slot list to find theirs. Printing comes first, then the page, then the
// published statistics.
struct SensitivityOptions {
    StudyOptions study;
    std::vector<std::string> vary;
    // Zero or less means no spider table and no spider charts.
    int steps = 0;
};

// Gives one row per bar, so the output's label and base value are repeated on each of its rows.
// The bars are printed in the order in which the result holds them; nothing is sorted here.
void printTornado(std::FILE *out, const std::string &format, const studies::Study &study,
                  const studies::SensitivityResult &r) {
    std::vector<TableRow> rows;
    for (size_t o = 0; o < r.tornado.size(); ++o)
        for (const studies::TornadoBar &b : r.tornado[o])
            rows.push_back({textCell(study.outputs()[o].label), textCell(study.inputs()[size_t(b.input)].label),
                            numberCell(b.lowInput), numberCell(b.highInput), valueCell(r.base[o]),
                            valueCell(b.lowOutput), valueCell(b.highOutput), numberCell(b.swing)});
    printTable(out, format,
               {"output", "input", "low", "high", "base_output", "output_at_low", "output_at_high", "swing"},
               rows);
}

// Here j is the position of a --vary option, not a study input: slots[j] translates it. With slots
// {2, 0}, the points of r.spider[o][0] belong to study input 2. Indexing the inputs by j directly
// could put the wrong label on a row.
void printSpider(std::FILE *out, const std::string &format, const studies::Study &study,
                 const studies::SensitivityResult &r, const std::vector<int> &slots) {
    std::vector<TableRow> rows;
    for (size_t o = 0; o < r.spider.size(); ++o)
        for (size_t j = 0; j < r.spider[o].size(); ++j)
            for (const studies::SpiderPoint &p : r.spider[o][j])
                rows.push_back({textCell(study.outputs()[o].label), textCell(study.inputs()[size_t(slots[j])].label),
                                numberCell(p.percent), numberCell(p.input), valueCell(p.output)});
    printTable(out, format, {"output", "input", "change_pct", "input_value", "output_value"}, rows);
}

// Relies on slots and o.vary having the same length and order, which holds because the caller
// parses every --vary text and adds its input in turn. The "swung" column shows the text as typed,
// percentages included.
int writePage(const std::string &path, const SensitivityOptions &o, const studies::Study &study,
              const studies::SensitivityResult &r, const std::vector<int> &slots, std::FILE *err) {
    StudyPage page("Sensitivity");
    page.paragraph("Worksheet: " + o.study.sheet);
    page.heading("Inputs");
    std::vector<TableRow> inputs;
    for (size_t j = 0; j < slots.size(); ++j)
        inputs.push_back({textCell(study.inputs()[size_t(slots[j])].label),
                          numberCell(study.baseInput(slots[j])), textCell(o.vary[j])});
    page.table({"input", "base", "swung"}, inputs);
    for (size_t k = 0; k < r.tornado.size(); ++k) {
        const std::string name = study.outputs()[k].label;
        page.heading(name);
        std::vector<TableRow> rows;
        std::vector<std::string> labels;
        std::vector<double> lows, highs;
        // A base that is not a number, an error for instance, is drawn at 0; the chart's caption
        // still shows its real text through valueText.
        const double base = r.base[k].isNumber() ? r.base[k].number : 0;
        for (const studies::TornadoBar &b : r.tornado[k]) {
            const std::string in = study.inputs()[size_t(b.input)].label;
            rows.push_back({textCell(in), numberCell(b.lowInput), numberCell(b.highInput),
                            valueCell(b.lowOutput), valueCell(b.highOutput), numberCell(b.swing)});
            // A bar needs a number at both ends to be drawn. One without stays in the table, since
            // its row was added above, and skipping here keeps labels, lows and highs equally
            // long.
            if (!b.lowOutput.isNumber() || !b.highOutput.isNumber()) continue;
            labels.push_back(in);
            lows.push_back(b.lowOutput.number);
            highs.push_back(b.highOutput.number);
        }
        page.table({"input", "low", "high", "output at low", "output at high", "swing"}, rows);
        page.svg(tornadoChart(name + ": tornado", labels, lows, highs, base,
                              name + " (base " + studies::valueText(r.base[k]) + ")", "input low",
                              "input high"));
        // Goes on to the next output; the tornado table and chart of this one are already on the
        // page.
        if (o.steps <= 0) continue;
        std::vector<Series> series;
        for (size_t j = 0; j < r.spider[k].size(); ++j) {
            Series s{study.inputs()[size_t(slots[j])].label, {}, {}};
            // Points without a numeric output are dropped as whole pairs, so x and y stay equally
            // long: five points with one error leave four. A series with no points left is still
            // added.
            for (const studies::SpiderPoint &p : r.spider[k][j])
                if (p.output.isNumber()) s.x.push_back(p.percent), s.y.push_back(p.output.number);
            series.push_back(s);
        }
        page.svg(lineChart(name + ": spider", "change of the input (%)", name, series));
    }
    return page.write(path, err);
}

int runSensitivityCommand(SensitivityOptions &o, const Io &io) {
    Reporter report(io.err, "sensitivity");
    if (o.study.outputs.empty() || o.vary.empty()) {
        report.error("", "give the inputs with --vary INPUT=LOW:HIGH and the outputs with --out");
        return kExitUsage;
    }
    // Every --vary text is parsed before the worksheet is opened, so a malformed one ends the
    // command early with a usage error.
    std::vector<studies::Vary> vary;
    for (const std::string &text : o.vary) {
        studies::Vary v;
        std::string why;
        if (!studies::parseVary(text, &v, &why)) {
            report.error("--vary", why);
            return kExitUsage;
        }
        vary.push_back(v);
    }
    studies::Study study;
    int rc = openStudy(study, o.study, report);
    if (rc != kExitOk) return rc;
    // addInput reports where each input landed in the study. These numbers, not the --vary
    // positions, are what inputs() and baseInput() expect.
    std::vector<int> slots;
    for (const auto &v : vary) {
        int slot = 0;
        studies::Status s = study.addInput(v.input, &slot);
        if (!s.ok()) return failed(s, report);
        slots.push_back(slot);
    }
    warnDependencies(study, report);
    studies::SensitivityResult result;
    studies::Status s;
    {
        // The StudyRun is confined to this block and is gone before the status is reported and the
        // tables are printed.
        StudyRun run(o.study, io.err, "sensitivity");
        s = studies::runSensitivity(study, vary, o.steps, run.options, &result);
    }
    if (!s.ok()) return failed(s, report);
    // JSON with steps: one object holding both tables.
    const bool both = o.steps > 0, json = o.study.format == "json";
    // The opening brace and the closing one below depend on the same two conditions, so the JSON
    // stays balanced. Without steps, the tornado table is printed on its own, with no wrapping
    // object.
    if (both && json) std::fprintf(io.out, "{\"tornado\": ");
    printTornado(io.out, o.study.format, study, result);
    if (both) {
        // In the other formats an empty line divides the two tables.
        std::fprintf(io.out, json ? ", \"spider\": " : "\n");
        printSpider(io.out, o.study.format, study, result, slots);
        if (json) std::fprintf(io.out, "}\n");
    }
    // A page that cannot be written ends the command before the statistics are published; the
    // tables are out by then.
    if (!o.study.html.empty() && (rc = writePage(o.study.html, o, study, result, slots, io.err)) != kExitOk)
        return rc;
    if (o.study.publishStats && (rc = publishSensitivityStats(study, result, report)) != kExitOk) return rc;
    return finishOutput(io, "sensitivity", kExitOk);
}

}  // namespace

void addSensitivityCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<SensitivityOptions>();
    CLI::App *cmd = app.add_subcommand("sensitivity", "swing each input in turn: tornado and spider tables");
    cmd->footer(
        "Each --vary INPUT=LOW:HIGH swings one input, the others at their base\n"
        "values; LOW and HIGH are values or percentages of the base (-20%:+20%).\n"
        "The tornado table lists the inputs by the output's swing, largest first.\n"
        "Example: quire sensitivity plant.qsf --vary B269=-20%:+20% --vary B47=8:12 --out B14");
    addStudyOptions(cmd, o->study, false);
    cmd->add_option("--vary", o->vary, "INPUT=LOW:HIGH, repeated");
    cmd->add_option("--out", o->study.outputs, "the outputs (addresses or names, comma-separated)");
    cmd->add_option("--steps", o->steps, "also a spider table of STEPS intervals from LOW to HIGH");
    // The callback shares ownership of the options, which CLI11 fills through references into the
    // same object, so they must not be freed when registration returns.
    cmd->callback([o, io, &rc] { rc = runSensitivityCommand(*o, io); });
}
