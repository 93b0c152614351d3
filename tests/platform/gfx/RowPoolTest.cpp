// The worker pool: every index of a run is done exactly once, on more than one thread when asked.
#include "platform/gfx/RowPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

using zb::gfx::RowPool;

namespace {

struct Hits {
    std::vector<std::atomic<int>> count;
    explicit Hits(int n) : count(size_t(n)) {}
};

void Hit(int i, void* user) { static_cast<Hits*>(user)->count[size_t(i)].fetch_add(1); }

TEST(RowPool, RunsEveryIndexExactlyOnce) {
    struct Case {
        int threads, count;
    } cases[] = {{1, 5}, {4, 0}, {4, 1}, {4, 3}, {4, 64}, {7, 1000}};
    RowPool pool;
    for (const Case& c : cases) {
        pool.SetThreads(c.threads);
        EXPECT_EQ(pool.Threads(), c.threads);
        for (int run = 0; run < 3; ++run) {  // the pool is reused between runs
            Hits hits(c.count);
            pool.Run(c.count, Hit, &hits);
            for (int i = 0; i < c.count; ++i)
                ASSERT_EQ(hits.count[size_t(i)].load(), 1) << c.threads << " threads, index " << i << ", run " << run;
        }
    }
    pool.SetThreads(0);
    EXPECT_GE(pool.Threads(), 1);  // one per hardware thread
}

struct Seen {
    std::mutex m;
    std::set<std::thread::id> ids;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
};

// Notes its thread, then holds its index until a second thread has joined in (or a deadline passes),
// so a pool that ran everything on the caller cannot pass by luck of timing.
void Note(int, void* user) {
    auto* s = static_cast<Seen*>(user);
    {
        std::lock_guard<std::mutex> lock(s->m);
        s->ids.insert(std::this_thread::get_id());
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(s->m);
            if (s->ids.size() >= 2) return;
        }
        if (std::chrono::steady_clock::now() > s->deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(RowPool, SharesARunBetweenThreads) {
    RowPool pool;
    pool.SetThreads(3);
    Seen seen;
    pool.Run(40, Note, &seen);
    EXPECT_GE(seen.ids.size(), 2u);
    pool.SetThreads(1);
    Seen alone;
    alone.deadline = std::chrono::steady_clock::now();
    pool.Run(5, Note, &alone);
    EXPECT_EQ(alone.ids.size(), 1u);
    EXPECT_EQ(*alone.ids.begin(), std::this_thread::get_id());
}

#if defined(__linux__)
// A process kept to a few processors gets one thread per processor it may use, not per processor
// of the machine: the extra workers would only spin in turn with the thread that draws.
TEST(RowPool, DefaultThreadsFollowTheProcessorsAllowed) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::vector<int> cpus;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &allowed)) cpus.push_back(i);
    for (size_t keep : {size_t(1), size_t(2)}) {
        if (keep > cpus.size()) continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < keep; ++i) CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
        RowPool pool;
        int fresh = pool.Threads();
        pool.SetThreads(5);
        pool.SetThreads(0);
        int reset = pool.Threads();
        sched_setaffinity(0, sizeof(allowed), &allowed);
        EXPECT_EQ(fresh, int(keep));
        EXPECT_EQ(reset, int(keep));
    }
}
#endif

} // namespace
