#include "cli/report_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "cli/real_path.h"
#include "larkspan/project.h"
#include "platform/path_resolver.h"

namespace larkspan::cli {
namespace {

ProjectReport Analyse(const ProjectSource& source) {
    if (source.error) return FailedProject(source.path, *source.error);
    const platform::FoundFileScope as_found(source.path, ProjectDirectory(source.path),
                                            source.found_at);
    return AnalyseProject(source.path);
}

// A project analysed, waiting for its turn: rendered already, or still as
// its report when the writing thread renders it.
struct FinishedProject {
    ProjectTally tally;  // its share of the report's totals
    ProjectPart part;
    std::optional<ProjectReport> report;
};

FinishedProject Finish(ProjectReport report, const ReportPrinter* renderer) {
    FinishedProject finished;
    finished.tally = TallyProject(report);
    if (renderer != nullptr)
        finished.part = renderer->Render(std::move(report));
    else
        finished.report = std::move(report);
    return finished;
}

// Finished projects waiting for their turn, and the last project started.
class Board {
  public:
    explicit Board(std::size_t count) : slots_(count) {}

    void Started(std::size_t index) {
        std::lock_guard lock(mutex_);
        current_ = index;
        changed_.notify_one();
    }
    void Finished(std::size_t index, FinishedProject project) {
        std::lock_guard lock(mutex_);
        slots_[index] = std::move(project);
        changed_.notify_one();
    }
    void Failed(std::exception_ptr failure) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = failure;
        changed_.notify_one();
    }

    // Waits until the project at index is done (or a worker failed), waking
    // up now and then so progress can be drawn.
    std::optional<FinishedProject> Take(std::size_t index, std::size_t& current) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(100),
                          [&] { return slots_[index].has_value() || failure_; });
        current = current_;
        if (failure_) std::rethrow_exception(failure_);
        if (!slots_[index]) return std::nullopt;
        std::optional<FinishedProject> project = std::move(slots_[index]);
        slots_[index].reset();
        return project;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<FinishedProject>> slots_;
    std::size_t current_ = 0;
    std::exception_ptr failure_;
};

}  // namespace

unsigned DefaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

ReportSummary RunReport(const std::vector<ProjectSource>& projects, unsigned jobs,
                        ReportPrinter& printer, ReportWriter& out, ProgressListener* progress,
                        const std::vector<MemberFileSource>& member_files) {
    ReportSummary summary;
    printer.Begin(out);
    Board board(projects.size());
    const std::size_t workers = std::min<std::size_t>(std::max(1u, jobs), projects.size());
    // With one worker this thread renders each project while the worker
    // analyses the next one; with more, each worker renders its own.
    const ReportPrinter* renderer = workers > 1 ? &printer : nullptr;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        try {
            for (std::size_t i = next++; i < projects.size() && !stop; i = next++) {
                board.Started(i);
                board.Finished(i, Finish(Analyse(projects[i]), renderer));
            }
        } catch (...) {
            board.Failed(std::current_exception());
        }
    };
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the system grants no more threads: fewer workers
        }
    }

    try {
        for (std::size_t index = 0; index < projects.size();) {
            // Without a single worker, this thread analyses each project itself.
            if (threads.empty()) {
                board.Started(index);
                board.Finished(index, Finish(Analyse(projects[index]), nullptr));
            }
            std::size_t current = 0;
            std::optional<FinishedProject> finished = board.Take(index, current);
            if (progress) progress->Update(index, projects.size(), projects[current].path);
            if (!finished) continue;
            summary.Add(std::move(finished->tally));
            if (finished->report) finished->part = printer.Render(std::move(*finished->report));
            printer.Project(finished->part, out);
            ++index;
        }
    } catch (...) {
        stop = true;
        if (progress) progress->Finish();
        throw;  // the jthreads join on the way out
    }
    if (progress) progress->Finish();
    // Every project is known now: the member files none of them lists.
    // A file two directory arguments reach is reported once.
    std::unordered_set<std::string> unlisted;
    for (const MemberFileSource& file : member_files) {
        const std::string disk_path = file.found_at.empty() ? file.path : file.found_at;
        std::string real_path = RealPath(disk_path);
        if (summary.Lists(real_path) || !unlisted.insert(std::move(real_path)).second) continue;
        summary.AddUnlisted(ScanUnlistedFile(file.path, disk_path, file.kind));
    }
    printer.End(summary, out);
    return summary;
}

}  // namespace larkspan::cli
