/*
 * Scans one project with the GIL released, converts its JSON document to Python objects, and
 * answers attribute access from the two together. The C++ report tells whether a value failed, and
 * the Python document supplies the value handed out. A failure stored for a setting, a list or a
 * member collection is thrown when that value is read, so the others stay readable. Settings and
 * member entries have no property of their own: __getattr__ looks them up by report key and
 * __dir__ lists them.
 */
#include "python/project_object.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "cli/json_report.h"
#include "cli/report_model.h"
#include "python/report_dict.h"

namespace py = pybind11;

namespace larkspan::python {
namespace {

// A member: its kind and its entry of the report, whose keys are its
// attributes.
struct MemberObject {
    py::str kind;  // "form", "class", "module", "user_control"
    // The same dict object as in the project's document, not a copy, so a change made through one
    // is seen through the other.
    py::dict entry;
};

// Throws the error of a value of the project that failed.
template <class T>
void RaiseIfFailed(const Outcome<T>& outcome) {
    if (const auto* error = std::get_if<Error>(&outcome)) throw *error;
}

// A shallow copy: a caller may append to or sort the list without touching the stored one, but its
// items are shared.
py::list CopyOf(const py::handle& list) {
    return py::reinterpret_steal<py::list>(PySequence_List(list.ptr()));
}

class ProjectObject {
  public:
    // Needs the GIL, since it creates Python objects. The body reads report_, because the
    // parameter has been moved from by then.
    ProjectObject(cli::ProjectReport report, const nlohmann::ordered_json& document)
        : report_(std::move(report)), document_(PythonValue(document)) {
        for (std::size_t i = 0; i < report_.collections.size(); ++i) {
            const cli::CollectionReport& collection = report_.collections[i];
            // A failed collection leaves its list in members_ empty; Members throws the stored
            // error before it would return that list.
            if (std::holds_alternative<Error>(collection.members)) continue;
            const py::str kind = Text(cli::KindKey(collection.kind));
            for (const py::handle entry : document_[Text(cli::CollectionKey(collection.kind))])
                members_[i].append(MemberObject{kind, py::reinterpret_borrow<py::dict>(entry)});
        }
    }

    const std::string& Path() const { return report_.path; }

    // A list of the project, a new one at each access.
    template <class T>
    py::list List(const Outcome<T>& outcome, const char* key) const {
        // The outcome is checked before the document is read, so a failed list raises its error
        // rather than handing out what the document holds under that key.
        RaiseIfFailed(outcome);
        return CopyOf(document_[key]);
    }
    py::list Objects() const { return List(report_.objects, "objects"); }
    py::list References() const { return List(report_.references, "references"); }
    py::list ControlTypes() const { return List(report_.control_types, "control_types"); }
    // The index is a position in report_.collections and, through the properties registered below,
    // in cli::kMemberKinds, so both must keep the same order.
    py::list Members(std::size_t collection) const {
        RaiseIfFailed(report_.collections[collection].members);
        return CopyOf(members_[collection]);
    }

    // A setting by its report key; nullopt for a name that is none.
    std::optional<py::object> Setting(const std::string& key) const {
        // Three results: the value, a thrown Error for a setting that failed, or nullopt for an
        // unknown key, which the caller turns into AttributeError.
        for (const cli::Setting& setting : report_.settings) {
            if (setting.key != key) continue;
            RaiseIfFailed(setting.value);
            return py::object(document_["settings"][Text(key)]);
        }
        return std::nullopt;
    }

    // Failed settings are listed as well; only reading one throws.
    py::list SettingKeys() const {
        py::list keys;
        for (const cli::Setting& setting : report_.settings) keys.append(Text(setting.key));
        return keys;
    }

  private:
    cli::ProjectReport report_;
    py::dict document_;  // the project as the report shows it
    std::array<py::list, 4> members_;
};

std::unique_ptr<ProjectObject> OpenProject(const py::object& path) {
    const std::string text = PathText(path);
    cli::ProjectReport report;
    nlohmann::ordered_json document;
    {
        // Nothing in this block may touch a Python object. That is why the path is converted to a
        // std::string before it, and the ProjectObject is built after it, when the GIL is held
        // again.
        py::gil_scoped_release scanning;
        report = cli::AnalyseProject(text);
        // A project that did not open gets no document; its error is thrown below, before document
        // is used.
        if (!report.open_error) document = cli::ProjectJson<nlohmann::ordered_json>(report);
    }
    if (report.open_error) throw *report.open_error;
    return std::make_unique<ProjectObject>(std::move(report), document);
}

// dir() of an object with extra attribute names.
py::list DirWith(const py::object& self, const py::iterable& names) {
    py::list all = py::module_::import("builtins").attr("object").attr("__dir__")(self);
    for (const py::handle name : names) all.append(name);
    return all;
}

// AttributeError is the type Python expects here: hasattr and getattr with a default rely on it.
[[noreturn]] void NoAttribute(const char* type, const std::string& name) {
    throw py::attribute_error(std::string(type) + " has no attribute '" + name + "'");
}

}  // namespace

void RegisterProjectTypes(py::module_& module) {
    py::class_<MemberObject>(module, "Member",
                             "A form, class, module or user control: kind, and the entries "
                             "the report gives it (key, name, metrics, ...) as attributes.")
        .def_readonly("kind", &MemberObject::kind)
        .def("__getattr__",
             [](const MemberObject& self, const std::string& name) -> py::object {
                 // Checked first because indexing the dict with a missing key would raise KeyError
                 // instead of AttributeError.
                 if (!self.entry.contains(name)) NoAttribute("larkspan.Member", name);
                 return self.entry[Text(name)];
             })
        .def("__dir__",
             [](const py::object& self) {
                 // Iterating the entry dict yields its keys, which are the extra attribute names.
                 return DirWith(self, self.cast<const MemberObject&>().entry);
             })
        .def("__repr__", [](const MemberObject& self) {
            return py::str("<larkspan.Member {} {} {!r}>")
                .format(self.kind, self.entry["key"], self.entry["name"]);
        });

    py::class_<ProjectObject> project(module, "Project",
                                      "A project file read once: its settings as attributes "
                                      "named by the report's keys, its lists and members.");
    project.def(py::init(&OpenProject), py::arg("path"))
        .def_property_readonly("path", &ProjectObject::Path)
        .def_property_readonly("objects", &ProjectObject::Objects)
        .def_property_readonly("references", &ProjectObject::References)
        .def_property_readonly("control_types", &ProjectObject::ControlTypes)
        .def("__getattr__",
             [](const ProjectObject& self, const std::string& name) {
                 // Python calls __getattr__ only after the normal lookup fails, so the properties
                 // above win over a setting of the same name. A failed setting raises
                 // larkspan.Error, which hasattr does not swallow.
                 if (auto value = self.Setting(name)) return *value;
                 NoAttribute("larkspan.Project", name);
             })
        .def("__dir__",
             [](const py::object& self) {
                 return DirWith(self, self.cast<const ProjectObject&>().SettingKeys());
             })
        .def("__repr__", [](const ProjectObject& self) {
            return py::str("<larkspan.Project {!r}>").format(Text(self.Path()));
        });
    for (std::size_t i = 0; i < cli::kMemberKinds.size(); ++i) {
        // Captures i by value, since the getter outlives the loop.
        project.def_property_readonly(std::string(cli::CollectionKey(cli::kMemberKinds[i])).c_str(),
                                      [i](const ProjectObject& self) { return self.Members(i); });
    }
}

}  // namespace larkspan::python
