/*
 * Flattens the results of a Monte Carlo or sensitivity study into rows of output, input, statistic
 * and value, and sends them to the results database. Each public function only builds its rows;
 * publish opens the database, queues them, closes it and then asks how the publication went. An
 * empty input marks a statistic of the output alone.
 */
#include "stats_publish.h"

#include <string>
#include <vector>

#include "exit_codes.h"
#include "resultslink.h"
#include "study_reports.h"

namespace {

struct StatRow {
    std::string output, input, statistic, value;
};

// Wraps a plain double as a Value so that it gets the same text form as the study's own values.
std::string num(double x) { return studies::valueText(studies::Value{studies::ValueKind::Number, x}); }

// One publication of the rows: all of them, or none.
int publish(const char *study, const std::string &source, const std::vector<StatRow> &rows,
            Reporter &report) {
    // The list of tables ends with a null pointer.
    static const char *const kTables[] = {"dbo.StudyStats", nullptr};
    ResultsDbDescribe(study, source.c_str(), nullptr, 0);
    if (!OpenResultsDb(kTables, 0, 0)) {
        report.error("--publish-stats", "the results database could not be opened");
        return kExitIoErr;
    }
    for (const StatRow &r : rows)
        UpdateStudyStats(study, r.output.c_str(), r.input.c_str(), r.statistic.c_str(), r.value.c_str());
    // The outcome is asked for only after the close. A negative count means failure; zero rows
    // still counts as success.
    CloseResultsDb();
    char database[512] = "";
    const int published = ResultsDbLastPublication(database, int(sizeof database));
    if (published < 0) {
        report.error("--publish-stats", "the summary was not published to the results database");
        return kExitIoErr;
    }
    std::fprintf(report.stream(), "quire %s: %d summary rows published to %s\n", report.command().c_str(),
                 published, database);
    return kExitOk;
}

}  // namespace

// An output with values, two inputs and no threshold gives 3 counts, 9 statistics and 2
// correlations, 14 rows; a threshold adds 2 more.
int publishMonteCarloStats(const studies::ResultsFile &results, Reporter &report) {
    const std::vector<studies::OutputStats> stats = monteCarloStats(results);
    std::vector<StatRow> rows;
    // stats[o] and results.outputs[o] describe the same output, so both must keep the same order.
    for (size_t o = 0; o < stats.size(); ++o) {
        const studies::OutputStats &s = stats[o];
        const std::string &out = results.outputs[o];
        rows.push_back({out, "", "iterations", std::to_string(s.count)});
        rows.push_back({out, "", "err", std::to_string(s.errCount)});
        rows.push_back({out, "", "na", std::to_string(s.naCount)});
        // With no counted values there is no mean or percentile to publish; the three counts above
        // still show why.
        if (s.count > 0) {
            const std::pair<const char *, double> named[] = {
                {"mean", s.mean}, {"sd", s.sd},   {"p5", s.p5},   {"p10", s.p10}, {"p50", s.p50},
                {"p90", s.p90},   {"p95", s.p95}, {"min", s.min}, {"max", s.max}};
            for (const auto &[name, value] : named) rows.push_back({out, "", name, num(value)});
            if (s.haveBelow) {
                rows.push_back({out, "", "below", num(s.below)});
                rows.push_back({out, "", "p_below", num(s.probBelow)});
            }
        }
        for (size_t j = 0; j < results.inputs.size(); ++j)
            rows.push_back({out, results.inputs[j], "rank_correlation", num(s.rankCorrelation[j])});
    }
    // The source name is optional in the results file: a missing or empty entry publishes an empty
    // string.
    auto sheet = results.meta.find("sheet");
    return publish("montecarlo", sheet != results.meta.end() && !sheet->second.empty() ? sheet->second[0] : "",
                   rows, report);
}

// Each output gives one base row and five rows per bar, so three bars make 16 rows.
int publishSensitivityStats(const studies::Study &study, const studies::SensitivityResult &result,
                            Reporter &report) {
    std::vector<StatRow> rows;
    for (size_t o = 0; o < result.tornado.size(); ++o) {
        const std::string &out = study.outputs()[o].label;
        rows.push_back({out, "", "base", studies::valueText(result.base[o])});
        for (const studies::TornadoBar &b : result.tornado[o]) {
            // A bar carries the index of its input, so its label is looked up by that index and
            // not by the bar's position in the tornado.
            const std::string &in = study.inputs()[size_t(b.input)].label;
            rows.push_back({out, in, "low", num(b.lowInput)});
            rows.push_back({out, in, "high", num(b.highInput)});
            // Outputs are Values, which need not be numbers, so they go through valueText
            // directly; the inputs and the swing are plain doubles.
            rows.push_back({out, in, "output_at_low", studies::valueText(b.lowOutput)});
            rows.push_back({out, in, "output_at_high", studies::valueText(b.highOutput)});
            rows.push_back({out, in, "swing", num(b.swing)});
        }
    }
    return publish("sensitivity", study.path(), rows, report);
}
