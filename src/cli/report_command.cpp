#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/csv_report.h"
#include "cli/html_printer.h"
#include "cli/json_report.h"
#include "cli/progress_bar.h"
#include "cli/project_sources.h"
#include "cli/report_output.h"
#include "cli/report_runner.h"
#include "cli/text_report.h"
#include "larkspan/code_page.h"
#include "larkspan/error.h"

namespace larkspan::cli {
namespace {

class WriteFailed : public std::runtime_error {
  public:
    WriteFailed() : std::runtime_error("write failed") {}
};

// Stops the run as soon as the output fails, so a full disk is not filled
// with the analysis of the remaining projects.
class CheckedSink : public ReportSink {
  public:
    CheckedSink(std::unique_ptr<ReportSink> printer, ReportOutput& output)
        : printer_(std::move(printer)), output_(output) {}
    void Begin() override {
        Check([&] { printer_->Begin(); });
    }
    void Project(const ProjectReport& report) override {
        Check([&] { printer_->Project(report); });
    }
    void End(const ReportTotals& totals) override {
        Check([&] { printer_->End(totals); });
    }

  private:
    template <class Step>
    void Check(Step step) {
        step();
        if (!output_.Good()) throw WriteFailed();
    }

    std::unique_ptr<ReportSink> printer_;
    ReportOutput& output_;
};

std::unique_ptr<ReportSink> MakePrinter(ReportFormat format, std::ostream& out) {
    switch (format) {
        case ReportFormat::kJson:
            return std::make_unique<JsonPrinter>(out);
        case ReportFormat::kCsv:
            return std::make_unique<CsvPrinter>(out);
        case ReportFormat::kHtml:
            return std::make_unique<HtmlPrinter>(out);
        case ReportFormat::kText:
            break;
    }
    return std::make_unique<TextPrinter>(out);
}

}  // namespace

RunResult RunReportCommand(const ReportOptions& options, std::ostream& err) {
    try {
        SetCodePage(options.code_page);
    } catch (const Error&) {
        err << "larkspan: unknown code page '" << options.code_page << "'\n";
        return RunResult::kUsageError;
    }

    const SourceList sources = CollectProjects(options.paths);
    for (const std::string& warning : sources.warnings)
        err << "larkspan: warning: " << warning << '\n';

    if (options.output) InstallInterruptCleanup();
    std::unique_ptr<ReportOutput> output;
    try {
        output = std::make_unique<ReportOutput>(options.output);
    } catch (const OutputError& failure) {
        err << "larkspan: " << failure.what() << '\n';
        return RunResult::kCannotWrite;
    }

    CheckedSink sink(MakePrinter(options.format, output->Stream()), *output);
    std::unique_ptr<ProgressBar> progress;
    if (ProgressBar::Wanted(stderr, sources.projects.size(), options.quiet))
        progress = std::make_unique<ProgressBar>(stderr);

    ReportTotals totals;
    std::string problem;
    try {
        totals = RunReport(sources.projects, options.jobs, sink, progress.get());
    } catch (const WriteFailed&) {
        err << "larkspan: " << output->Abandon() << '\n';
        return RunResult::kCannotWrite;
    } catch (const std::exception& failure) {
        output->Discard();
        err << "larkspan: internal error: " << failure.what() << '\n';
        return RunResult::kCannotWrite;
    }
    if (!output->Commit(problem)) {
        err << "larkspan: " << problem << '\n';
        return RunResult::kCannotWrite;
    }
    return totals.errors > 0 || !sources.warnings.empty() ? RunResult::kReportHasErrors
                                                          : RunResult::kClean;
}

}  // namespace larkspan::cli
