// The study library, when it is built.
#include <pybind11/pybind11.h>

namespace py = pybind11;

void bindStudies(py::module_ &m) { m.attr("HAVE_STUDIES") = false; }
