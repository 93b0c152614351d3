// Tests of the wait plan, the message pumping of the frame wait (no timing asserted) and the clock it reads.
#include <gtest/gtest.h>

#include "runner/core/Platform/Timer.h"
#include "runner/core/Code/Random.h"
#include "platform/sys/Clock.h"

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
      {16600, -5, 16600, 16},       // a negative margin counts as 0: never sleeps past the target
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
  g_CoreServices.processMessages = CountPump;
  g_Pumped = 0;
  Timing_Wait(0);
  Timing_Wait(-100);
  EXPECT_EQ(g_Pumped, 0);

  int64_t before = TimeNowMicros();
  Timing_Sleep(300);
  int64_t after = TimeNowMicros();
  EXPECT_GE(g_Pumped, 1);
  EXPECT_GE(after - before, 300);
  g_CoreServices.processMessages = nullptr;
}

// The core's clock is the platform clock: on the virtual clock of the test switches the timer,
// the timing source and the wait all follow it, and a wait takes exactly its (capped) time.
TEST(Timer, FollowsTheVirtualClock) {
  zb::sys::SetVirtualClock(true, 0);
  Timer_Init();
  EXPECT_EQ(TimeNowMicros(), 0);
  zb::sys::AdvanceVirtualClock(16666);
  EXPECT_EQ(TimeNowMicros(), 16666);

  g_CoreServices.processMessages = CountPump;
  g_Pumped = 0;
  Timing_Wait(5000000);
  EXPECT_EQ(TimeNowMicros(), 16666 + 3000000);
  EXPECT_EQ(g_Pumped, 0);
  g_CoreServices.processMessages = nullptr;

  TimingSource source;
  source.Reset();
  source.Update();
  zb::sys::AdvanceVirtualClock(20000);
  source.Update();
  EXPECT_EQ(source.lastDelta, 20000);
  EXPECT_DOUBLE_EQ(source.GetFPS(), 50.0);

  zb::sys::SetVirtualClock(false);
  EXPECT_GE(TimeNowMicros(), 0);  // back on the real clock, counted afresh
}
