// Frame pacing at the room speed, the wait routine and frames-per-second counting.
#pragma once

#include <cstdint>

struct FrameTiming {
  int64_t frameStart = 0;
  int64_t lastFrameEnd = 0;
  int64_t elapsed = 0;
  int64_t wait = 0;
  int32_t target = 60;
  int64_t secondStart = 0;
  int32_t frameCounter = 0;
  int32_t measuredFps = 0;
  int64_t calendarTime = 0;
  bool frameWaitEnabled = true;
  bool alternateSync = false;
};

extern FrameTiming g_FrameTiming;

// Resets the timing state before the first frame.
void Timing_EnterMainLoop(FrameTiming& t);
// Frame-rate target: the room speed (raised to 1 in place when below 1), 60 without
// a room (null); a fixed rate above 0 of the version-2 timing source wins.
int32_t Timing_Target(int32_t* roomSpeed, bool version2, double fixedRate);
// Microseconds to wait: max(0, 1e6 / target - elapsed) capped at one second (a target of 0 waits the
// second); 0 in the version-2 runtime without a fixed rate.
int64_t Timing_ComputeWait(int32_t target, int64_t elapsed, bool version2WithoutFixedRate);
// Steps 2 to 6 of a frame: take the frame start, choose the target, wait (through the
// runner's wait routine, Timing_Wait, with its SleepMargin and message pump).
// `profilerOverhead` (the profiler's bookkeeping in the last frame) does not count as frame time.
// The wait is the profiler's stage "RoomSpeedSync" and, given its hooks, the overlay's mark "TimingWait".
void Timing_BeginFrame(FrameTiming& t, int32_t* roomSpeed, bool version2 = false, double fixedRate = 0,
                      int64_t profilerOverhead = 0, void (*markBegin)(uint32_t, const char*) = nullptr,
                      void (*markEnd)() = nullptr);
// Step 8: the new last frame end and the frames-per-second window.
void Timing_AfterWait(FrameTiming& t);
