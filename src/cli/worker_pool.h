// Threads kept for a whole report and lent to one job after another: the
// walk of the folders, the analysis of the projects, the files in no
// project. Each thread is started once per run (a start costs the starting
// thread some 70 us and the new one a fresh heap), and a job that finds
// threads idle hands them its work at once.
//
//   WorkerPool pool(15);
//   RunOnPool(&pool, 14, [&] { ... });  // here and on up to 14 more threads
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace larkspan::cli {

class WorkerPool {
  public:
    // At most most threads, started as work comes (or by Prestart).
    explicit WorkerPool(std::size_t most);
    // Waits for the work posted, then ends the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs work once on a thread of the pool and returns at once: on an idle
    // thread, one being started, or a new one while fewer than most exist;
    // else on the first to be done with the work it has. False when the pool
    // has no thread and the system grants none: the caller does the work
    // itself. Work must not throw.
    bool Post(std::function<void()> work);

    // Starts up to count more threads in the background, each new one
    // starting up to two others, so a job about to want them all finds them
    // soon without waiting for their starts on its own thread.
    void Prestart(std::size_t count);

  private:
    // Off the lock: a thread for the pool, counted in starting_ until it
    // serves; false when the system grants none.
    bool StartThread();
    // A thread's loop: starts the threads still wanted, then runs posted work
    // until the pool ends.
    void Serve();

    const std::size_t most_;
    std::mutex mutex_;
    std::condition_variable posted_;           // work for an idle thread
    std::condition_variable settled_;          // a start is over
    std::deque<std::function<void()>> queue_;  // posted, waiting for a thread
    std::size_t idle_ = 0;                     // threads waiting for work
    std::size_t starting_ = 0;                 // counted, not yet serving
    std::size_t to_start_ = 0;                 // wanted by Prestart, not yet begun
    bool refused_ = false;                     // the system granted no more threads
    bool ending_ = false;
    std::vector<std::jthread> threads_;
};

// Runs work on the calling thread and on up to helpers threads of the pool
// at once (fewer when the pool has no more to give, none when pool is null)
// and returns when every call begun has returned. Work takes tasks until
// none is left, so a helper that comes after the calling thread's call has
// returned has nothing to do and does not call it. Work must not throw.
void RunOnPool(WorkerPool* pool, std::size_t helpers, const std::function<void()>& work);

}  // namespace larkspan::cli
