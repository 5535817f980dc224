// larkspan.Project and larkspan.Member: one project read at construction
// (settings, lists, every member's metrics), its settings as attributes
// named by the report's keys, each member with the entries the report gives
// it (key, name, metrics, procedures, ...).
//
//   project = larkspan.Project("legacy/Inventory.vbp")
//   project.title, project.major_version       # raise larkspan.Error if failed
//   for form in project.forms: form.key, form.name, form.metrics["total_lines"]
#pragma once

#include <pybind11/pybind11.h>

namespace larkspan::python {

void RegisterProjectTypes(pybind11::module_& module);

}  // namespace larkspan::python
