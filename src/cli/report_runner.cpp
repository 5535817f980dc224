#include "cli/report_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "larkspan/project.h"
#include "platform/path_resolver.h"
#include "platform/real_path.h"
#include "platform/thread_state.h"

namespace larkspan::cli {
namespace {

// While one lives, the calling thread works for one project of the list:
// its current project path is the project's, and a file the directory walk
// found is opened as found.
class ProjectScope {
  public:
    explicit ProjectScope(const ProjectSource& source)
        : found_(source.path, ProjectDirectory(source.path), source.found_at) {
        platform::ThreadCurrentProjectPath() = source.path;
    }

  private:
    platform::FoundFileScope found_;
};

ProjectReport Analyse(const ProjectSource& source) {
    if (source.error) return FailedProject(source.path, *source.error);
    const ProjectScope scope(source);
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

// The work of a report on a pool of workers. A project is read first (its
// project file: settings, lists, members), then each of its members is
// scanned as a task of its own, so the workers share a large project.
// Members of earlier projects go first. At most window projects are
// between being started and being taken by the writing thread: memory stays
// bounded however long the list.
//
// Projects finished before their turn wait in the window with their
// output; when that output passes kWaitingBytes, no further project is
// started until the writing thread has taken some: the workers help with the
// projects started instead, and memory stays flat however large each
// project's output.
//
// Workers are started as the work needs them, up to max_workers: one at
// first, then whenever a worker takes a task while more wait and no worker
// is idle, up to two more (so their number doubles while the work lasts),
// never more than the tasks waiting. A small report therefore starts few
// threads (each costs about a tenth of the start-up of a small report), a
// large one all of them within a few tasks.
class Scheduler {
  public:
    static constexpr std::size_t kWaitingBytes = std::size_t{4} << 20;

    Scheduler(const std::vector<ProjectSource>& projects, std::size_t max_workers,
              std::size_t window, const ReportPrinter* renderer)
        : projects_(projects),
          max_workers_(max_workers),
          window_size_(std::max<std::size_t>(1, window)),
          renderer_(renderer) {}

    ~Scheduler() {
        Stop();
        // A worker being started is joined too, once it is in the list.
        for (;;) {
            std::vector<std::jthread> joining;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return starting_ == 0; });
                joining.swap(workers_);
            }
            if (joining.empty()) return;
        }
    }

    // Starts the first worker; false when the system grants none.
    bool Start() {
        {
            std::lock_guard lock(mutex_);
            if (max_workers_ == 0) return false;
            ++starting_;
        }
        StartWorker();
        std::lock_guard lock(mutex_);
        return !workers_.empty();
    }

    void Stop() {
        std::lock_guard lock(mutex_);
        stop_ = true;
        changed_.notify_all();
    }

    // Waits until the project at index is done (or a worker failed), waking
    // up now and then so progress can be drawn; current is the last project
    // started.
    std::optional<FinishedProject> Take(std::size_t index, std::size_t& current) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(100), [&] {
            return failure_ || (!window_.empty() && window_.front().finished.has_value());
        });
        current = current_;
        if (failure_) std::rethrow_exception(failure_);
        if (window_.empty() || window_.front().index != index || !window_.front().finished)
            return std::nullopt;
        std::optional<FinishedProject> project = std::move(window_.front().finished);
        waiting_bytes_ -= window_.front().output_bytes;
        window_.pop_front();
        changed_.notify_all();  // room in the window
        return project;
    }

  private:
    struct Project {
        std::size_t index = 0;
        std::optional<ProjectOutline> outline;  // once read
        // Its scans, counted once read: the outline itself is not looked at
        // under the lock, since its last scan finishes it off the lock.
        std::size_t scan_count = 0;
        std::size_t next_scan = 0;
        std::size_t scans_done = 0;
        std::optional<FinishedProject> finished;
        std::size_t output_bytes = 0;  // of finished, counted in waiting_bytes_
    };

    // A worker's loop: runs tasks until none is left or the run stops.
    void Work() {
        try {
            std::unique_lock lock(mutex_);
            while (!stop_ && !failure_) {
                if (Project* project = WithScanLeft()) {
                    const std::size_t scan = project->next_scan++;
                    const std::size_t more = MoreWorkers();
                    lock.unlock();
                    for (std::size_t i = 0; i < more; ++i) StartWorker();
                    {
                        const ProjectScope scope(projects_[project->index]);
                        project->outline->Scan(scan);
                        if (renderer_ != nullptr) {
                            MemberReport& member = project->outline->ScannedMember(scan);
                            member.rendered = renderer_->RenderMember(member);
                        }
                    }
                    lock.lock();
                    if (++project->scans_done == project->scan_count) Complete(*project, lock);
                } else if (CanStartProject()) {
                    Project& started = window_.emplace_back();
                    started.index = current_ = next_++;
                    ++outlining_;
                    const std::size_t more = MoreWorkers();
                    lock.unlock();
                    for (std::size_t i = 0; i < more; ++i) StartWorker();
                    Outline(started);
                    lock.lock();
                } else if (next_ == projects_.size() && outlining_ == 0) {
                    return;  // what is left is being done
                } else {
                    ++idle_;
                    changed_.wait(lock);
                    --idle_;
                }
            }
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    Project* WithScanLeft() {
        for (Project& project : window_)
            if (project.outline && project.next_scan < project.scan_count) return &project;
        return nullptr;
    }

    bool CanStartProject() const {
        return next_ < projects_.size() && window_.size() < window_size_ &&
               waiting_bytes_ < kWaitingBytes;
    }

    static std::size_t OutputBytes(const FinishedProject& finished) {
        std::size_t bytes = finished.part.text.size();
        for (const std::string& cell : finished.part.cells) bytes += cell.size();
        return bytes;
    }

    // Under the lock, by a worker that has just taken a task: how many more
    // workers to start (counted in starting_ until each is listed).
    std::size_t MoreWorkers() {
        const std::size_t running = workers_.size() + starting_;
        if (stop_ || idle_ > 0 || running >= max_workers_) return 0;
        std::size_t waiting = 0;
        for (const Project& project : window_)
            if (project.outline) waiting += project.scan_count - project.next_scan;
        if (CanStartProject()) waiting += projects_.size() - next_;
        if (waiting <= starting_) return 0;  // the workers on their way take them
        const std::size_t more =
            std::min({std::size_t{2}, max_workers_ - running, waiting - starting_});
        starting_ += more;
        return more;
    }

    // Off the lock: starts a worker counted in starting_; when the system
    // grants no more threads, the workers there are do the work.
    void StartWorker() {
        std::optional<std::jthread> thread;
        try {
            thread.emplace([this] { Work(); });
        } catch (const std::system_error&) {
        }
        std::lock_guard lock(mutex_);
        --starting_;
        if (thread)
            workers_.push_back(std::move(*thread));
        else
            max_workers_ = workers_.size();
        changed_.notify_all();
    }

    // Reads a project file (off the lock, counted in outlining_ by the
    // caller); then its members are open to all.
    void Outline(Project& project) {
        const ProjectSource& source = projects_[project.index];
        std::optional<ProjectOutline> outline;
        std::optional<FinishedProject> failed;
        try {
            if (source.error) {
                failed = Finish(FailedProject(source.path, *source.error), renderer_);
            } else {
                const ProjectScope scope(source);
                outline.emplace(source.path);
            }
        } catch (...) {
            std::lock_guard lock(mutex_);
            --outlining_;
            throw;
        }
        std::unique_lock lock(mutex_);
        --outlining_;
        if (failed) {
            project.finished = std::move(failed);
        } else {
            project.outline = std::move(outline);
            project.scan_count = project.outline->ScanCount();
            if (project.scan_count == 0) {
                Complete(project, lock);
                return;
            }
        }
        changed_.notify_all();
    }

    // The last scan of a project is done: its report is finished off the
    // lock (nothing else touches the project meanwhile).
    void Complete(Project& project, std::unique_lock<std::mutex>& lock) {
        lock.unlock();
        FinishedProject finished = Finish(std::move(*project.outline).Finish(), renderer_);
        lock.lock();
        project.outline.reset();
        project.output_bytes = OutputBytes(finished);
        waiting_bytes_ += project.output_bytes;
        project.finished = std::move(finished);
        changed_.notify_all();
    }

    void Fail(std::exception_ptr failure) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = failure;
        changed_.notify_all();
    }

    const std::vector<ProjectSource>& projects_;
    std::size_t max_workers_;  // lowered when the system grants no more threads
    const std::size_t window_size_;
    const ReportPrinter* renderer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Project> window_;     // started, not yet taken, in list order
    std::size_t next_ = 0;           // the next project to start
    std::size_t current_ = 0;        // the last project started
    std::size_t outlining_ = 0;      // project files being read
    std::size_t waiting_bytes_ = 0;  // output of the finished projects in the window
    std::size_t idle_ = 0;           // workers waiting for a task
    std::size_t starting_ = 0;       // workers being started
    bool stop_ = false;
    std::exception_ptr failure_;
    std::vector<std::jthread> workers_;
};

// Runs task(i) for every i below count on up to workers threads (the
// calling thread among them); the first exception is rethrown here.
template <class Task>
void OnWorkers(std::size_t count, std::size_t workers, const Task& task) {
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::exception_ptr failure;
    auto work = [&] {
        try {
            for (std::size_t i = next++; i < count; i = next++) task(i);
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            next = count;
        }
    };
    {
        std::vector<std::jthread> helpers;
        const std::size_t wanted = std::min(workers, count);
        for (std::size_t i = 1; i < wanted; ++i) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // fewer helpers
            }
        }
        work();
    }
    if (failure) std::rethrow_exception(failure);
}

// The member files the walk found that no reported project lists, scanned
// in the order found (a file two directory arguments reach counts once).
// Done a block at a time, the real paths and the scans on the workers, so
// memory holds one block however many files were found.
void AddUnlistedFiles(const MemberFileList& member_files, std::size_t workers,
                      ReportSummary& summary) {
    constexpr std::size_t kBlock = 4096;
    auto disk_path = [](const MemberFileSource& file) -> const std::string& {
        return file.found_at.empty() ? file.path : file.found_at;
    };
    std::unordered_set<std::string> unlisted;
    std::vector<MemberFileSource> block;
    std::vector<std::string> real_paths;
    std::vector<std::size_t> to_scan;  // in block
    std::vector<std::optional<UnlistedFile>> scanned;
    for (std::size_t begin = 0; begin < member_files.size(); begin += kBlock) {
        const std::size_t count = std::min(kBlock, member_files.size() - begin);
        block.clear();
        for (std::size_t i = 0; i < count; ++i) block.push_back(member_files[begin + i]);
        real_paths.assign(count, std::string());
        OnWorkers(count, workers, [&](std::size_t i) {
            const MemberFileSource& file = block[i];
            real_paths[i] =
                platform::RealPath(disk_path(file), file.plain_entry ? platform::Seen::kPlainEntry
                                                                     : platform::Seen::kNothing);
        });
        to_scan.clear();
        for (std::size_t i = 0; i < count; ++i)
            if (!summary.Lists(real_paths[i]) && unlisted.insert(real_paths[i]).second)
                to_scan.push_back(i);
        scanned.assign(to_scan.size(), std::nullopt);
        OnWorkers(to_scan.size(), workers, [&](std::size_t i) {
            const MemberFileSource& file = block[to_scan[i]];
            scanned[i] = ScanUnlistedFile(file.path, std::move(real_paths[to_scan[i]]),
                                          disk_path(file), file.kind);
        });
        for (std::optional<UnlistedFile>& file : scanned) summary.AddUnlisted(std::move(*file));
    }
}

}  // namespace

unsigned DefaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

ReportSummary RunReport(const std::vector<ProjectSource>& projects, unsigned jobs,
                        ReportPrinter& printer, ReportWriter& out, ProgressListener* progress,
                        const MemberFileList& member_files) {
    ReportSummary summary;
    printer.Begin(out);
    const std::size_t max_workers = std::max(1u, jobs);
    // With one worker this thread renders each project while the worker
    // analyses the next one; with more, the worker that finishes a project
    // renders it.
    const ReportPrinter* renderer = max_workers > 1 ? &printer : nullptr;
    Scheduler scheduler(projects, max_workers, 2 * max_workers + 2, renderer);
    const bool pooled = !projects.empty() && scheduler.Start();

    try {
        for (std::size_t index = 0; index < projects.size();) {
            std::optional<FinishedProject> finished;
            if (!pooled) {
                // Without a single worker, this thread analyses each project itself.
                if (progress) progress->Update(index, projects.size(), projects[index].path);
                finished = Finish(Analyse(projects[index]), nullptr);
            } else {
                std::size_t current = 0;
                finished = scheduler.Take(index, current);
                if (progress) progress->Update(index, projects.size(), projects[current].path);
                if (!finished) continue;
            }
            summary.Add(std::move(finished->tally));
            if (finished->report) finished->part = printer.Render(std::move(*finished->report));
            printer.Project(finished->part, out);
            ++index;
        }
    } catch (...) {
        scheduler.Stop();
        if (progress) progress->Finish();
        throw;  // the workers are joined on the way out
    }
    if (progress) progress->Finish();
    // Every project is known now: the member files none of them lists.
    AddUnlistedFiles(member_files, max_workers, summary);
    printer.End(summary, out);
    return summary;
}

}  // namespace larkspan::cli
