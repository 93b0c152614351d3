// The guard against running out of machine stack, on the threads code can run on: it stops a recursion
// before the end of the stack with room left for a report, and not long before it.
#include <gtest/gtest.h>

#include <pthread.h>

#include "platform/sys/MachineStack.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Platform/Thread.h"

namespace {

struct Descent {
  zb::sys::MachineStack stack;
  uintptr_t top = 0;     // frame address where the descent began
  uintptr_t stop = 0;    // frame address where the guard said no
  int32_t depth = 0;
};

// Descends with a kilobyte a level until the guard says the stack is short.
[[gnu::noinline]] int32_t Descend(int32_t depth, Descent* d) {
  volatile char pad[1024];
  pad[0] = char(depth);
  if (Code_MachineStackShort()) {
    d->stop = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return depth;
  }
  int32_t deepest = Descend(depth + 1, d);
  return deepest + (pad[0] == char(depth) ? 0 : 1);
}

void Run(Descent* d) {
  d->stack = zb::sys::ThreadMachineStack();
  d->top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  d->depth = Descend(0, d);
}

void* RunOnPthread(void* d) {
  Run(static_cast<Descent*>(d));
  return nullptr;
}

// Runs the descent on a thread whose stack has that size; false when the thread could not be made.
bool DescendOnThread(size_t size, Descent& d) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  bool made = pthread_attr_setstacksize(&attr, size) == 0 && pthread_create(&thread, &attr, RunOnPthread, &d) == 0;
  if (made) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return made;
}

// The guard stopped inside the stack, with at least `room` left below it, after using at least half of
// what lay between the start and that room.
void ExpectStoppedInTime(const Descent& d, size_t room) {
  ASSERT_NE(d.stack.low, 0u);
  ASSERT_NE(d.stop, 0u);
  EXPECT_GT(d.depth, 0);
  EXPECT_GE(d.stop, d.stack.low + room);
  EXPECT_GE(d.top - d.stop, (d.top - d.stack.low - room) / 2);
}

Descent* g_Worker = nullptr;
int32_t RunWorker(CThread*) {
  Run(g_Worker);
  return 0;
}

TEST(MachineStackGuardTest, TheMainThreadHasRoomAtTheStart) { EXPECT_FALSE(Code_MachineStackShort()); }

// The debugger's thread (a CThread) can run watch code while a dialog holds the main thread.
TEST(MachineStackGuardTest, AWorkerThreadStopsBeforeItsEnd) {
  Descent d;
  g_Worker = &d;
  CThread thread;
  ASSERT_TRUE(thread.Start(RunWorker, 0, 1));
  thread.WaitForExit();
  g_Worker = nullptr;
  ExpectStoppedInTime(d, 64 * 1024);
}

// A small stack keeps a share of itself free.
TEST(MachineStackGuardTest, ASmallStackStopsBeforeItsEnd) {
  constexpr size_t kSize = 512 * 1024;
  Descent d;
  ASSERT_TRUE(DescendOnThread(kSize, d));
  ExpectStoppedInTime(d, kSize / 8);
}

// A stack far larger than code needs (an unlimited stack reports all the address space below it) is used
// only to 64 MiB below its top: a recursion ends there, not when memory runs out.
TEST(MachineStackGuardTest, AHugeStackStopsWithinTheGuardsReach) {
  constexpr size_t kSize = size_t(160) << 20;
  constexpr size_t kReach = size_t(64) << 20;
  Descent d;
  ASSERT_TRUE(DescendOnThread(kSize, d));
  ASSERT_NE(d.stop, 0u);
  uintptr_t top = d.stack.low + d.stack.size;
  EXPECT_LE(top - d.stop, kReach);
  EXPECT_GE(top - d.stop, kReach / 2);
}

}  // namespace
