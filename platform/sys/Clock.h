// Monotonic microsecond clock and the calendar, with a virtual mode for deterministic runs.
#pragma once

#include <cstdint>

namespace zb::sys {

// Microseconds of the monotonic clock since the program started (or of the virtual clock when it is on).
int64_t ClockNowUs();

// Virtual clock: time moves only through SleepUs and AdvanceVirtualClock.
void SetVirtualClock(bool on, int64_t startUs = 0);
bool IsVirtualClock();
void AdvanceVirtualClock(int64_t us);

// Sleeps (or advances the virtual clock by) the given microseconds; <= 0 returns at once.
void SleepUs(int64_t us);

// The calendar date of virtual time 0: 2000-01-01 00:00:00 (UTC), a Saturday.
constexpr int64_t kVirtualCalendarStart = 946684800;

// Seconds since 1970; on the virtual clock, kVirtualCalendarStart plus the virtual seconds.
int64_t CalendarSeconds();

// The broken-down current time: local time of the real clock, or the virtual clock's
// date counted from kVirtualCalendarStart (no time zone, so runs agree everywhere).
struct CalendarTime {
  int year = 1970;
  int month = 1;     // 1 to 12
  int day = 1;       // 1 to 31
  int weekday = 4;   // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
};
CalendarTime CalendarNow();

}  // namespace zb::sys
