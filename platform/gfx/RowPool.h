// A small pool of worker threads that shares the bands of one draw between the cores.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zb::gfx {

class RowPool {
public:
    RowPool();
    ~RowPool();
    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;

    // Threads that take part in a run, the caller included (0: one per hardware thread).
    void SetThreads(int n);
    int Threads() const { return threads_; }

    // Calls task(i, user) for every i in [0, count) on the pool and the calling thread; returns when all are done.
    // Which thread runs which index is not fixed, so tasks must not depend on it.
    using Task = void (*)(int index, void* user);
    void Run(int count, Task task, void* user);

private:
    void Work();
    // Claims and runs indices of the current run until none are left.
    void Help();
    void StopWorkers();

    int threads_ = 1;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> generation_{0};  // bumped for every run (under mutex_), wakes the workers
    int sleepers_ = 0;                     // workers waiting on wake_ (guarded by mutex_)
    // The current run: its index count (high 32 bits) and the next index to claim (low 32 bits).
    // A claim below the count belongs to a run still going (the caller waits for every claimed
    // index), so the task and user below are that run's.
    std::atomic<uint64_t> run_{0};
    Task task_ = nullptr;
    void* user_ = nullptr;
    std::atomic<int> done_{0};
};

} // namespace zb::gfx
