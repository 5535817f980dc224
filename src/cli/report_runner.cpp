#include "cli/report_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cli/worker_pool.h"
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

// What report holds besides is left in it, for the caller to free.
FinishedProject Finish(ProjectReport& report, const ReportPrinter* renderer, ProjectPlace place) {
    FinishedProject finished;
    finished.tally = TallyProject(report);
    if (renderer != nullptr)
        finished.part = renderer->Render(std::move(report), place);
    else
        finished.report = std::move(report);
    return finished;
}
FinishedProject Finish(ProjectReport&& report, const ReportPrinter* renderer, ProjectPlace place) {
    return Finish(report, renderer, place);
}

// Where a file the walk found is on disk.
const std::string& DiskPath(const MemberFileSource& file) {
    return file.found_at.empty() ? file.path : file.found_at;
}

// The real path of a file the walk found: told by the walk, or looked up.
std::string FoundRealPath(MemberFileSource file) {
    return file.real_path.empty() ? platform::RealPath(DiskPath(file)) : std::move(file.real_path);
}

// The real paths of a block of the files the walk found, worked out a few at
// a time by any worker that has nothing else to do (they need no project),
// and the rest on all the workers when they are wanted.
class FoundRealPaths {
  public:
    FoundRealPaths(const MemberFileList& files, std::size_t begin, std::size_t count)
        : files_(files), begin_(begin), paths_(count), digests_(count) {}

    // Works out a few more, on any thread; false when each is taken.
    bool RunSome() {
        constexpr std::size_t kFew = 16;
        const std::size_t first = next_.fetch_add(kFew);
        if (first >= paths_.size()) return false;
        const std::size_t last = std::min(first + kFew, paths_.size());
        std::exception_ptr failure;
        try {
            for (std::size_t i = first; i < last; ++i) {
                paths_[i] = FoundRealPath(files_[begin_ + i]);
                digests_[i] = ListedFiles::DigestOf(paths_[i]);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        if (failure && !failure_) failure_ = failure;
        done_ += last - first;
        if (done_ == paths_.size()) all_done_.notify_all();
        return true;
    }

    // Works out the rest on up to workers threads (the calling one among
    // them) and waits for any taken elsewhere; the first failure is
    // rethrown here.
    std::vector<std::string>& Complete(WorkerPool* pool, std::size_t workers) {
        // Mostly each is taken by now: then no worker is woken for nothing
        // (waking them and waiting for them took some 0.2 ms with 15).
        if (next_.load() < paths_.size())
            RunOnPool(pool, workers - 1, [this] {
                while (RunSome()) {
                }
            });
        std::unique_lock lock(mutex_);
        all_done_.wait(lock, [&] { return done_ == paths_.size(); });
        if (failure_) std::rethrow_exception(failure_);
        return paths_;
    }
    // Their digests, for the summary's look-up (valid once Complete returned).
    const std::vector<ListedFiles::Slot>& Digests() const { return digests_; }

  private:
    const MemberFileList& files_;
    const std::size_t begin_;
    std::vector<std::string> paths_;  // of files begin_, begin_ + 1, ...
    // And their digests, worked out with them: at the end only looked up
    // (hashing 2,000 paths there took 0.2 ms).
    std::vector<ListedFiles::Slot> digests_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable all_done_;
    std::size_t done_ = 0;
    std::exception_ptr failure_;
};

// The work of a report on a pool of workers. A project is read first (its
// project file: settings, lists, members), then each of its members is
// scanned as a task of its own, so the workers share a large project.
// Members of earlier projects go first. At most window projects are
// between being started and being taken by the writing thread: memory stays
// bounded however long the list.
//
// What the projects in the window hold is counted in bytes: the members'
// output rendered on the workers, then each finished project's output (or
// its report, for a printer that renders on the writing thread). While that
// passes kHeldBytes, no further project is started until the writing thread
// has taken some: the workers help with the projects started instead, and
// memory stays flat however large each project's output.
//
// Workers (threads of the pool) are put to work as the work needs them, up
// to max_workers: one at first, then whenever a worker takes a task while
// more wait and no worker is idle, up to two more (so their number doubles
// while the work lasts), never more than the tasks waiting. A small report
// therefore starts few threads (each costs about a tenth of the start-up of
// a small report), a large one all of them within a few tasks.
//
// A worker with nothing to do meanwhile works out real paths of the files
// the walk found (spare), which the end of the report wants.
class Scheduler {
  public:
    static constexpr std::size_t kHeldBytes = std::size_t{4} << 20;

    Scheduler(const ProjectList& projects, WorkerPool& pool, std::size_t max_workers,
              std::size_t window, const ReportPrinter* renderer, FoundRealPaths* spare)
        : projects_(projects),
          pool_(pool),
          max_workers_(max_workers),
          window_size_(std::max<std::size_t>(1, window)),
          renderer_(renderer),
          spare_(spare) {}

    ~Scheduler() { Join(); }

    // Puts the first worker to work; false when the system grants none.
    bool Start() {
        {
            std::lock_guard lock(mutex_);
            if (max_workers_ == 0) return false;
            ++starting_;
            ++workers_;
        }
        StartWorker();
        std::lock_guard lock(mutex_);
        return workers_ > 0;
    }

    void Stop() {
        std::lock_guard lock(mutex_);
        stop_ = true;
        work_.notify_all();
        writer_.notify_all();
    }

    // Stops the run and waits until no worker works for it.
    void Join() {
        Stop();
        std::unique_lock lock(mutex_);
        writer_.wait(lock, [&] { return workers_ == 0; });
    }

    // Waits until the project at index is done (or a worker failed), waking
    // up now and then so progress can be drawn; current is the last project
    // started. The done projects right after it are taken with it, up to
    // kTakenBytes of them, and handed out by the next calls without the
    // lock: when the writing thread is behind, it takes the lock once for
    // several projects instead of queueing behind the workers for each.
    std::optional<FinishedProject> Take(std::size_t index, std::size_t& current) {
        if (taken_.empty()) TakeDone(current);
        current = current_seen_;
        if (taken_.empty() || taken_.front().index != index) return std::nullopt;
        std::optional<FinishedProject> project = std::move(taken_.front().project);
        taken_.pop_front();
        return project;
    }

    // On the writing thread, a project just written: a large part (many
    // pieces, made on many threads) is freed by a worker with nothing else
    // to do, counted in what the window holds until then (freeing the
    // 2,400 pieces of a project of 1,200 members took the writing thread
    // 0.7 to 1.9 ms, while the projects behind it waited), a small one here.
    void Discard(FinishedProject&& written) {
        constexpr std::size_t kManyPieces = 128;
        if (written.part.pieces.size() < kManyPieces) return;
        const std::size_t bytes = HeldBytesOf(written);
        std::lock_guard lock(mutex_);
        held_bytes_ += bytes;
        garbage_.push_back({bytes, std::move(written)});
        WakeWorkers();
    }

  private:
    // What the projects taken at once but not yet handed out may hold.
    static constexpr std::size_t kTakenBytes = std::size_t{64} << 10;

    struct TakenProject {
        std::size_t index;
        FinishedProject project;
    };

    // On the writing thread: waits for the window's first project, then
    // takes it and the done ones after it.
    void TakeDone(std::size_t& current) {
        std::unique_lock lock(mutex_);
        writer_waiting_ = true;
        writer_.wait_for(lock, std::chrono::milliseconds(100), [&] {
            return failure_ || (!window_.empty() && window_.front().finished.has_value());
        });
        writer_waiting_ = false;
        current = current_seen_ = current_;
        if (failure_) std::rethrow_exception(failure_);
        std::size_t bytes = 0;
        while (!window_.empty() && window_.front().finished &&
               (taken_.empty() || bytes + window_.front().held_bytes <= kTakenBytes)) {
            Project& first = window_.front();
            bytes += first.held_bytes;
            held_bytes_ -= first.held_bytes;
            taken_.push_back({first.index, std::move(*first.finished)});
            window_.pop_front();
        }
        if (!taken_.empty()) WakeWorkers();  // room in the window
    }

    struct Project {
        std::size_t index = 0;
        std::optional<ProjectOutline> outline;  // once read
        // Its scans, counted once read: the outline itself is not looked at
        // under the lock, since its last scan finishes it off the lock.
        std::size_t scan_count = 0;
        std::size_t next_scan = 0;
        std::size_t scans_done = 0;
        std::optional<FinishedProject> finished;
        // Its members' rendered output, then its finished output or report,
        // counted in held_bytes_.
        std::size_t held_bytes = 0;
    };

    // A worker's loop: runs tasks until none is left or the run stops.
    void Work() {
        {
            std::lock_guard lock(mutex_);
            --starting_;
        }
        try {
            std::unique_lock lock(mutex_);
            while (!stop_ && !failure_) {
                if (Project* project = WithScanLeft()) {
                    const std::size_t first = project->next_scan;
                    const std::size_t count = ScansAtOnce(*project);
                    project->next_scan += count;
                    const std::size_t more = MoreWorkers();
                    lock.unlock();
                    for (std::size_t i = 0; i < more; ++i) StartWorker();
                    std::size_t rendered = 0;
                    {
                        const ProjectScope scope(projects_[project->index]);
                        for (std::size_t scan = first; scan < first + count; ++scan) {
                            project->outline->Scan(scan);
                            if (renderer_ != nullptr) {
                                MemberReport& member = project->outline->ScannedMember(scan);
                                member.rendered = renderer_->RenderMember(member);
                                rendered += member.rendered.capacity();
                            }
                        }
                    }
                    lock.lock();
                    project->held_bytes += rendered;
                    held_bytes_ += rendered;
                    project->scans_done += count;
                    if (project->scans_done == project->scan_count) Complete(*project, lock);
                } else if (CanStartProject()) {
                    Project& started = window_.emplace_back();
                    started.index = current_ = next_++;
                    ++outlining_;
                    const std::size_t more = MoreWorkers();
                    lock.unlock();
                    for (std::size_t i = 0; i < more; ++i) StartWorker();
                    Outline(started);
                    lock.lock();
                } else if (!garbage_.empty()) {
                    Garbage dead = std::move(garbage_.front());
                    garbage_.pop_front();
                    lock.unlock();
                    dead.project = FinishedProject();
                    lock.lock();
                    held_bytes_ -= dead.bytes;
                    WakeWorkers();  // room in the window
                } else if (spare_ != nullptr && !spare_done_) {
                    lock.unlock();
                    const bool more = spare_->RunSome();
                    lock.lock();
                    if (!more) spare_done_ = true;
                } else if (next_ == projects_.size() && outlining_ == 0) {
                    break;  // what is left is being done
                } else {
                    ++idle_;
                    work_.wait(lock);
                    --idle_;
                }
            }
        } catch (...) {
            Fail(std::current_exception());
        }
        std::lock_guard lock(mutex_);
        --workers_;
        writer_.notify_all();  // for Join
    }

    Project* WithScanLeft() {
        for (Project& project : window_)
            if (project.outline && project.next_scan < project.scan_count) return &project;
        return nullptr;
    }

    // How many of a project's scans a worker takes at once: several while
    // many are left (fewer turns of the lock, which the workers share), one
    // at a time towards the end, so that the last ones still spread.
    std::size_t ScansAtOnce(const Project& project) const {
        constexpr std::size_t kMost = 8;
        const std::size_t left = project.scan_count - project.next_scan;
        return std::clamp<std::size_t>(left / (2 * std::max<std::size_t>(1, max_workers_)), 1,
                                       kMost);
    }

    bool CanStartProject() const {
        return next_ < projects_.size() && window_.size() < window_size_ &&
               held_bytes_ < kHeldBytes;
    }

    static std::size_t HeldBytesOf(const FinishedProject& finished) {
        std::size_t bytes = finished.part.text.capacity();
        for (const std::string& piece : finished.part.pieces) bytes += piece.capacity();
        for (const std::string& cell : finished.part.cells) bytes += cell.capacity();
        if (finished.part.share) bytes += finished.part.share->HeldBytes();
        if (finished.part.report) bytes += HeldBytes(*finished.part.report);
        if (finished.report) bytes += HeldBytes(*finished.report);
        return bytes;
    }

    // Under the lock, by a worker that has just taken a task: how many more
    // workers to start (counted in workers_, and in starting_ until each
    // works).
    std::size_t MoreWorkers() {
        const std::size_t running = workers_;
        if (stop_ || idle_ > 0 || running >= max_workers_) return 0;
        std::size_t waiting = 0;
        for (const Project& project : window_)
            if (project.outline) waiting += project.scan_count - project.next_scan;
        if (CanStartProject()) waiting += projects_.size() - next_;
        if (waiting <= starting_) return 0;  // the workers on their way take them
        const std::size_t more =
            std::min({std::size_t{2}, max_workers_ - running, waiting - starting_});
        starting_ += more;
        workers_ += more;
        return more;
    }

    // Off the lock: puts a worker counted in workers_ and starting_ to work;
    // when the pool has no more threads to give, the workers there are do
    // the work.
    void StartWorker() {
        if (pool_.Post([this] { Work(); })) return;
        std::lock_guard lock(mutex_);
        --starting_;
        --workers_;
        max_workers_ = workers_;
        writer_.notify_all();
    }

    // Reads a project file (off the lock, counted in outlining_ by the
    // caller); then its members are open to all.
    void Outline(Project& project) {
        const ProjectSource& source = projects_[project.index];
        std::optional<ProjectOutline> outline;
        std::optional<FinishedProject> failed;
        try {
            if (source.error) {
                failed =
                    Finish(FailedProject(source.path, *source.error), renderer_, PlaceOf(project));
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
        if (next_ == projects_.size() && outlining_ == 0) work_.notify_all();  // none to start
        if (failed) {
            project.held_bytes = HeldBytesOf(*failed);
            held_bytes_ += project.held_bytes;
            project.finished = std::move(failed);
            Finished(project);
        } else {
            project.outline = std::move(outline);
            project.scan_count = project.outline->ScanCount();
            if (project.scan_count == 0) {
                Complete(project, lock);
                return;
            }
            WakeWorkers();  // its scans
        }
    }

    // The last scan of a project is done: its report is finished off the
    // lock (nothing else touches the project meanwhile). It is rendered here,
    // unless it is a small one the writing thread waits for: then that
    // thread renders it, as it would only wait (so the render of many small
    // projects moves to the writing thread as far as it keeps up, and to the
    // workers beyond). The model is freed once the part is on its way: the
    // writing thread need not wait for that (which a large project's would
    // make it, were it rendered there).
    void Complete(Project& project, std::unique_lock<std::mutex>& lock) {
        constexpr std::size_t kSmallProject = 16;  // members
        const bool to_writer =
            writer_waiting_ && &project == &window_.front() && project.scan_count <= kSmallProject;
        lock.unlock();
        ProjectReport report = std::move(*project.outline).Finish();
        FinishedProject finished =
            Finish(report, to_writer ? nullptr : renderer_, PlaceOf(project));
        lock.lock();
        project.outline.reset();
        held_bytes_ -= project.held_bytes;  // the rendered members are in the output now
        project.held_bytes = HeldBytesOf(finished);
        held_bytes_ += project.held_bytes;
        project.finished = std::move(finished);
        Finished(project);
        lock.unlock();
        report = ProjectReport();
        lock.lock();
    }

    // Under the lock, a project just finished: the writing thread may take
    // it, and what it holds now may leave room for another.
    void Finished(const Project& project) {
        if (&project == &window_.front()) writer_.notify_one();
        WakeWorkers();
    }

    // Under the lock, after the tasks changed: wakes as many idle workers as
    // there are tasks for them. (Each thread waits on a condition of its
    // kind: woken all at every change, the workers queued for the lock, and
    // the writing thread behind them.)
    void WakeWorkers() {
        if (idle_ == 0) return;
        std::size_t tasks = 0;
        for (const Project& project : window_) {
            if (project.outline) tasks += project.scan_count - project.next_scan;
            if (tasks >= idle_) break;
        }
        if (CanStartProject())
            tasks += std::min(projects_.size() - next_, window_size_ - window_.size());
        tasks += garbage_.size();
        if (tasks >= idle_) {
            work_.notify_all();
            return;
        }
        for (std::size_t i = 0; i < tasks; ++i) work_.notify_one();
    }

    ProjectPlace PlaceOf(const Project& project) const {
        return {.index = project.index, .count = projects_.size()};
    }

    void Fail(std::exception_ptr failure) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = failure;
        work_.notify_all();
        writer_.notify_all();
    }

    const ProjectList& projects_;
    WorkerPool& pool_;
    std::size_t max_workers_;  // lowered when the pool grants no more threads
    const std::size_t window_size_;
    const ReportPrinter* renderer_;
    FoundRealPaths* spare_;
    bool spare_done_ = false;  // each of spare_'s paths taken
    std::mutex mutex_;
    std::condition_variable work_;    // idle workers wait for tasks
    std::condition_variable writer_;  // Take and Join wait
    std::deque<Project> window_;      // started, not yet taken, in list order
    std::deque<TakenProject> taken_;  // by the writing thread, not yet handed out
    struct Garbage {
        std::size_t bytes;  // counted in held_bytes_
        FinishedProject project;
    };
    std::deque<Garbage> garbage_;   // written, for a worker to free
    std::size_t current_seen_ = 0;  // current_ when the writing thread last took
    std::size_t next_ = 0;          // the next project to start
    std::size_t current_ = 0;       // the last project started
    std::size_t outlining_ = 0;     // project files being read
    std::size_t held_bytes_ = 0;    // by the projects in the window
    std::size_t idle_ = 0;          // workers waiting for a task
    bool writer_waiting_ = false;   // in Take, for the window's first project
    std::size_t starting_ = 0;      // workers posted to the pool, not yet working
    std::size_t workers_ = 0;       // posted and not yet done
    bool stop_ = false;
    std::exception_ptr failure_;
};

// Runs task(i) for every i below count on up to workers threads (the
// calling thread among them, the others from the pool); the first
// exception is rethrown here.
template <class Task>
void OnWorkers(WorkerPool* pool, std::size_t count, std::size_t workers, const Task& task) {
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
    RunOnPool(pool, std::min(workers, count) - std::min<std::size_t>(1, count), work);
    if (failure) std::rethrow_exception(failure);
}

// The found files whose real paths are worked out at a time: memory holds
// one block of them however many files were found.
constexpr std::size_t kFoundBlock = 4096;

// The member files the walk found that no reported project lists, scanned
// in the order found (a file two directory arguments reach counts once).
// Done a block at a time, the real paths and the scans on the workers; the
// first block's real paths are mostly worked out by then (first).
void AddUnlistedFiles(const MemberFileList& member_files, WorkerPool* pool, std::size_t workers,
                      FoundRealPaths& first, ReportSummary& summary) {
    std::unordered_set<std::string> unlisted;
    std::vector<std::size_t> to_scan;  // in the block
    std::vector<std::optional<UnlistedFile>> scanned;
    for (std::size_t begin = 0; begin < member_files.size(); begin += kFoundBlock) {
        const std::size_t count = std::min(kFoundBlock, member_files.size() - begin);
        std::optional<FoundRealPaths> later;
        FoundRealPaths& found = begin == 0 ? first : later.emplace(member_files, begin, count);
        std::vector<std::string>& real_paths = found.Complete(pool, workers);
        to_scan.clear();
        for (std::size_t i = 0; i < count; ++i)
            if (!summary.Lists(found.Digests()[i]) && unlisted.insert(real_paths[i]).second)
                to_scan.push_back(i);
        scanned.assign(to_scan.size(), std::nullopt);
        OnWorkers(pool, to_scan.size(), workers, [&](std::size_t i) {
            // Made for the files scanned only: most found files are listed.
            const MemberFileSource file = member_files[begin + to_scan[i]];
            scanned[i] = ScanUnlistedFile(file.path, std::move(real_paths[to_scan[i]]),
                                          DiskPath(file), file.kind);
        });
        for (std::optional<UnlistedFile>& file : scanned) summary.AddUnlisted(std::move(*file));
    }
}

}  // namespace

unsigned DefaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

ReportSummary RunReport(const ProjectList& projects, unsigned jobs, ReportPrinter& printer,
                        ReportWriter& out, ProgressListener* progress,
                        const MemberFileList& member_files, WorkerPool* pool) {
    ReportSummary summary;
    printer.Begin(out);
    const std::size_t max_workers = std::max(1u, jobs);
    std::optional<WorkerPool> own_pool;
    if (pool == nullptr) pool = &own_pool.emplace(max_workers);
    FoundRealPaths first_found(member_files, 0, std::min(kFoundBlock, member_files.size()));
    {
        // With one worker this thread renders each project while the worker
        // analyses the next one; with more, the worker that finishes a
        // project renders it.
        const ReportPrinter* renderer = max_workers > 1 ? &printer : nullptr;
        // Room for four projects a worker: with many small projects, those
        // done wait for a slow one before them, and the workers idled with
        // room for two (3,000 projects of 3 members, 15 workers: 17 % slower).
        Scheduler scheduler(projects, *pool, max_workers, 4 * max_workers + 2, renderer,
                            &first_found);
        const bool pooled = !projects.empty() && scheduler.Start();

        try {
            for (std::size_t index = 0; index < projects.size();) {
                std::optional<FinishedProject> finished;
                if (!pooled) {
                    // Without a single worker, this thread analyses each project itself.
                    if (progress) progress->Update(index, projects.size(), projects[index].path);
                    finished = Finish(Analyse(projects[index]), nullptr, {});
                } else {
                    std::size_t current = 0;
                    finished = scheduler.Take(index, current);
                    if (progress) progress->Update(index, projects.size(), projects[current].path);
                    if (!finished) continue;
                }
                summary.Add(std::move(finished->tally));
                if (finished->report)
                    finished->part = printer.Render(std::move(*finished->report),
                                                    {.index = index, .count = projects.size()});
                printer.Project(finished->part, out);
                if (pooled) scheduler.Discard(std::move(*finished));
                ++index;
            }
        } catch (...) {
            scheduler.Stop();
            if (progress) progress->Finish();
            throw;  // the workers are joined on the way out
        }
        if (progress) progress->Finish();
    }
    // Every project is known now: the member files none of them lists.
    AddUnlistedFiles(member_files, pool, max_workers, first_found, summary);
    printer.End(summary, out);
    return summary;
}

}  // namespace larkspan::cli
