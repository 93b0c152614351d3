// Monotonic microsecond clock, sleeping and the calendar.
#include "platform/sys/Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace zb::sys {
namespace {
// Serves the time from one of two sources picked by a flag: the monotonic clock counted from
// program load, or a counter that moves only when code advances it. Sleeping and the calendar obey
// the same flag, so in virtual mode a sleep returns at once after moving the counter, and the date
// moves with it.
std::atomic<bool> g_virtual{false};
std::atomic<int64_t> g_virtualNow{0};

int64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Taken when the program is loaded: the real clock counts from here.
const int64_t g_start = MonotonicUs();

// Whole seconds of a microsecond count, rounded down (also below 0).
int64_t FloorSeconds(int64_t us) { return us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000); }
}  // namespace

int64_t ClockNowUs() {
  if (g_virtual.load(std::memory_order_relaxed)) return g_virtualNow.load(std::memory_order_relaxed);
  return MonotonicUs() - g_start;
}

void SetVirtualClock(bool on, int64_t startUs) {
  // Stored before the flag, so SleepUs and CalendarSeconds cannot see the mode on and still use
  // the count from before it.
  g_virtualNow.store(startUs);
  g_virtual.store(on);
}

bool IsVirtualClock() { return g_virtual.load(); }

void AdvanceVirtualClock(int64_t us) {
  if (us > 0) g_virtualNow.fetch_add(us);
}

void SleepUs(int64_t us) {
  if (us <= 0) return;
  if (g_virtual.load()) {
    AdvanceVirtualClock(us);
    return;
  }
  timespec req{time_t(us / 1000000), long((us % 1000000) * 1000)};
  // Receives the time left when a signal interrupts the sleep, so the retry waits only for the
  // remainder.
  timespec rem{};
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

int64_t CalendarSeconds() {
  // Rounding down matters for a negative count: -1 us is second -1, not 0.
  if (g_virtual.load()) return kVirtualCalendarStart + FloorSeconds(g_virtualNow.load());
  return int64_t(std::time(nullptr));
}

CalendarTime CalendarNow() {
  const bool virt = g_virtual.load();
  const time_t t = time_t(CalendarSeconds());
  std::tm tm{};
  bool ok = virt ? gmtime_r(&t, &tm) != nullptr : localtime_r(&t, &tm) != nullptr;
  CalendarTime out;
  if (!ok) return out;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.weekday = tm.tm_wday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  return out;
}

}  // namespace zb::sys
