// Tests of CThread and Mutex that rely on ordering, never on timing.
#include <gtest/gtest.h>

#include <atomic>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "runner/core/Platform/Mutex.h"
#include "runner/core/Platform/Thread.h"

namespace {

std::atomic<int32_t> g_WorkerSlot{-1};

int32_t DoubleArgument(CThread* t) {
  g_WorkerSlot = g_RunnerThreadSlot;
  return int32_t(t->argument * 2);
}

Mutex* g_Shared = nullptr;
int64_t g_Counter = 0;

int32_t CountUnderLock(CThread* t) {
  for (uint32_t i = 0; i < t->argument; ++i) {
    g_Shared->Lock();
    g_Shared->Lock();  // re-entrant
    ++g_Counter;
    g_Shared->Unlock();
    g_Shared->Unlock();
  }
  return 0;
}

int32_t LockOnce(CThread*) {
  g_Shared->Lock();
  ++g_Counter;
  g_Shared->Unlock();
  return 7;
}

}  // namespace

TEST(Thread, RunsFunctionWithArgumentAndClearsSlot) {
  g_RunnerThreadSlot = 1;  // the main thread's value
  CThread t;
  ASSERT_NE(t.termMutex, nullptr);
  ASSERT_TRUE(t.Start(DoubleArgument, 21, 1));
  t.WaitForExit();
  EXPECT_EQ(t.exitCode, 42);
  EXPECT_EQ(t.running.load(), 0);
  EXPECT_EQ(g_WorkerSlot.load(), 0);
  EXPECT_EQ(g_RunnerThreadSlot, 1);
  EXPECT_EQ(t.handle, nullptr);

  // Any priority value starts the thread; a finished thread can be started again.
  ASSERT_TRUE(t.Start(DoubleArgument, 5, 3));
  t.WaitForExit();
  EXPECT_EQ(t.exitCode, 10);
  g_RunnerThreadSlot = 0;
}

TEST(Thread, LockSerialisesWorkers) {
  Mutex lock("DsMutex");
  g_Shared = &lock;
  g_Counter = 0;
  CThread workers[4];
  for (CThread& w : workers) ASSERT_TRUE(w.Start(CountUnderLock, 20000, 1));
  for (CThread& w : workers) w.WaitForExit();
  EXPECT_EQ(g_Counter, 80000);
  g_Shared = nullptr;
}

TEST(Thread, ReentrantLockAndStartWhileRunning) {
  Mutex lock("TermMutex");
  g_Shared = &lock;
  g_Counter = 0;
  lock.Lock();
  lock.Lock();
  CThread t;
  ASSERT_TRUE(t.Start(LockOnce, 0, 0));  // blocks on the lock we hold
  EXPECT_FALSE(t.Start(LockOnce, 0, 0));  // still running: refused
  EXPECT_NE(t.lastError, 0u);
  EXPECT_EQ(t.running.load(), 1);
  lock.Unlock();
  EXPECT_EQ(t.running.load(), 1);  // one level still held
  lock.Unlock();
  t.WaitForExit();
  EXPECT_EQ(t.exitCode, 7);
  EXPECT_EQ(g_Counter, 1);
  g_Shared = nullptr;
}

TEST(Thread, AFailedStartLeavesNoThreadAndTheNextStartWorks) {
  CThread t;
  g_CThreadFailStarts = 1;
  EXPECT_FALSE(t.Start(DoubleArgument, 4, 1));
  EXPECT_NE(t.lastError, 0u);
  EXPECT_EQ(t.running.load(), 0);
  EXPECT_EQ(t.handle, nullptr);
  EXPECT_EQ(g_CThreadFailStarts.load(), 0);
  ASSERT_TRUE(t.Start(DoubleArgument, 4, 1));
  t.WaitForExit();
  EXPECT_EQ(t.exitCode, 8);
}

namespace {
std::atomic<int> g_WorkerNice{-100};

// The calling thread's nice value as the system keeps it (-20 runs first, 19 last); -100 when unreadable.
int ThreadNice() {
  errno = 0;
  int nice = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
  return errno != 0 ? -100 : nice;
}

int32_t RecordNice(CThread*) {
  g_WorkerNice = ThreadNice();
  return 1;
}
}  // namespace

// A thread takes its priority before its function runs: below normal is a higher nice value than the
// process's, normal and any other value the process's; time-critical is the lowest nice value the system allows
// (none lower for a process without the privilege: the thread then keeps the process's).
TEST(Thread, ItsPriorityIsAppliedToTheThread) {
  int normal = ThreadNice();
  ASSERT_LE(normal, 17);
  struct Case {
    int32_t priority;
    int want;
  } cases[] = {{0, normal + 2}, {1, normal}, {3, normal}, {-1, normal}};
  for (Case c : cases) {
    CThread t;
    g_WorkerNice = -100;
    ASSERT_TRUE(t.Start(RecordNice, 0, c.priority));
    t.WaitForExit();
    EXPECT_EQ(g_WorkerNice.load(), c.want) << c.priority;
  }
  CThread critical;
  ASSERT_TRUE(critical.Start(RecordNice, 0, 2));
  critical.WaitForExit();
  EXPECT_EQ(critical.exitCode, 1);
  EXPECT_TRUE(g_WorkerNice.load() == -20 || g_WorkerNice.load() == normal) << g_WorkerNice.load();
}

// Without the privilege (an ordinary user), a time-critical thread is refused its priority quietly and runs.
TEST(ThreadDeathTest, ARefusedPriorityLeavesTheThreadRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (::getuid() == 0 && ::setuid(65534) != 0) std::_Exit(3);
        int normal = ThreadNice();
        CThread t;
        bool started = t.Start(RecordNice, 0, 2);
        t.WaitForExit();
        std::_Exit(started && t.exitCode == 1 && g_WorkerNice.load() == normal ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
