// Monotonic microsecond clock, with a virtual mode for deterministic runs.
#pragma once

#include <cstdint>

namespace zb::sys {

// Microseconds of the monotonic clock (or of the virtual clock when it is on).
int64_t ClockNowUs();

// Virtual clock: time moves only through SleepUs and AdvanceVirtualClock.
void SetVirtualClock(bool on, int64_t startUs = 0);
bool IsVirtualClock();
void AdvanceVirtualClock(int64_t us);

// Sleeps (or advances the virtual clock by) the given microseconds; <= 0 returns at once.
void SleepUs(int64_t us);

// Seconds since 1970.
int64_t CalendarSeconds();

}  // namespace zb::sys
