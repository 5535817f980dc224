// larkspan.Error: a larkspan::Error on the Python side, with its number,
// source and description as attributes. Every binding lets larkspan::Error
// propagate; the translator registered here turns it into larkspan.Error.
#pragma once

#include <pybind11/pybind11.h>

#include "larkspan/error.h"

namespace larkspan::python {

// Defines larkspan.Error in module and registers the translator.
void RegisterErrorType(pybind11::module_& module);

// A new larkspan.Error object for error (not raised).
pybind11::object ErrorObject(const Error& error);

}  // namespace larkspan::python
