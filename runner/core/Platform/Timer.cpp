// The core's microsecond clock on the platform clock, and the sleep-then-spin wait.
#include "runner/core/Platform/Timer.h"

#include "platform/sys/Clock.h"

#include <atomic>

int32_t g_SleepMargin = 10;

namespace {
std::atomic<int64_t> g_TimerBase{0};
std::atomic<int> g_TimerClock{-1};  // 0 real, 1 virtual, -1 no base taken

int ClockKind() { return zb::sys::IsVirtualClock() ? 1 : 0; }
}  // namespace

void Timer_Init() {
  g_TimerBase.store(zb::sys::ClockNowUs());
  g_TimerClock.store(ClockKind());
}

int64_t TimeNowMicros() {
  // A base taken on the other clock says nothing about this one.
  if (g_TimerClock.load() != ClockKind()) Timer_Init();
  return zb::sys::ClockNowUs() - g_TimerBase.load();
}

TimingWaitPlan Timing_PlanWait(int64_t micros, int32_t sleepMarginMs) {
  if (micros <= 0) return {0, 0};
  if (micros >= 3000000) micros = 3000000;
  if (sleepMarginMs < 0) sleepMarginMs = 0;
  int64_t ms = (micros - int64_t(sleepMarginMs) * 1000) / 1000;
  return {micros, ms > 0 ? ms : 0};
}

void Timing_Wait(int64_t micros) {
  TimingWaitPlan plan = Timing_PlanWait(micros, g_SleepMargin);
  if (plan.micros <= 0) return;
  if (zb::sys::IsVirtualClock()) {
    zb::sys::AdvanceVirtualClock(plan.micros);
    return;
  }
  const int64_t start = TimeNowMicros();
  const int64_t target = start + plan.micros;
  if (plan.sleepMs > 0) zb::sys::SleepUs(plan.sleepMs * 1000);
  int64_t now;
  do {
    if (g_CoreServices.processMessages) g_CoreServices.processMessages();
    now = TimeNowMicros();
  } while (start <= now && now < target);
}

void Timing_Sleep(int64_t micros) { Timing_Wait(micros); }
