// Debug console output and the microsecond clock shared by the sound code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Writes one formatted message to the debug console (or the sink a test installed).
void Sound_Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Replaces the console sink; an empty function restores stderr.
void Sound_SetLogSink(std::function<void(const std::string&)> sink);

// Monotonic time in microseconds; tests may put a controlled clock in its place.
int64_t Sound_TimeNowMicros();
void Sound_SetClock(std::function<int64_t()> clock);
