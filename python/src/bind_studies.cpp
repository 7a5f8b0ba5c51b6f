// quire._Study: the study library's Study, with its four kinds of study,
// for the Python functions in quire/_studies.py.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CQuire.h"
#include "errors.h"
#include "resultslink.h"
#include "studies/studies.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace py = pybind11;

namespace {

using studies::Status;
using studies::Value;
using studies::ValueKind;

// Exposes a loaded worksheet to Python as `_Study`, together with functions that read a case file
// and summarise a run. A call checks its Python arguments, builds the study library's structs from
// them and runs the library. `check` turns a failed Status into a Python exception, and the
// results go back as arrays, tuples and dicts. Cell values travel as two parallel arrays, numbers
// and kinds, which `valueArrays` makes and `valuesFrom` reads back. Case runs may also publish
// reports through `CasePublisher`, called with an engine and a case index.
void check(const Status &s) {
    if (s.ok()) return;
    // Throwing error_already_set takes over the exception Python already has pending, so this code
    // must arrive with one set. The progress callback in runOptions sees to that: it stops a run
    // just when PyErr_CheckSignals has left an exception behind.
    if (s.code == studies::kCancelled) throw py::error_already_set();  // the pending signal
    if (s.code == 66) {
        // The two-item tuple becomes the exception's constructor arguments, so Python code finds
        // ENOENT in `errno` and the message in `strerror`.
        PyErr_SetObject(PyExc_FileNotFoundError,
                        py::make_tuple(ENOENT, textObject(s.message.c_str())).ptr());
        throw py::error_already_set();
    }
    if (s.code == 73 || s.code == 74) {
        PyErr_SetObject(PyExc_OSError, py::make_tuple(EIO, textObject(s.message.c_str())).ptr());
        throw py::error_already_set();
    }
    // Whatever code was not picked out above ends as a ValueError carrying the library's message.
    throw py::value_error(s.message);
}

// ERR and NA go out as the package's marker objects before the number is looked at, so a caller
// can't take the number field of such a value for a result.
py::object valueObject(const Value &v) {
    if (v.kind == ValueKind::Err) return errValue();
    if (v.kind == ValueKind::Na) return naValue();
    return py::float_(v.number);
}

// Values as two arrays of the same shape: the numbers (NaN where not a
// number) and the kinds (0 number, 1 ERR, 2 NA).
py::tuple valueArrays(const std::vector<Value> &values, long rows, int columns) {
    // The arrays are row-major, numpy's default, so a flat index fits the library's vector
    // directly: with 3 columns, i = 7 is row 2, column 1. `values` must hold rows * columns
    // entries; zero rows give two empty arrays.
    py::array_t<double> numbers({py::ssize_t(rows), py::ssize_t(columns)});
    py::array_t<uint8_t> kinds({py::ssize_t(rows), py::ssize_t(columns)});
    double *n = numbers.mutable_data();
    uint8_t *k = kinds.mutable_data();
    for (size_t i = 0; i < size_t(rows) * size_t(columns); ++i) {
        k[i] = uint8_t(values[i].kind);
        n[i] = values[i].isNumber() ? values[i].number : std::nan("");
    }
    return py::make_tuple(numbers, kinds);
}

// The reverse of valueArrays. The c_style and forcecast flags have pybind11 convert lists, other
// number types and strided arrays into contiguous row-major data first, which is what makes the
// flat `data()[i]` below valid.
std::vector<Value> valuesFrom(py::array_t<double, py::array::c_style | py::array::forcecast> numbers,
                              py::array_t<uint8_t, py::array::c_style | py::array::forcecast> kinds) {
    if (numbers.size() != kinds.size()) throw py::value_error("numbers and kinds differ in size");
    std::vector<Value> out(size_t(numbers.size()));
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t k = kinds.data()[i];
        // Tested before the cast, since ValueKind(k) would accept a number that names no kind and
        // later code would then branch on it.
        if (k > 2) throw py::value_error("a value kind is 0 (number), 1 (ERR) or 2 (NA)");
        out[i].kind = ValueKind(k);
        out[i].number = numbers.data()[i];
    }
    return out;
}

// Builds the options shared by the runs. The shard counts from 1: (1, 1) is the whole run and (4,
// 4) the last of four, while (0, 4) fails the first test and (5, 4) the second. As n must be at
// least k, n needs no test of its own.
studies::RunOptions runOptions(int jobs, std::pair<int, int> shard) {
    if (jobs < 0) throw py::value_error("jobs is 0 (every core) or more");
    if (shard.first < 1 || shard.second < shard.first)
        throw py::value_error("shard is (k, n) with 1 <= k <= n");
    studies::RunOptions o;
    o.jobs = jobs;
    o.shard = studies::Shard{shard.first, shard.second};
    // Ctrl-C stops the run cleanly: the pending signal is raised afterwards.
    o.progress = [](long, long) { return PyErr_CheckSignals() == 0; };
    return o;
}

// Gives (first, numbers, kinds), with one row per point and one column per output. montecarlo
// takes this tuple apart by position, so the order matters inside this code as well as to Python.
py::tuple tableArrays(const studies::PointTable &t) {
    py::tuple v = valueArrays(t.values, t.rows(), t.outputs);
    return py::make_tuple(t.first, v[0], v[1]);
}

// Publishes the named reports of one case under its case number: the
// reports are written in a folder of the worker's own (workers run at once)
// and filed, by this thread's publications, under the case.
class CasePublisher {
public:
    CasePublisher(std::vector<std::string> reports, std::vector<long> numbers)
        : reports_(std::move(reports)), numbers_(std::move(numbers)) {
        const char *p = std::getenv("RESULTSLINK_PROJECT");
        // Read once, when the publisher is made, so every case of a run goes to the same project.
        // An unset variable gives 0, and so does text that doesn't start with a number, because
        // atoi reports no error.
        project_ = p ? std::atoi(p) : 0;
    }

    // Works in a fixed order: choose the case, open the group, write the reports, close the group,
    // clear the case. Once the case is chosen, no path returns before the last two steps;
    // otherwise the next case handled by this thread would start with a group still open or under
    // the wrong number. `index` is a position in numbers_, not a case number.
    Status operator()(CQuire &engine, long index) const {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path folder = fs::temp_directory_path(ec) /
                                ("quire-publish-" + std::to_string(long(::getpid())));
        fs::create_directories(folder, ec);
        if (ec) return Status::failure(73, "cannot make a folder for the reports: " + ec.message());
        const long number = numbers_[size_t(index)];
        // The case's reports are one group: all of them are stored or none.
        ResultsDbUseCase(project_, int(number));
        ResultsDbBeginGroup();
        Status s;
        for (const std::string &r : reports_) {
            const std::string file = (folder / r).string();
            // Both outcomes count: the file must be written and the publication that belongs to it
            // must have succeeded. A failed write skips the second question, whose answer would
            // then concern an earlier report.
            if (engine.sslib_write_ascii(file.c_str(), "\t") != 0 ||
                ResultsDbLastPublication(nullptr, 0) < 0) {
                s = Status::failure(74, "case " + std::to_string(number) + ": " + r +
                                            " was not published to the results database, "
                                            "nor any other report of the case");
                // Leaves the loop instead of returning, so that the group is still closed and the
                // case cleared below.
                break;
            }
            fs::remove(file, ec);
        }
        // Closing with 0 gives up the whole group after a failed report. The result of the close
        // counts only if all went well until then, so the first error, which names the report,
        // isn't replaced by this more general one.
        if (ResultsDbEndGroup(s.ok() ? 1 : 0) < 0 && s.ok())
            s = Status::failure(74, "case " + std::to_string(number) +
                                        ": its reports were not published to the results database");
        ResultsDbUseCase(0, 0);
        return s;
    }

private:
    std::vector<std::string> reports_;
    std::vector<long> numbers_;
    int project_ = 0;
};

const char *const kReportNames[] = {"PROJSUM.TXT", "EXECSUM.TXT", "CASHFLOW.TXT", "EQUIP.TXT"};

// The match is exact, case included: "equip.txt" is refused. CasePublisher uses these strings as
// file names in its folder, so letting through just the four listed names also keeps path parts
// out of them. An empty list passes and means no publishing.
void checkReports(const std::vector<std::string> &reports) {
    for (const std::string &r : reports) {
        bool known = false;
        for (const char *n : kReportNames) known = known || r == n;
        if (!known)
            throw py::value_error("'" + r + "' is none of the reports PROJSUM.TXT, EXECSUM.TXT, "
                                            "CASHFLOW.TXT and EQUIP.TXT");
    }
}

// Holds one loaded study for as long as the Python object lives. The constructor throws if loading
// fails, so the other methods can count on a loaded `study_`.
class PyStudy {
public:
    explicit PyStudy(const std::string &path) { check(study_.load(path)); }

    // Outputs are added one by one: if the third is refused, the first two have already been added
    // when the exception reaches Python.
    void addOutputs(const std::vector<std::string> &outputs) {
        for (const std::string &o : outputs) check(study_.addOutput(o));
    }
    std::vector<std::string> labels(bool inputs) const {
        std::vector<std::string> out;
        for (const auto &c : inputs ? study_.inputs() : study_.outputs()) out.push_back(c.label);
        return out;
    }
    // One row with a column per output, the same layout as a run's table, so Python can treat base
    // values and run results alike.
    py::tuple baseOutputs() const {
        return valueArrays(study_.baseOutputs(), 1, int(study_.outputs().size()));
    }
    std::vector<std::string> warnings() const { return study_.dependencyWarnings(); }

    py::tuple runCases(const std::vector<long> &numbers, const std::vector<std::string> &inputs,
                       py::array_t<double, py::array::c_style | py::array::forcecast> values, int jobs,
                       std::pair<int, int> shard, const std::vector<std::string> &publish) {
        // Guards the pointer arithmetic below, which trusts the array to hold numbers.size() rows
        // of inputs.size() values. ndim is tested first because shape(1) has no meaning for a
        // one-dimensional array.
        if (values.ndim() != 2 || size_t(values.shape(0)) != numbers.size() ||
            size_t(values.shape(1)) != inputs.size())
            throw py::value_error("the case values are one row per case, one column per input");
        checkReports(publish);
        studies::CaseSet set;
        set.path = "the cases";
        set.inputs = inputs;
        for (size_t i = 0; i < numbers.size(); ++i) {
            studies::Case c;
            c.number = numbers[i];
            c.line = long(i) + 2;
            // Row i takes the values from i * n up to but not including (i + 1) * n: with 3
            // inputs, case index 2 gets entries 6, 7 and 8.
            c.values.assign(values.data() + i * inputs.size(), values.data() + (i + 1) * inputs.size());
            set.cases.push_back(std::move(c));
        }
        studies::PointTable table;
        studies::PointHook hook;
        // Without reports the hook keeps its default state. The publisher gets the full list of
        // numbers, in the same order as set.cases, because it looks a case up by index.
        if (!publish.empty()) hook = CasePublisher(publish, numbers);
        check(studies::runCases(study_, set, runOptions(jobs, shard), &table, hook));
        return tableArrays(table);
    }

    py::dict sensitivity(const std::vector<std::string> &vary, int steps, int jobs) {
        // All the texts are parsed before anything runs, so a mistake in the last one raises
        // ValueError without spending time on evaluations.
        std::vector<studies::Vary> parsed(vary.size());
        std::string why;
        for (size_t i = 0; i < vary.size(); ++i)
            if (!studies::parseVary(vary[i], &parsed[i], &why)) throw py::value_error(why);
        studies::SensitivityResult r;
        check(studies::runSensitivity(study_, parsed, steps, runOptions(jobs, {1, 1}), &r));
        py::list tornado, spider;
        for (size_t o = 0; o < r.tornado.size(); ++o) {
            py::list bars;
            // `b.input` indexes the study's own inputs, so a bar finds its label there whatever
            // its place in the list. The spider below is different: its index j follows the order
            // of `vary`, hence the lookup in `parsed`. Swapping the two would label results with
            // the wrong input.
            for (const auto &b : r.tornado[o])
                bars.append(py::make_tuple(study_.inputs()[size_t(b.input)].label, b.lowInput, b.highInput,
                                           valueObject(b.lowOutput), valueObject(b.highOutput), b.swing));
            tornado.append(bars);
            py::list perInput;
            for (size_t j = 0; j < r.spider[o].size(); ++j) {
                py::list points;
                for (const auto &p : r.spider[o][j])
                    points.append(py::make_tuple(p.percent, p.input, valueObject(p.output)));
                perInput.append(py::make_tuple(parsed[j].input, points));
            }
            spider.append(perInput);
        }
        py::list base;
        for (const Value &v : r.base) base.append(valueObject(v));
        py::dict out;
        out["base"] = base;
        out["tornado"] = tornado;
        out["spider"] = spider;
        return out;
    }

    py::dict goalseek(const std::string &input, const std::string &output, double target,
                      std::optional<std::pair<double, double>> bounds, double tolerance,
                      int maxIterations) {
        studies::GoalSeekSpec spec;
        spec.input = input;
        spec.output = output;
        spec.target = target;
        // With None from Python, the spec keeps its default haveBounds, low and high, and the
        // search gets no bounds from here.
        if (bounds) {
            spec.haveBounds = true;
            spec.low = bounds->first;
            spec.high = bounds->second;
        }
        spec.tolerance = tolerance;
        spec.maxIterations = maxIterations;
        studies::GoalSeekResult r;
        check(studies::goalSeek(study_, spec, &r));
        py::dict out;
        out["value"] = r.value;
        out["reached"] = valueObject(r.reached);
        out["iterations"] = r.iterations;
        out["evaluations"] = r.evaluations;
        out["low"] = r.low;
        out["high"] = r.high;
        return out;
    }

    py::tuple montecarlo(const std::vector<std::string> &inputs, long iterations, uint64_t seed,
                         bool latin, int jobs, std::pair<int, int> shard) {
        studies::McSpec spec;
        spec.iterations = iterations;
        spec.seed = seed;
        spec.latinHypercube = latin;
        std::string why;
        for (const std::string &text : inputs) {
            studies::McInput in;
            if (!studies::parseMcInput(text, &in, &why)) throw py::value_error(why);
            spec.inputs.push_back(std::move(in));
        }
        studies::McRun run;
        check(studies::runMonteCarlo(study_, spec, runOptions(jobs, shard), &run));
        py::array_t<double> drawn({py::ssize_t(run.inputs.size()), py::ssize_t(spec.inputs.size())});
        double *d = drawn.mutable_data();
        // std::copy returns the position after the last value written, so each row starts where
        // the one before ended. This fills the array exactly only if every row has one value per
        // entry of spec.inputs.
        for (const auto &row : run.inputs) d = std::copy(row.begin(), row.end(), d);
        py::tuple t = tableArrays(run.table);
        return py::make_tuple(t[0], t[1], t[2], drawn);
    }

private:
    studies::Study study_;
};

// The statistics of every output of a run, one dict per output; `below`
// holds a threshold or None per output.
py::list summarise(py::array_t<double, py::array::c_style | py::array::forcecast> numbers,
                   py::array_t<uint8_t, py::array::c_style | py::array::forcecast> kinds,
                   py::array_t<double, py::array::c_style | py::array::forcecast> inputs,
                   const std::vector<std::optional<double>> &below) {
    // Row counts must agree because row r of `inputs` is the draw that produced row r of
    // `numbers`; the rank correlations pair them up.
    if (numbers.ndim() != 2 || inputs.ndim() != 2 || inputs.shape(0) != numbers.shape(0))
        throw py::value_error("one row of outputs and one of inputs per iteration");
    const int perRow = int(numbers.shape(1));
    if (below.size() != size_t(perRow)) throw py::value_error("one threshold or None per output");
    const std::vector<Value> values = valuesFrom(numbers, kinds);
    std::vector<std::vector<double>> in(size_t(inputs.shape(0)));
    for (size_t r = 0; r < in.size(); ++r)
        in[r].assign(inputs.data() + r * inputs.shape(1), inputs.data() + (r + 1) * inputs.shape(1));
    // The statistics in the order the package's stats table shows them.
    using Stats = studies::OutputStats;
    static const std::pair<const char *, double Stats::*> kFigures[] = {
        {"mean", &Stats::mean}, {"sd", &Stats::sd},   {"min", &Stats::min},
        {"p5", &Stats::p5},     {"p10", &Stats::p10}, {"p50", &Stats::p50},
        {"p90", &Stats::p90},   {"p95", &Stats::p95}, {"max", &Stats::max}};
    py::list all;
    for (int output = 0; output < perRow; ++output) {
        studies::Threshold t;
        // A null pointer, not a special number, tells the library that an output has no threshold,
        // so 0 remains usable as one.
        if (below[size_t(output)]) t.value = *below[size_t(output)];
        const Stats s = studies::summarise(values, perRow, output, in,
                                           below[size_t(output)] ? &t : nullptr);
        py::dict out;
        out["count"] = s.count;
        out["err"] = s.errCount;
        out["na"] = s.naCount;
        for (const auto &f : kFigures) out[f.first] = s.*f.second;
        // The key is left out when there is no probability to report, so Python code must test for
        // "below" before reading it.
        if (s.haveBelow) out["below"] = s.probBelow;
        out["rank_correlation"] = s.rankCorrelation;
        all.append(out);
    }
    return all;
}

// The cases of a CSV file as the command line reads them.
py::tuple readCases(const std::string &path) {
    studies::CaseSet set;
    check(studies::readCases(path, &set));
    std::vector<long> numbers;
    py::array_t<double> values({py::ssize_t(set.cases.size()), py::ssize_t(set.inputs.size())});
    double *v = values.mutable_data();
    for (const studies::Case &c : set.cases) {
        numbers.push_back(c.number);
        v = std::copy(c.values.begin(), c.values.end(), v);
    }
    return py::make_tuple(numbers, set.inputs, values);
}

}  // namespace

void bindStudies(py::module_ &m) {
    m.attr("HAVE_STUDIES") = true;
    py::class_<PyStudy>(m, "_Study", "One worksheet loaded for many evaluations (see quire.cases).")
        .def(py::init<const std::string &>(), py::arg("path"))
        .def("add_outputs", &PyStudy::addOutputs)
        .def_property_readonly("inputs", [](const PyStudy &s) { return s.labels(true); })
        .def_property_readonly("outputs", [](const PyStudy &s) { return s.labels(false); })
        .def("base_outputs", &PyStudy::baseOutputs)
        .def("warnings", &PyStudy::warnings)
        .def("run_cases", &PyStudy::runCases, py::arg("numbers"), py::arg("inputs"), py::arg("values"),
             py::arg("jobs") = 1, py::arg("shard") = std::make_pair(1, 1),
             py::arg("publish") = std::vector<std::string>())
        .def("sensitivity", &PyStudy::sensitivity, py::arg("vary"), py::arg("steps") = 0,
             py::arg("jobs") = 1)
        .def("goalseek", &PyStudy::goalseek, py::arg("input"), py::arg("output"), py::arg("target"),
             py::arg("bounds") = py::none(), py::arg("tolerance") = 1e-10,
             py::arg("max_iterations") = 200)
        .def("montecarlo", &PyStudy::montecarlo, py::arg("inputs"), py::arg("iterations"),
             py::arg("seed"), py::arg("latin") = false, py::arg("jobs") = 1,
             py::arg("shard") = std::make_pair(1, 1));
    m.def("_read_cases", &readCases, py::arg("path"));
    m.def("_summarise", &summarise, py::arg("numbers"), py::arg("kinds"), py::arg("inputs"),
          py::arg("below"));
}
