// The calling thread's machine stack: the range the system reports holds the caller's frame, on the
// main thread and on a thread made with a stack of a given size.
#include <gtest/gtest.h>

#include <pthread.h>

#include "platform/sys/MachineStack.h"

namespace {

struct Seen {
  zb::sys::MachineStack stack;
  uintptr_t frame = 0;
};

void* Look(void* out) {
  auto* seen = static_cast<Seen*>(out);
  seen->stack = zb::sys::ThreadMachineStack();
  seen->frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return nullptr;
}

void ExpectHoldsFrame(const Seen& seen) {
  ASSERT_NE(seen.stack.low, 0u);
  EXPECT_GT(seen.frame, seen.stack.low);
  EXPECT_LT(seen.frame, seen.stack.low + seen.stack.size);
}

TEST(MachineStackTest, TheReportedRangeHoldsTheCallersFrame) {
  Seen main;
  Look(&main);
  ExpectHoldsFrame(main);

  constexpr size_t kSize = 256 * 1024;
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kSize), 0);
  Seen worker;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, Look, &worker), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  ExpectHoldsFrame(worker);
  // The thread's own stack, less at most its guard pages and the library's own data at the top.
  EXPECT_LE(worker.stack.size, kSize);
  EXPECT_GE(worker.stack.size, kSize / 2);
}

}  // namespace
