#include "python/report_dict.h"

#include <string>
#include <variant>

namespace py = pybind11;

namespace larkspan::python {
namespace {

template <class T, class Convert>
py::object OutcomeObject(const Outcome<T>& outcome, Convert convert) {
    if (const auto* error = std::get_if<Error>(&outcome)) return ErrorDict(*error);
    return convert(std::get<T>(outcome));
}

py::object CellObject(const cli::MetricCell& cell) {
    struct Visitor {
        py::object operator()(std::monostate) const { return py::none(); }
        py::object operator()(const Outcome<std::string>* value) const {
            return OutcomeObject(*value, [](const std::string& text) { return Text(text); });
        }
        py::object operator()(const Outcome<std::int32_t>* value) const {
            return OutcomeObject(*value, [](std::int32_t count) { return py::int_(count); });
        }
        py::object operator()(const Outcome<StringArray>* value) const {
            return OutcomeObject(*value, [](const StringArray& array) {
                py::list list;
                for (const std::string& item : array.Items()) list.append(Text(item));
                return list;
            });
        }
    };
    return std::visit(Visitor{}, cell);
}

}  // namespace

py::str Text(std::string_view text) {
    PyObject* object =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (object == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(object);
}

std::string PathText(const py::handle& path) {
    return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

py::dict ErrorDict(const Error& error) {
    py::dict dict;
    dict["error"] = error.number();
    dict["message"] = Text(error.description());
    return dict;
}

py::list TextList(const std::vector<std::string>& items) {
    py::list list;
    for (const std::string& item : items) list.append(Text(item));
    return list;
}

py::object SettingValueObject(const cli::Setting& setting) {
    return OutcomeObject(setting.value, [](const cli::SettingValue& value) {
        return std::visit(
            [](const auto& v) -> py::object {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                    return Text(v);
                else
                    return py::int_(v);
            },
            value);
    });
}

py::dict MetricsDict(const MemberMetrics& metrics) {
    py::dict dict;
    for (std::size_t column = 0; column < cli::kMetricInfo.size(); ++column) {
        const cli::MetricCell cell = cli::Metric(metrics, column);
        if (std::holds_alternative<std::monostate>(cell)) continue;
        dict[Text(cli::kMetricInfo[column].key)] = CellObject(cell);
    }
    return dict;
}

py::dict MemberDict(const cli::MemberReport& member) {
    py::dict dict;
    dict["key"] = Text(member.key);
    dict["name"] = Text(member.name);
    dict["metrics"] = MetricsDict(member.metrics);
    return dict;
}

py::dict ProjectDict(const cli::ProjectReport& report) {
    py::dict dict;
    dict["path"] = Text(report.path);
    if (report.open_error) {
        dict["error"] = ErrorDict(*report.open_error);
        return dict;
    }
    py::dict settings;
    for (const cli::Setting& setting : report.settings)
        settings[Text(setting.key)] = SettingValueObject(setting);
    dict["settings"] = settings;
    dict["objects"] = OutcomeObject(report.objects, TextList);
    dict["references"] = OutcomeObject(report.references, TextList);
    for (const cli::CollectionReport& collection : report.collections) {
        dict[Text(cli::CollectionKey(collection.kind))] =
            OutcomeObject(collection.members, [](const std::vector<cli::MemberReport>& members) {
                py::list list;
                for (const cli::MemberReport& member : members) list.append(MemberDict(member));
                return list;
            });
    }
    return dict;
}

py::dict ReportDict(const std::vector<cli::ProjectReport>& reports) {
    py::list projects;
    for (const cli::ProjectReport& report : reports) projects.append(ProjectDict(report));
    py::dict dict;
    dict["larkspan"] = LARKSPAN_VERSION;
    dict["projects"] = projects;
    return dict;
}

}  // namespace larkspan::python
