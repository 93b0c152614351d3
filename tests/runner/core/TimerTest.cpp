// Tests of the wait plan and the message pumping of the frame wait (no timing asserted).
#include <gtest/gtest.h>

#include "runner/core/Platform/Timer.h"

TEST(Timer, WaitPlan) {
  struct Case { int64_t in; int32_t margin; int64_t micros; int64_t sleepMs; };
  const Case cases[] = {
      {0, 10, 0, 0},
      {-5, 10, 0, 0},
      {5000000, 10, 3000000, 2990},  // capped at 3 seconds
      {3000000, 10, 3000000, 2990},
      {8000, 10, 8000, 0},           // ms = -2: busy the whole time
      {16600, 10, 16600, 6},         // sleeps 6 ms, then busy
      {10999, 10, 10999, 0},
      {11000, 10, 11000, 1},
      {16600, 0, 16600, 16},
  };
  for (const Case& c : cases) {
    TimingWaitPlan p = Timing_PlanWait(c.in, c.margin);
    EXPECT_EQ(p.micros, c.micros) << c.in;
    EXPECT_EQ(p.sleepMs, c.sleepMs) << c.in;
  }
}

namespace {
int g_Pumped = 0;
void CountPump() { ++g_Pumped; }
}  // namespace

TEST(Timer, WaitPumpsMessagesUntilTarget) {
  g_ProcessMessages = CountPump;
  g_Pumped = 0;
  Timing_Wait(0);
  Timing_Wait(-100);
  EXPECT_EQ(g_Pumped, 0);

  int64_t before = TimeNowMicros();
  Timing_Sleep(300);
  int64_t after = TimeNowMicros();
  EXPECT_GE(g_Pumped, 1);
  EXPECT_GE(after - before, 300);
  g_ProcessMessages = nullptr;
}
