// One-at-a-time sensitivity: tornado and spider.
#include "studies/sensitivity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace studies {

namespace {

// "12.5", "-20%", "+20%": the number and whether it carries a %.
bool bound(const std::string &text, double *value, bool *percent) {
    // The % comes off first so that strtod can be required to use up the rest: "-20%" gives -20
    // with percent set, and a lone "%" is refused.
    std::string t = text;
    *percent = !t.empty() && t.back() == '%';
    if (*percent) t.pop_back();
    if (t.empty()) return false;
    char *end = nullptr;
    *value = std::strtod(t.c_str(), &end);
    // strtod also accepts "inf" and "nan" and overflows to infinity, so the finite test is needed
    // as well.
    return end && *end == '\0' && std::isfinite(*value);
}

// The evaluations of a sensitivity: the input swung and its value.
struct Probe {
    // A position in the caller's vary list, not a study input; slot translates it.
    int vary;
    double value;
};

}  // namespace

// Splits at the first '=' and the first ':' after it, so an input name may itself contain a colon.
// In "x=-20%:+20%" these are positions 1 and 6. On failure *why is set and *vary may be partly
// filled.
bool parseVary(const std::string &text, Vary *vary, std::string *why) {
    const size_t eq = text.find('=');
    const size_t colon = eq == std::string::npos ? eq : text.find(':', eq);
    if (eq == std::string::npos || eq == 0 || colon == std::string::npos) {
        *why = "'" + text + "' is not INPUT=LOW:HIGH";
        return false;
    }
    vary->input = text.substr(0, eq);
    bool lowPct = false, highPct = false;
    if (!bound(text.substr(eq + 1, colon - eq - 1), &vary->low, &lowPct) ||
        !bound(text.substr(colon + 1), &vary->high, &highPct)) {
        *why = vary->input + ": LOW:HIGH are two numbers, or two percentages such as -20%:+20%";
        return false;
    }
    if (lowPct != highPct) {
        *why = vary->input + ": give both bounds as values or both as percentages";
        return false;
    }
    vary->percent = lowPct;
    // Equal bounds pass and give a swing of 0 if the outputs are numbers that do not change.
    if (vary->low > vary->high) {
        *why = vary->input + ": LOW is above HIGH";
        return false;
    }
    return true;
}

// Lays all evaluations out as one list of probes, runs them as the points of a single run, and
// reads the table back by the same layout. Each input owns a block: low, high, then steps + 1
// spider points if steps is above 0. Changing the order of the pushes means changing the row
// arithmetic below.
Status runSensitivity(Study &study, const std::vector<Vary> &vary, int steps,
                      const RunOptions &options, SensitivityResult *result) {
    if (steps < 0 || steps > 1000) return Status::failure(64, "--steps takes 0 to 1000");
    std::vector<int> slot(vary.size());
    std::vector<double> low(vary.size()), high(vary.size());
    std::vector<Probe> probes;
    for (size_t j = 0; j < vary.size(); ++j) {
        Status s = study.addInput(vary[j].input, &slot[j]);
        if (!s.ok()) return s;
        const double base = study.baseInput(slot[j]);
        // Percentages are relative to the base value: base 50 with -20% gives 40. With a negative
        // base the low end is the larger number: -10 with -20% and +20% gives -8 and -12.
        low[j] = vary[j].percent ? base * (1 + vary[j].low / 100) : vary[j].low;
        high[j] = vary[j].percent ? base * (1 + vary[j].high / 100) : vary[j].high;
        probes.push_back({int(j), low[j]});
        probes.push_back({int(j), high[j]});
        // Both ends are included, so 4 steps from 40 to 60 give 40, 45, 50, 55, 60. The steps > 0
        // test also keeps the division by steps from being reached with zero.
        for (int k = 0; k <= steps && steps > 0; ++k)
            probes.push_back({int(j), low[j] + (high[j] - low[j]) * k / steps});
    }
    // Taken after every addInput, so that the vector has a place for each slot.
    std::vector<double> base(study.inputs().size());
    for (size_t i = 0; i < base.size(); ++i) base[i] = study.baseInput(int(i));
    // Each point starts from the full base case and replaces one input, so no change carries over
    // from another point.
    const PointFn point = [&](long index, double *values) {
        std::copy(base.begin(), base.end(), values);
        const Probe &p = probes[size_t(index)];
        values[slot[size_t(p.vary)]] = p.value;
    };
    PointTable table;
    Status s = study.run(long(probes.size()), point, options, &table);
    if (!s.ok()) return s;

    const size_t outputs = study.outputs().size();
    result->base = study.baseOutputs();
    result->tornado.assign(outputs, {});
    result->spider.assign(outputs, std::vector<std::vector<SpiderPoint>>(vary.size()));
    // With 4 steps a block is 7 rows, so the third input starts at row 14 and its spider points at
    // row 16.
    const size_t perInput = 2 + (steps > 0 ? size_t(steps) + 1 : 0);
    for (size_t o = 0; o < outputs; ++o) {
        for (size_t j = 0; j < vary.size(); ++j) {
            const long row = long(j * perInput);
            TornadoBar bar;
            bar.input = slot[j];
            bar.lowInput = low[j];
            bar.highInput = high[j];
            bar.lowOutput = table.at(row, int(o));
            bar.highOutput = table.at(row + 1, int(o));
            // If either end is ERR or NA there is no difference to take, and swing keeps its
            // initial value.
            if (bar.lowOutput.isNumber() && bar.highOutput.isNumber())
                bar.swing = std::fabs(bar.highOutput.number - bar.lowOutput.number);
            result->tornado[o].push_back(bar);
            const double b = study.baseInput(slot[j]);
            for (int k = 0; k <= steps && steps > 0; ++k) {
                SpiderPoint p;
                p.input = probes[size_t(row) + 2 + size_t(k)].value;
                // Given as percentages, the steps are exact ones; from values,
                // the change is rounded off below a billionth of a per cent.
                p.percent = vary[j].percent ? vary[j].low + (vary[j].high - vary[j].low) * k / steps
                            : b != 0       ? std::round((p.input / b - 1) * 100 * 1e9) / 1e9
                                           : 0;
                p.output = table.at(row + 2 + k, int(o));
                result->spider[o][j].push_back(p);
            }
        }
        // Widest bar first; the stable sort leaves equal swings in the order of vary. Bars carry
        // their input slot because their position no longer tells it, while spider stays in the
        // order of vary.
        std::stable_sort(result->tornado[o].begin(), result->tornado[o].end(),
                         [](const TornadoBar &a, const TornadoBar &b) { return a.swing > b.swing; });
    }
    return Status();
}

}  // namespace studies
