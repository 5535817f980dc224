#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "cli/commands.h"
#include "cli/csv_report.h"
#include "cli/html_printer.h"
#include "cli/json_report.h"
#include "cli/markdown_report.h"
#include "cli/progress_bar.h"
#include "cli/project_sources.h"
#include "cli/report_inputs.h"
#include "cli/report_output.h"
#include "cli/report_runner.h"
#include "cli/spill_buffer.h"
#include "cli/terminal_text.h"
#include "cli/termination_cleanup.h"
#include "cli/text_report.h"
#include "cli/worker_pool.h"
#include "larkspan/code_page.h"
#include "larkspan/error.h"
#include "platform/file_handle.h"
#include "platform/path_resolver.h"
#include "platform/real_path.h"
#include "platform/worker_heap.h"

namespace larkspan::cli {
namespace {

// The text report fits a terminal it is written to.
std::size_t TextWidth(const ReportOptions& options) {
    if (options.output) return 0;
    return TerminalColumns(fileno(stdout));
}

std::unique_ptr<ReportPrinter> MakePrinter(const ReportOptions& options) {
    switch (options.format) {
        case ReportFormat::kJson:
            return std::make_unique<JsonPrinter>();
        case ReportFormat::kCsv:
            return std::make_unique<CsvPrinter>(options.level);
        case ReportFormat::kHtml:
            return std::make_unique<HtmlPrinter>(options.paths);
        case ReportFormat::kMarkdown:
            return std::make_unique<MarkdownPrinter>();
        case ReportFormat::kText:
            break;
    }
    return std::make_unique<TextPrinter>(options.members, TextWidth(options));
}

}  // namespace

RunResult RunReportCommand(const ReportOptions& options, std::ostream& err, WorkerPool* pool) {
    // The folders are read, and the projects analysed, on several threads:
    // the same ones. A folder's walk wants them all at once: they start
    // while the run gets ready (a thread took 0.1 to 0.4 ms to start here).
    if (options.jobs > 1) platform::GrowHeapsInLargeSteps();
    std::optional<WorkerPool> own_pool;
    WorkerPool& workers = pool != nullptr ? *pool : own_pool.emplace(options.jobs);
    if (std::any_of(options.paths.begin(), options.paths.end(), [](const std::string& path) {
            std::error_code error;
            return std::filesystem::is_directory(path, error);
        }))
        workers.Prestart(options.jobs - 1);
    try {
        SetCodePage(options.code_page);
    } catch (const Error&) {
        err << "larkspan: unknown code page '" << options.code_page << "'\n";
        return RunResult::kUsageError;
    }

    InstallTerminationCleanup();
    // The files do not change while the run lasts: each folder is listed
    // once, the real paths of folders are kept.
    const platform::FolderListingCache listings;
    const platform::RealPathCache real_paths;
    std::optional<OutputDestination> destination;
    try {
        destination = DecideDestination(options.output);
    } catch (const OutputError& failure) {
        err << "larkspan: " << PrintableLine(failure.what()) << '\n';
        return RunResult::kCannotWrite;
    }
    // A file replaced at the end learns during the run whether it was read.
    std::optional<platform::ReadWatch> replaced_file_read;
    if (destination->kind == OutputDestination::Kind::kFile && destination->existing)
        replaced_file_read.emplace(destination->existing->device, destination->existing->inode);
    auto refuse_input = [&](const std::string& input) {
        err << "larkspan: cannot write the report to " << PrintableLine(*options.output)
            << ": it is an input of the report (" << PrintableLine(input) << ")\n";
        return RunResult::kCannotWrite;
    };

    const SourceList sources =
        CollectProjects(options.paths, options.jobs, options.excludes, &workers);
    for (const std::string& warning : sources.warnings)
        err << "larkspan: warning: " << PrintableLine(warning) << '\n';

    // A descriptor is written while the run reads: it is checked first.
    if (destination->kind == OutputDestination::Kind::kDescriptor && destination->existing) {
        if (auto input = FindReportInput(options.paths, sources.projects, *destination->existing))
            return refuse_input(*input);
    }
    std::unique_ptr<ReportOutput> output;
    try {
        output = std::make_unique<ReportOutput>(*destination);
    } catch (const OutputError& failure) {
        err << "larkspan: " << PrintableLine(failure.what()) << '\n';
        return RunResult::kCannotWrite;
    }

    const std::unique_ptr<ReportPrinter> printer = MakePrinter(options);
    std::unique_ptr<ProgressBar> progress;
    if (ProgressBar::Wanted(stderr, sources.projects.size(), options.quiet))
        progress = std::make_unique<ProgressBar>(stderr);

    ReportSummary summary;
    std::string problem;
    try {
        // A failed write stops the run, so a full disk is not filled with
        // the analysis of the remaining projects.
        summary = RunReport(sources.projects, options.jobs, *printer, *output, progress.get(),
                            sources.member_files, &workers);
    } catch (const OutputWriteFailed&) {
        err << "larkspan: " << PrintableLine(output->Abandon()) << '\n';
        return RunResult::kCannotWrite;
    } catch (const SpillFailed& failure) {  // a full disk, a temporary folder not writable
        output->Discard();
        err << "larkspan: " << PrintableLine(failure.what()) << '\n';
        return RunResult::kCannotWrite;
    } catch (const std::exception& failure) {
        output->Discard();
        err << "larkspan: internal error: " << PrintableLine(failure.what()) << '\n';
        return RunResult::kCannotWrite;
    }
    if (replaced_file_read) {
        if (const std::string input = replaced_file_read->SeenAs(); !input.empty()) {
            output->Discard();
            return refuse_input(input);
        }
    }
    if (!output->Commit(problem)) {
        err << "larkspan: " << PrintableLine(problem) << '\n';
        return RunResult::kCannotWrite;
    }
    // The report went to a file: standard error tells why the status is 1.
    const std::vector<Problem>& problems = summary.Problems();
    if (options.output && !options.quiet && !problems.empty()) {
        constexpr std::size_t kShown = 10;
        err << "larkspan: " << PrintableLine(SummaryLine(summary.Totals())) << '\n';
        for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
            err << "larkspan: " << PrintableLine(ProblemLine(problems[i])) << '\n';
        if (problems.size() > kShown)
            err << "larkspan: \u2026 and " << problems.size() - kShown << " more\n";
    }
    // Files in no project are information, not problems.
    return summary.Totals().problems.Total() > 0 || !sources.warnings.empty()
               ? RunResult::kReportHasErrors
               : RunResult::kClean;
}

}  // namespace larkspan::cli
