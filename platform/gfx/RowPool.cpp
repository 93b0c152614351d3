// The worker pool of the software device: a run hands out indices until all are taken.
#include "platform/gfx/RowPool.h"

#include <algorithm>

namespace zb::gfx {

namespace {
int HardwareThreads() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(std::min(n, 64u));
}
} // namespace

RowPool::RowPool() { threads_ = HardwareThreads(); }

RowPool::~RowPool() { StopWorkers(); }

void RowPool::SetThreads(int n) {
    n = n <= 0 ? HardwareThreads() : std::min(n, 64);
    if (n == threads_) return;
    StopWorkers();
    threads_ = n;
}

void RowPool::StopWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    stop_ = false;
}

void RowPool::RunIndices() {
    for (;;) {
        int i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_) return;
        task_(i, user_);
    }
}

void RowPool::Work() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        lock.unlock();
        RunIndices();
        lock.lock();
        if (--busy_ == 0) done_.notify_all();
    }
}

void RowPool::Run(int count, Task task, void* user) {
    if (count <= 0) return;
    if (threads_ <= 1 || count == 1) {
        for (int i = 0; i < count; ++i) task(i, user);
        return;
    }
    while (int(workers_.size()) < threads_ - 1) workers_.emplace_back([this] { Work(); });
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = task;
        user_ = user;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        busy_ = int(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    RunIndices();
    // Every worker leaves the run before the next one may change the task.
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
}

} // namespace zb::gfx
