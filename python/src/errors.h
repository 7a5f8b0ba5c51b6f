// The package's exceptions and special values, and the engine's messages
// gathered while a call runs.
#ifndef QUIRE_PY_ERRORS_H
#define QUIRE_PY_ERRORS_H

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace py = pybind11;

// Raises quire.FormulaError(text, position, reason); position 0 = unknown.
[[noreturn]] void throwFormulaError(const std::string &text, int position,
                                    const std::string &reason);
// Raises quire.ThreadError with `message`.
[[noreturn]] void throwThreadError(const std::string &message);

// quire.ERR and quire.NA.
py::object errValue();
py::object naValue();
bool isErr(py::handle h);
bool isNa(py::handle h);

// Texts travel as UTF-8; a byte that is not (a label from an older file)
// comes through as a lone surrogate and goes back as the same byte.
py::object textObject(const char *text);
std::string textBytes(py::handle str);

// The engine's messages since the scope began, in order (scopes do not
// nest). Messages no scope asks for are dropped when the next one begins.
class MessageScope {
public:
    MessageScope();
    std::vector<std::string> taken() const;
    // "first; second" (empty without messages), for an exception's text.
    std::string joined() const;
    // Hands the messages to Python's warnings as quire.EngineWarning.
    void warn() const;
};

void bindErrors(py::module_ &m);

#endif
