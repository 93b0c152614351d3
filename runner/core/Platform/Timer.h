// The core's microsecond clock (read from the platform clock) and the one wait routine of the runner.
#pragma once

#include <cstdint>
#include "runner/core/Code/Core_Services.h"

// Milliseconds of a wait spent busy rather than asleep ("SleepMargin", -sleepmargin); below 0 counts as 0.
extern int32_t g_SleepMargin;

// Takes the clock's base: call it once the clock is chosen (real or virtual). Until then,
// and after a switch of clock, the count starts at the first reading.
void Timer_Init();
// Microseconds since Timer_Init on the platform clock (virtual under the test switches).
int64_t TimeNowMicros();

// Waits t microseconds (at most 3 seconds) keeping messages pumped: asleep until
// SleepMargin milliseconds before the end, then busy until the target. On the virtual
// clock the time is advanced at once. Every wait of the runner (the frame wait too) goes here.
void Timing_Wait(int64_t micros);
void Timing_Sleep(int64_t micros);

// How a wait of micros is split: the time waited (capped) and the sleep in milliseconds.
struct TimingWaitPlan {
  int64_t micros;    // 0: no wait at all
  int64_t sleepMs;   // > 0: the coarse sleep
};
TimingWaitPlan Timing_PlanWait(int64_t micros, int32_t sleepMarginMs);
