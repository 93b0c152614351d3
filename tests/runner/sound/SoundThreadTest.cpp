// SoundThread: a body still running when its thread object is destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "runner/sound/SoundThread.h"

namespace {

// The body reads its own captured data after the object's destruction has begun: the destructor must
// wait for it before the body (and what it captured) is freed.
TEST(SoundThreadTest, DestroyedWhileRunningWaitsForItsBody) {
  std::atomic<bool> started{false};
  std::atomic<int> seen{0};
  {
    SoundThread thread;
    std::vector<int> data(1000, 7);
    ASSERT_TRUE(thread.Run(
        [data, &started, &seen] {
          started = true;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          int sum = 0;
          for (int v : data) sum += v;
          seen = sum;
        },
        1));
    while (!started) std::this_thread::yield();
  }
  EXPECT_EQ(seen.load(), 7000);
}

}  // namespace
