// Monotonic microsecond clock and sleeping.
#include "platform/sys/Clock.h"

#include <atomic>
#include <ctime>
#include <cerrno>

namespace zb::sys {
namespace {
std::atomic<bool> g_virtual{false};
std::atomic<int64_t> g_virtualNow{0};
}  // namespace

int64_t ClockNowUs() {
  if (g_virtual.load(std::memory_order_relaxed)) return g_virtualNow.load(std::memory_order_relaxed);
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void SetVirtualClock(bool on, int64_t startUs) {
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
  timespec rem{};
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

int64_t CalendarSeconds() { return int64_t(std::time(nullptr)); }

}  // namespace zb::sys
