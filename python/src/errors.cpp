#include "errors.h"

#include <cstring>

#include "report.h"
#include "sheetfile.h"

namespace {

// Module-level objects looked up once; never released, so that nothing is
// torn down in the wrong order when the interpreter exits.
struct Objects {
    py::object formulaError, threadError, engineWarning, err, na;
};
Objects *objects = nullptr;

// quire.ERR and quire.NA: one instance each, compared by identity.
struct Special {
    const char *name;
};

std::vector<std::string> &messages() {
    static auto *list = new std::vector<std::string>;
    return *list;
}

void collectMessage(const char *message, void *) {
    // The command line's readers count the engine's messages to tell that a
    // call had something to say (a file not read whole).
    ++engineMessageCount();
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    messages().push_back(text);
}

}  // namespace

void throwFormulaError(const std::string &text, int position, const std::string &reason) {
    py::object pos = position > 0 ? py::object(py::int_(position)) : py::object(py::none());
    py::object e = objects->formulaError(textObject(text.c_str()), pos, textObject(reason.c_str()));
    PyErr_SetObject(objects->formulaError.ptr(), e.ptr());
    throw py::error_already_set();
}

void throwThreadError(const std::string &message) {
    PyErr_SetString(objects->threadError.ptr(), message.c_str());
    throw py::error_already_set();
}

py::object errValue() { return objects->err; }
py::object naValue() { return objects->na; }
bool isErr(py::handle h) { return h.ptr() == objects->err.ptr(); }
bool isNa(py::handle h) { return h.ptr() == objects->na.ptr(); }

py::object textObject(const char *text) {
    PyObject *s = PyUnicode_DecodeUTF8(text, Py_ssize_t(std::strlen(text)), "surrogateescape");
    if (!s) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(s);
}

std::string textBytes(py::handle str) {
    PyObject *b = PyUnicode_AsEncodedString(str.ptr(), "utf-8", "surrogateescape");
    if (!b) throw py::error_already_set();
    std::string out(PyBytes_AS_STRING(b), size_t(PyBytes_GET_SIZE(b)));
    Py_DECREF(b);
    return out;
}

MessageScope::MessageScope() { messages().clear(); }

std::vector<std::string> MessageScope::taken() const { return messages(); }

std::string MessageScope::joined() const {
    std::string out;
    for (const std::string &m : taken()) out += (out.empty() ? "" : "; ") + m;
    return out;
}

void MessageScope::warn() const {
    py::module_ warnings = py::module_::import("warnings");
    for (const std::string &m : taken())
        warnings.attr("warn")(textObject(m.c_str()), objects->engineWarning, 2);
}

void bindErrors(py::module_ &m) {
    py::module_ errors = py::module_::import("quire._errors");
    py::class_<Special>(m, "Special",
                        "The type of quire.ERR and quire.NA, the two special values a "
                        "cell can hold.")
        .def("__repr__", [](const Special &s) { return std::string("quire.") + s.name; })
        .def("__str__", [](const Special &s) { return std::string(s.name); })
        .def("__reduce__", [](const Special &s) { return s.name; });
    objects = new Objects{errors.attr("FormulaError"), errors.attr("ThreadError"),
                          errors.attr("EngineWarning"),
                          py::cast(new Special{"ERR"}, py::return_value_policy::take_ownership),
                          py::cast(new Special{"NA"}, py::return_value_policy::take_ownership)};
    m.attr("ERR") = objects->err;
    m.attr("NA") = objects->na;
    m.attr("FormulaError") = objects->formulaError;
    m.attr("ThreadError") = objects->threadError;
    m.attr("EngineWarning") = objects->engineWarning;
    // The engine's messages go to the calls that caused them, which raise
    // them or hand them to Python's warnings, instead of standard error.
    wkswin_set_sink(collectMessage, nullptr);
}
