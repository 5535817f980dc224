#include "python/project_object.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "python/errors.h"
#include "python/report_dict.h"

namespace py = pybind11;

namespace larkspan::python {
namespace {

struct MemberObject {
    py::str kind;  // "form", "class", "module", "user_control"
    py::str key;   // "E1", "E2", ... in collection order
    py::str name;  // the member's file as the project names it
    py::dict metrics;
};

// A value of the project, or the error reading it raised (raised again on
// every access).
template <class T>
const T& ValueOrRaise(const Outcome<T>& outcome) {
    if (const auto* error = std::get_if<Error>(&outcome)) throw *error;
    return std::get<T>(outcome);
}

class ProjectObject {
  public:
    explicit ProjectObject(cli::ProjectReport report) : report_(std::move(report)) {
        for (std::size_t i = 0; i < report_.collections.size(); ++i) {
            const cli::CollectionReport& collection = report_.collections[i];
            if (std::holds_alternative<Error>(collection.members)) continue;
            py::list list;
            for (const cli::MemberReport& member :
                 std::get<std::vector<cli::MemberReport>>(collection.members))
                list.append(MemberObject{Text(cli::KindKey(collection.kind)), Text(member.key),
                                         Text(member.name), MetricsDict(member.metrics)});
            members_[i] = std::move(list);
        }
    }

    const std::string& Path() const { return report_.path; }
    py::list Objects() const { return TextList(ValueOrRaise(report_.objects)); }
    py::list References() const { return TextList(ValueOrRaise(report_.references)); }

    py::list Members(std::size_t collection) const {
        ValueOrRaise(report_.collections[collection].members);
        return py::reinterpret_steal<py::list>(PySequence_List(members_[collection].ptr()));
    }

    // A setting by its report key; nullopt for a name that is none.
    std::optional<py::object> Setting(const std::string& key) const {
        for (const cli::Setting& setting : report_.settings) {
            if (setting.key != key) continue;
            if (const auto* error = std::get_if<Error>(&setting.value)) throw *error;
            return SettingValueObject(setting);
        }
        return std::nullopt;
    }

    py::list SettingKeys() const {
        py::list keys;
        for (const cli::Setting& setting : report_.settings) keys.append(Text(setting.key));
        return keys;
    }

  private:
    cli::ProjectReport report_;
    std::array<py::list, 4> members_;
};

std::unique_ptr<ProjectObject> OpenProject(const py::object& path) {
    const std::string text = PathText(path);
    cli::ProjectReport report;
    {
        py::gil_scoped_release scanning;
        report = cli::AnalyseProject(text);
    }
    if (report.open_error) throw *report.open_error;
    return std::make_unique<ProjectObject>(std::move(report));
}

}  // namespace

void RegisterProjectTypes(py::module_& module) {
    py::class_<MemberObject>(module, "Member", "A form, class, module or user control.")
        .def_readonly("kind", &MemberObject::kind)
        .def_readonly("key", &MemberObject::key)
        .def_readonly("name", &MemberObject::name)
        .def_readonly("metrics", &MemberObject::metrics,
                      "The report's metrics of this kind of member, by key.")
        .def("__repr__", [](const MemberObject& member) {
            return py::str("<larkspan.Member {} {} {!r}>")
                .format(member.kind, member.key, member.name);
        });

    py::class_<ProjectObject> project(module, "Project",
                                      "A project file read once: its settings as attributes "
                                      "named by the report's keys, its lists and members.");
    project.def(py::init(&OpenProject), py::arg("path"))
        .def_property_readonly("path", &ProjectObject::Path)
        .def_property_readonly("objects", &ProjectObject::Objects)
        .def_property_readonly("references", &ProjectObject::References)
        .def("__getattr__",
             [](const ProjectObject& self, const std::string& name) {
                 if (auto value = self.Setting(name)) return *value;
                 throw py::attribute_error("larkspan.Project has no attribute '" + name + "'");
             })
        .def("__dir__",
             [](const py::object& self) {
                 py::list names =
                     py::module_::import("builtins").attr("object").attr("__dir__")(self);
                 for (const py::handle key : self.cast<const ProjectObject&>().SettingKeys())
                     names.append(key);
                 return names;
             })
        .def("__repr__", [](const ProjectObject& self) {
            return py::str("<larkspan.Project {!r}>").format(Text(self.Path()));
        });
    for (std::size_t i = 0; i < cli::kMemberKinds.size(); ++i) {
        project.def_property_readonly(std::string(cli::CollectionKey(cli::kMemberKinds[i])).c_str(),
                                      [i](const ProjectObject& self) { return self.Members(i); });
    }
}

}  // namespace larkspan::python
