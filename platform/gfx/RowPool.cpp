// The worker pool of the software device: a run hands out indices until all are taken, and the
// caller waits only for the indices being worked on, not for every worker to wake.
#include "platform/gfx/RowPool.h"

#include <algorithm>
#include <chrono>

#if defined(__linux__)
#include <sched.h>
#endif

namespace zb::gfx {

namespace {
// The processors this process may run on: more workers than that only take turns on them,
// spinning while the thread that draws waits for its time slice.
int HardwareThreads() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return std::min(CPU_COUNT(&set), 64);
#endif
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(std::min(n, 64u));
}
// A worker waits for the next run with a few thousand pauses (a run that follows at once), then by
// giving up its time slice for up to kSpin, then asleep.
constexpr int kPauses = 2000;
constexpr std::chrono::microseconds kSpin{2000};

// A short wait inside a spin loop.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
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
        // Draws come in quick succession within a frame: look for the next run for a moment
        // before going to sleep, which a busy machine can take long to wake from.
        auto start = std::chrono::steady_clock::now();
        for (int i = 1; generation_.load(std::memory_order_acquire) == seen && !stop_.load(std::memory_order_relaxed);
             ++i) {
            if (i < kPauses) {
                Pause();
                continue;
            }
            std::this_thread::yield();
            if (std::chrono::steady_clock::now() - start >= kSpin) break;
        }
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++sleepers_;
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            --sleepers_;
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
    bool sleeping;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
        sleeping = sleepers_ > 0;
    }
    if (sleeping) wake_.notify_all();
    Help();
    while (done_.load(std::memory_order_acquire) < count) std::this_thread::yield();
}

} // namespace zb::gfx

