// Frame pacing and frame counting.
#include "runner/shell/FrameTiming.h"

#include "platform/sys/Clock.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Platform/Timer.h"

// Paces frames to a target rate and counts them per second. Timing_EnterMainLoop sets the starting
// times; after that a frame runs Timing_BeginFrame, which waits out the time left, and then
// Timing_AfterWait, which stamps the moment the next frame is measured from.
FrameTiming g_FrameTiming;

void Timing_EnterMainLoop(FrameTiming& t) {
  int64_t now = zb::sys::ClockNowUs();
  t.lastFrameEnd = now;
  t.secondStart = now;
  t.measuredFps = 0;
  t.frameCounter = 0;
}

int32_t Timing_Target(int32_t* roomSpeed, bool version2, double fixedRate) {
  if (version2 && fixedRate > 0) return TimingSource::Whole(fixedRate);
  if (roomSpeed) {
    if (*roomSpeed < 1) *roomSpeed = 1;
    return *roomSpeed;
  }
  return 60;
}

int64_t Timing_ComputeWait(int32_t target, int64_t elapsed, bool version2WithoutFixedRate) {
  if (version2WithoutFixedRate) return 0;
  if (target <= 0) return 1000000;  // a fixed rate below one frame a second
  // At target 60 with 10000 microseconds elapsed, 16666.7 - 10000 leaves a wait of 6666.
  int64_t w = int64_t(1000000.0 / double(target) - double(elapsed));
  if (w < 0) w = 0;
  if (w > 1000000) w = 1000000;
  return w;
}

void Timing_BeginFrame(FrameTiming& t, int32_t* roomSpeed, bool version2, double fixedRate,
                       int64_t profilerOverhead, void (*markBegin)(uint32_t, const char*), void (*markEnd)()) {
  t.frameStart = zb::sys::ClockNowUs();
  // If the clock has stepped back, the frame counts as having taken no time.
  if (t.frameStart < t.lastFrameEnd) t.lastFrameEnd = t.frameStart;
  t.target = Timing_Target(roomSpeed, version2, fixedRate);
  t.calendarTime = zb::sys::CalendarSeconds();
  t.elapsed = t.frameStart - t.lastFrameEnd - profilerOverhead;
  if (t.elapsed < 0) t.elapsed = 0;
  t.wait = Timing_ComputeWait(t.target, t.elapsed, version2 && !(fixedRate > 0));
  if (t.frameWaitEnabled) {
    if (t.alternateSync) t.wait = 0;
    if (markBegin) markBegin(0xFF804040u, "TimingWait");
    {
      // The inner block ends the profiler stage before markEnd closes the overlay mark.
      ProfilerStageMark mark(Profiler::kStageRoomSpeedSync);
      Timing_Wait(t.wait);
    }
    if (markEnd) markEnd();
  }
}

void Timing_AfterWait(FrameTiming& t) {
  int64_t now = zb::sys::ClockNowUs();
  t.lastFrameEnd = now;
  if (now < t.secondStart) t.secondStart = now;
  // Compares whole clock seconds, so going from 1.9 to 2.0 seconds closes the window; the current
  // frame is the first of the new count.
  if (now / 1000000 > t.secondStart / 1000000) {
    t.measuredFps = t.frameCounter;
    t.frameCounter = 0;
    t.secondStart = now;
  }
  ++t.frameCounter;
}
