#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <map>

#include "cli/exit_status.h"
#include "cli/report_runner.h"

namespace larkspan::cli {
namespace {

constexpr const char* kReportExamples = R"(Examples:
  larkspan report legacy/Inventory.vbp
      settings, lists and member tables of one project
  larkspan report --format json legacy/Inventory.vbp tools/Tools.vbg
      a project and the projects of a group, as JSON
  larkspan report --format csv --output audit.csv ~/src/legacy
      every project below a folder, one CSV row per member
  larkspan report --format html --output report.html --jobs 4 legacy/

PATH is a project file (.vbp), a project group (.vbg) or a directory,
searched for project files. Exit status: 0 when the report holds no error,
1 when it holds any (it still lists everything), 2 for wrong usage or when
the report cannot be written.)";

constexpr const char* kMainFooter = R"(Examples:
  larkspan report legacy/Inventory.vbp
  larkspan report --format json --output report.json legacy/
  larkspan report --help

Exit status: 0 success, 1 the report holds errors, 2 wrong usage or the
report cannot be written.)";

const std::map<std::string, ReportFormat> kFormats = {{"text", ReportFormat::kText},
                                                      {"json", ReportFormat::kJson},
                                                      {"csv", ReportFormat::kCsv},
                                                      {"html", ReportFormat::kHtml}};

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err) {
    CLI::App app(
        "Larkspan reads Visual Basic 6 projects and reports their settings,\n"
        "components, references and the metrics of every member.",
        "larkspan");
    app.set_version_flag("--version", "larkspan " LARKSPAN_VERSION, "Show the version and exit");
    app.footer(kMainFooter);
    app.require_subcommand(1);

    Options options;
    options.report.jobs = DefaultJobs();

    CLI::App* report = app.add_subcommand("report", "Report on projects, groups and directories");
    std::string format = "text";
    report->add_option("-f,--format", format, "Output format")
        ->check(CLI::IsMember({"text", "json", "csv", "html"}))
        ->capture_default_str();
    report
        ->add_option("-o,--output", options.report.output,
                     "Write the report to FILE (replaced only when the report is complete)")
        ->type_name("FILE")
        ->check(CLI::Validator(
            [](const std::string& file) {
                return file.empty() ? std::string("an empty FILE names no file") : std::string();
            },
            "", "NonEmpty"));
    report->add_option("-j,--jobs", options.report.jobs, "Projects analysed at once")
        ->check(CLI::Range(1u, 4096u))
        ->capture_default_str();
    report
        ->add_option("--codepage", options.report.code_page,
                     "Code page of the files: auto (UTF-8 or Windows-1252), 1252, 932, ...")
        ->capture_default_str();
    report->add_flag("-q,--quiet", options.report.quiet, "No progress bar");
    report->add_option("PATH", options.report.paths, "Project files, groups or directories")
        ->required();
    report->footer(kReportExamples);

    CLI::App* about = app.add_subcommand("about", "Show the About dialog");
    CLI::App* reg = app.add_subcommand("register", "Register the automation server");
    CLI::App* unreg =
        app.add_subcommand("unregister", "Remove the automation server's registration");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error, out, err);
        return {std::nullopt, code == 0 ? 0 : ExitStatus(RunResult::kUsageError)};
    }

    if (*report) {
        options.command = Command::kReport;
        options.report.format = kFormats.at(format);
    } else if (*about) {
        options.command = Command::kAbout;
    } else if (*reg) {
        options.command = Command::kRegister;
    } else if (*unreg) {
        options.command = Command::kUnregister;
    }
    return {options, 0};
}

}  // namespace larkspan::cli
