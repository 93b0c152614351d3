// Steady microsecond clock and the sleep-then-spin frame wait.
#include "runner/core/Platform/Timer.h"

#include <chrono>
#include <thread>

int32_t g_SleepMargin = 10;
ProcessMessagesFn g_ProcessMessages = nullptr;

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_TimerBase = Clock::now();

}  // namespace

void Timer_Init() { g_TimerBase = Clock::now(); }

int64_t TimeNowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - g_TimerBase).count();
}

TimingWaitPlan Timing_PlanWait(int64_t micros, int32_t sleepMarginMs) {
  if (micros <= 0) return {0, 0};
  if (micros >= 3000000) micros = 3000000;
  int64_t ms = (micros - int64_t(sleepMarginMs) * 1000) / 1000;
  return {micros, ms > 0 ? ms : 0};
}

void Timing_Wait(int64_t micros) {
  TimingWaitPlan plan = Timing_PlanWait(micros, g_SleepMargin);
  if (plan.micros <= 0) return;
  const int64_t start = TimeNowMicros();
  const int64_t target = start + plan.micros;
  if (plan.sleepMs > 0) std::this_thread::sleep_until(Clock::now() + std::chrono::milliseconds(plan.sleepMs));
  int64_t now;
  do {
    if (g_ProcessMessages) g_ProcessMessages();
    now = TimeNowMicros();
  } while (start <= now && now < target);
}

void Timing_Sleep(int64_t micros) { Timing_Wait(micros); }
