// The report model as the Python structure of the JSON report: dicts, lists,
// str and int, with the same keys in the same order, so that
// json.dumps(larkspan.report(paths)) reads as `larkspan report --format json`
// does. Each failed value is {"error": number, "message": description}.
// Call with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/report_model.h"

namespace larkspan::python {

// UTF-8 from the library as str; a byte that is not UTF-8 becomes U+FFFD.
pybind11::str Text(std::string_view text);

// A path argument (str or os.PathLike) as the library's UTF-8 text.
std::string PathText(const pybind11::handle& path);

pybind11::dict ErrorDict(const Error& error);
pybind11::list TextList(const std::vector<std::string>& items);

// The value of a setting, or its ErrorDict.
pybind11::object SettingValueObject(const cli::Setting& setting);

// {"key": ..., "name": ..., "metrics": {...}}: the metrics the member's kind has.
pybind11::dict MetricsDict(const MemberMetrics& metrics);
pybind11::dict MemberDict(const cli::MemberReport& member);

pybind11::dict ProjectDict(const cli::ProjectReport& report);

// {"larkspan": version, "projects": [...]}.
pybind11::dict ReportDict(const std::vector<cli::ProjectReport>& reports);

}  // namespace larkspan::python
