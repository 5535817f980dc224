#include "cli/worker_pool.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace larkspan::cli {

WorkerPool::WorkerPool(std::size_t most) : most_(most) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        starting_ -= to_start_;  // not begun: never will be
        to_start_ = 0;
    }
    posted_.notify_all();
    // A thread being started is joined too, once it is listed.
    for (;;) {
        std::vector<std::jthread> joining;
        {
            std::unique_lock lock(mutex_);
            settled_.wait(lock, [&] { return starting_ == 0; });
            joining.swap(threads_);
        }
        if (joining.empty()) return;
    }
}

bool WorkerPool::Post(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    if (ending_) return false;
    const bool can_start = !refused_ && threads_.size() + starting_ < most_;
    if (can_start && idle_ + starting_ <= queue_.size()) {
        ++starting_;
        lock.unlock();
        const bool started = StartThread();
        lock.lock();
        if (!started && threads_.empty()) return false;
    } else if (threads_.empty() && starting_ == 0) {
        return false;
    }
    queue_.push_back(std::move(work));
    lock.unlock();
    posted_.notify_one();
    return true;
}

void WorkerPool::Prestart(std::size_t count) {
    {
        std::lock_guard lock(mutex_);
        if (ending_ || refused_) return;
        const std::size_t planned = threads_.size() + starting_;
        count = std::min(count, most_ > planned ? most_ - planned : 0);
        if (count == 0) return;
        starting_ += count;
        to_start_ += count - 1;  // the first started starts them, two each
    }
    StartThread();
}

bool WorkerPool::StartThread() {
    std::optional<std::jthread> thread;
    try {
        thread.emplace([this] { Serve(); });
    } catch (const std::system_error&) {
    }
    std::unique_lock lock(mutex_);
    if (thread) {
        threads_.push_back(std::move(*thread));
        return true;
    }
    // The system grants no more threads: those still wanted are given up.
    refused_ = true;
    starting_ -= 1 + to_start_;
    to_start_ = 0;
    settled_.notify_all();
    // Work posted for a thread that will not come, when no other will take
    // it, runs here.
    while (!queue_.empty() && threads_.empty() && starting_ == 0) {
        std::function<void()> work = std::move(queue_.back());
        queue_.pop_back();
        lock.unlock();
        work();
        lock.lock();
    }
    return false;
}

void WorkerPool::Serve() {
    std::size_t more = 0;
    {
        std::lock_guard lock(mutex_);
        more = std::min<std::size_t>(2, to_start_);
        to_start_ -= more;
    }
    for (std::size_t i = 0; i < more; ++i) StartThread();
    std::unique_lock lock(mutex_);
    --starting_;
    settled_.notify_all();
    for (;;) {
        if (!queue_.empty()) {
            std::function<void()> work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            work();
            work = nullptr;  // what it holds goes before the thread waits
            lock.lock();
        } else if (ending_) {
            return;
        } else {
            ++idle_;
            posted_.wait(lock);
            --idle_;
        }
    }
}

void RunOnPool(WorkerPool* pool, std::size_t helpers, const std::function<void()>& work) {
    // Shared with the work posted, which may start after this returns: work
    // has then run out (the calling thread's call has returned), and a late
    // helper leaves without it.
    struct Helpers {
        std::mutex mutex;
        std::condition_variable returned;
        std::size_t running = 0;
        bool closed = false;
    };
    const auto shared = std::make_shared<Helpers>();
    for (std::size_t i = 0; pool != nullptr && i < helpers; ++i) {
        const bool posted = pool->Post([shared, &work] {
            {
                std::lock_guard lock(shared->mutex);
                if (shared->closed) return;
                ++shared->running;
            }
            work();
            std::lock_guard lock(shared->mutex);
            if (--shared->running == 0) shared->returned.notify_all();
        });
        if (!posted) break;
    }
    work();
    std::unique_lock lock(shared->mutex);
    shared->closed = true;
    shared->returned.wait(lock, [&] { return shared->running == 0; });
}

}  // namespace larkspan::cli
