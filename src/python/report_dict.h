// The report as Python objects: the JSON report's own document (built by the
// JSON printer's ProjectJson, so there is one definition of its shape)
// turned into dicts, lists, str, int, bool and None with the same keys in the
// same order. json.dumps(larkspan.report(paths)) therefore reads as
// `larkspan report --format json` does. Call with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan::python {

// UTF-8 from the library as str; a byte that is not UTF-8 becomes U+FFFD.
pybind11::str Text(std::string_view text);

// A path argument (str or os.PathLike) as the library's UTF-8 text.
std::string PathText(const pybind11::handle& path);

pybind11::object PythonValue(const nlohmann::ordered_json& value);

// {"larkspan": version, "projects": [...], "totals": {...},
//  "unlisted_files": [...]} of the projects' documents and the rest.
pybind11::dict ReportDict(const std::vector<nlohmann::ordered_json>& projects,
                          const nlohmann::ordered_json& totals,
                          const nlohmann::ordered_json& unlisted_files);

}  // namespace larkspan::python
