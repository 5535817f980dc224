#include "python/errors.h"

#include <pybind11/eval.h>

namespace py = pybind11;

namespace larkspan::python {
namespace {

// Defined in Python so that it is an ordinary exception class: it pickles,
// and `except larkspan.Error as e` sees plain attributes.
constexpr const char* kErrorClass = R"(
class Error(Exception):
    """A failure of a Larkspan call: .number (53 for "File not found", -223 for
    "Project Path Not Set", ...), .source and .description, as the library and
    the automation server report them."""

    def __init__(self, number, source, description):
        super().__init__(number, source, description)
        self.number = number
        self.source = source
        self.description = description

    def __str__(self):
        return f"error {self.number}: {self.description}"
)";

// The class, kept for the life of the process (the module is never unloaded).
PyObject* error_type = nullptr;

}  // namespace

py::object ErrorObject(const Error& error) {
    return py::reinterpret_borrow<py::object>(error_type)(error.number(), error.source(),
                                                          error.description());
}

void RegisterErrorType(py::module_& module) {
    py::dict scope;
    scope["__builtins__"] = py::module_::import("builtins");
    scope["__name__"] = module.attr("__name__");
    py::exec(kErrorClass, scope);
    py::object type = scope["Error"];
    module.attr("Error") = type;
    error_type = type.release().ptr();

    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            if (failure) std::rethrow_exception(failure);
        } catch (const Error& error) {
            py::object raised = ErrorObject(error);
            PyErr_SetObject(error_type, raised.ptr());
        }
    });
}

}  // namespace larkspan::python
