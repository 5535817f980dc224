/*
 * Converts library text, path arguments and JSON documents into Python objects, and puts the whole
 * report together from them. PythonValue does the main work by recursion, with Text making each
 * key and string.
 */
#include "python/report_dict.h"

namespace py = pybind11;

namespace larkspan::python {

py::str Text(std::string_view text) {
    // Takes the length from the view, so the text needs no terminating NUL.
    PyObject* object =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (object == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(object);
}

std::string PathText(const py::handle& path) {
    // os.fspath returns a str unchanged, calls __fspath__ on a path object and raises TypeError
    // for other types.
    return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

py::object PythonValue(const nlohmann::ordered_json& value) {
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case Type::object: {
            py::dict dict;
            // ordered_json iterates in insertion order and a Python dict keeps it, so the key
            // order survives.
            for (const auto& [key, item] : value.items()) dict[Text(key)] = PythonValue(item);
            return dict;
        }
        case Type::array: {
            py::list list;
            for (const auto& item : value) list.append(PythonValue(item));
            return list;
        }
        case Type::string:
            return Text(value.get_ref<const std::string&>());
        case Type::boolean:
            return py::bool_(value.get<bool>());
        case Type::number_integer:
            return py::int_(value.get<std::int64_t>());
        // Kept apart from the signed case so that values above the int64 maximum stay positive.
        case Type::number_unsigned:
            return py::int_(value.get<std::uint64_t>());
        case Type::number_float:
            return py::float_(value.get<double>());
        // A JSON null ends up here.
        default:
            return py::none();
    }
}

py::dict ReportDict(const std::vector<nlohmann::ordered_json>& projects,
                    const nlohmann::ordered_json& totals,
                    const nlohmann::ordered_json& unlisted_files) {
    py::list list;
    for (const nlohmann::ordered_json& project : projects) list.append(PythonValue(project));
    py::dict dict;
    dict["larkspan"] = LARKSPAN_VERSION;
    dict["projects"] = list;
    dict["totals"] = PythonValue(totals);
    dict["unlisted_files"] = PythonValue(unlisted_files);
    return dict;
}

}  // namespace larkspan::python
