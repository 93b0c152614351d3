// Tests of frame pacing and frame counting on the virtual clock.
#include "runner/shell/FrameTiming.h"
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

namespace {
// Checks the frame pacing arithmetic and the frames-per-second count without real waiting, on a
// virtual clock that starts at 5,000,000 microseconds. A frame is Timing_BeginFrame, which works
// out the wait, then Timing_AfterWait, by whose end the clock has moved on by that wait; a test
// advances the clock itself to stand for the work of a step.
struct TimingFixture : ::testing::Test {
  void SetUp() override { zb::sys::SetVirtualClock(true, 5000000); }
  void TearDown() override { zb::sys::SetVirtualClock(false); }
};
}  // namespace

TEST_F(TimingFixture, WaitTable) {
  struct Case { int32_t target; int64_t elapsed; bool v2; int64_t wait; };
  // The wait is the frame's share of a second less the time already used: 1,000,000 / 30 = 33,333,
  // less 5,000, gives 28,333. An overrun gives 0, a target of 0 waits a whole second, and the v2
  // flag turns the wait off.
  const Case cases[] = {
      {30, 5000, false, 28333}, {60, 0, false, 16666}, {60, 20000, false, 0},
      {1, 0, false, 1000000},   {60, 1000, true, 0},     {0, 0, false, 1000000},
  };
  for (const auto& c : cases) EXPECT_EQ(Timing_ComputeWait(c.target, c.elapsed, c.v2), c.wait) << c.target;
  int32_t speed = 0;
  EXPECT_EQ(Timing_Target(&speed, false, 0), 1);
  EXPECT_EQ(speed, 1);  // corrected in the room
  EXPECT_EQ(Timing_Target(nullptr, false, 0), 60);
  speed = 30;
  // The fractional rate is cut, not rounded, and the room speed of 30 is ignored when the flag is
  // true.
  EXPECT_EQ(Timing_Target(&speed, true, 50.7), 50);
  EXPECT_EQ(Timing_Target(&speed, true, 0.5), 0);  // waits the whole second
  EXPECT_EQ(Timing_Target(&speed, true, 1e12), INT32_MAX);
}

TEST_F(TimingFixture, FramesArePacedAtTheRoomSpeed) {
  FrameTiming t;
  Timing_EnterMainLoop(t);
  int32_t speed = 30;
  Timing_BeginFrame(t, &speed);
  Timing_AfterWait(t);
  int64_t end1 = zb::sys::ClockNowUs();
  zb::sys::AdvanceVirtualClock(5000);  // a step of 5 ms
  Timing_BeginFrame(t, &speed);
  EXPECT_EQ(t.wait, 28333);
  Timing_AfterWait(t);
  // The 5,000 of work and the 28,333 of wait add up to one full frame at 30 per second.
  EXPECT_EQ(zb::sys::ClockNowUs() - end1, 33333);
  zb::sys::AdvanceVirtualClock(50000);  // a step longer than the budget
  Timing_BeginFrame(t, &speed);
  EXPECT_EQ(t.wait, 0);
  Timing_AfterWait(t);
  t.alternateSync = true;
  Timing_BeginFrame(t, &speed);
  EXPECT_EQ(t.wait, 0);  // the end of the frame paces instead
  int64_t before = zb::sys::ClockNowUs();
  Timing_AfterWait(t);
  EXPECT_EQ(zb::sys::ClockNowUs(), before);
}

TEST_F(TimingFixture, FpsChangesOnWholeSeconds) {
  FrameTiming t;
  zb::sys::SetVirtualClock(true, 5000000);
  Timing_EnterMainLoop(t);
  int32_t speed = 60;
  int frames = 0;
  while (zb::sys::ClockNowUs() < 5990000) {
    Timing_BeginFrame(t, &speed);
    Timing_AfterWait(t);
    ++frames;
  }
  // Sixty waits of 16,666 end at 5,999,960, still 40 microseconds short of the second, so no count
  // has been published yet.
  EXPECT_EQ(t.measuredFps, 0);
  while (zb::sys::ClockNowUs() < 7000000) {
    Timing_BeginFrame(t, &speed);
    Timing_AfterWait(t);
  }
  EXPECT_EQ(frames, 60);
  EXPECT_EQ(t.measuredFps, 60);
}

TEST_F(TimingFixture, ClockGoingBackwardsNeverGivesNegativeElapsed) {
  FrameTiming t;
  t.lastFrameEnd = 9000000;
  t.secondStart = 9000000;
  int32_t speed = 60;
  Timing_BeginFrame(t, &speed);
  EXPECT_EQ(t.elapsed, 0);
  // The stored time lay four seconds ahead of the clock; it is pulled back to now so that the next
  // frame measures from a sensible point.
  EXPECT_EQ(t.lastFrameEnd, 5000000);
}
