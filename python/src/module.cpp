// The extension module behind the quire package.
#include <pybind11/pybind11.h>

namespace py = pybind11;

void bindErrors(py::module_ &m);
void bindSheet(py::module_ &m);
void bindStudies(py::module_ &m);

PYBIND11_MODULE(_quire, m) {
    m.doc() = "The quire engine: worksheets and studies (use the quire package).";
    bindErrors(m);
    bindSheet(m);
    bindStudies(m);
}
