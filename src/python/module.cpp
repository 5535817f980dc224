// The `larkspan` Python module: the report model as Python objects.
//
//   import larkspan
//   project = larkspan.Project("legacy/Inventory.vbp")
//   print(project.title, [form.metrics["total_lines"] for form in project.forms])
//   larkspan.report(["legacy/"], jobs=4)   # the JSON report's structure
//
// Every scan runs with the GIL released, on the calling thread (Project) or
// on worker threads (report), each thread with its own current project path.
// The code page is process-wide, as in the library. See docs/python.md.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/json_report.h"
#include "cli/project_sources.h"
#include "cli/report_model.h"
#include "cli/report_runner.h"
#include "larkspan/code_page.h"
#include "larkspan/error.h"
#include "python/errors.h"
#include "python/project_object.h"
#include "python/report_dict.h"

namespace py = pybind11;

namespace larkspan::python {
namespace {

// Keeps every project's model, in report order, for conversion once the
// scans are done and the GIL is held again.
class CollectingPrinter final : public cli::ReportPrinter {
  public:
    cli::ProjectPart Render(cli::ProjectReport&& report, cli::ProjectPlace) const override {
        cli::ProjectPart part;
        part.report = std::move(report);
        return part;
    }
    void Project(cli::ProjectPart& part, cli::ReportWriter&) override {
        reports.push_back(std::move(*part.report));
    }
    void End(const cli::ReportSummary&, cli::ReportWriter&) override {}

    std::vector<cli::ProjectReport> reports;
};

class NoOutput final : public cli::ReportWriter {
  public:
    void Write(std::string_view) override {}
};

std::vector<std::string> PathList(const py::object& paths) {
    if (py::isinstance<py::str>(paths) || py::hasattr(paths, "__fspath__"))
        return {PathText(paths)};
    std::vector<std::string> list;
    for (const py::handle item : paths) list.push_back(PathText(item));
    return list;
}

py::dict Report(const py::object& paths, const std::optional<unsigned>& jobs,
                const std::string& code_page) {
    const std::vector<std::string> arguments = PathList(paths);
    if (jobs && *jobs == 0) throw py::value_error("jobs must be at least 1");
    SetCodePage(code_page);
    const unsigned workers = jobs.value_or(cli::DefaultJobs());

    CollectingPrinter printer;
    cli::SourceList sources;
    std::vector<nlohmann::ordered_json> documents;
    nlohmann::ordered_json totals;
    nlohmann::ordered_json unlisted_files;
    {
        py::gil_scoped_release scanning;
        sources = cli::CollectProjects(arguments, workers);
        NoOutput output;
        const cli::ReportSummary summary = cli::RunReport(sources.projects, workers, printer,
                                                          output, nullptr, sources.member_files);
        documents.reserve(printer.reports.size());
        for (const cli::ProjectReport& report : printer.reports)
            documents.push_back(cli::ProjectJson<nlohmann::ordered_json>(report));
        totals = cli::TotalsJson<nlohmann::ordered_json>(summary.Totals());
        unlisted_files = cli::UnlistedFilesJson<nlohmann::ordered_json>(summary.UnlistedFiles());
    }
    for (const std::string& warning : sources.warnings)
        if (PyErr_WarnEx(PyExc_RuntimeWarning, warning.c_str(), 1) != 0)
            throw py::error_already_set();
    return ReportDict(documents, totals, unlisted_files);
}

}  // namespace
}  // namespace larkspan::python

PYBIND11_MODULE(larkspan, module) {
    using namespace larkspan::python;
    module.doc() = "Settings, lists and metrics of VB6 projects (docs/python.md).";
    module.attr("__version__") = LARKSPAN_VERSION;
    RegisterErrorType(module);
    RegisterProjectTypes(module);

    module.def("report", &Report, py::arg("paths"), py::arg("jobs") = py::none(),
               py::arg("codepage") = "auto",
               "The report of every project a path names (a project file, a group or a\n"
               "directory searched for project files), as the JSON report shows it:\n"
               "{'larkspan': version, 'projects': [...], 'totals': {...},\n"
               "'unlisted_files': [...]}. jobs: worker threads (default:\n"
               "the number of cores). codepage: set process-wide before the scans.");
    module.def(
        "set_codepage", [](const std::string& name) { larkspan::SetCodePage(name); },
        py::arg("name"),
        "How 8-bit files are decoded, for the whole process: 'auto' or a code page name.");
    module.def(
        "codepage", [] { return larkspan::CodePage(); }, "The process-wide code page.");
}
