// The worker pool of the software device: a run hands out indices until all are taken, and the
// caller waits only for the indices being worked on, not for every worker to wake.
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

void RowPool::Help() {
    for (;;) {
        uint64_t claim = run_.fetch_add(1, std::memory_order_acquire);
        uint32_t index = uint32_t(claim), count = uint32_t(claim >> 32);
        if (index >= count) return;
        task_(int(index), user_);
        done_.fetch_add(1, std::memory_order_release);
    }
}

void RowPool::Work() {
    uint32_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
        }
        Help();
    }
}

void RowPool::Run(int count, Task task, void* user) {
    if (count <= 0) return;
    if (threads_ <= 1 || count == 1) {
        for (int i = 0; i < count; ++i) task(i, user);
        return;
    }
    while (int(workers_.size()) < threads_ - 1) workers_.emplace_back([this] { Work(); });
    task_ = task;
    user_ = user;
    done_.store(0, std::memory_order_relaxed);
    run_.store(uint64_t(uint32_t(count)) << 32, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
    }
    wake_.notify_all();
    Help();
    while (done_.load(std::memory_order_acquire) < count) std::this_thread::yield();
}

} // namespace zb::gfx

