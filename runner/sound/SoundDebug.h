// Debug and loader console output and the microsecond clock shared by the sound code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Writes one formatted message to the debug console (the audio host's log).
void Sound_Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

struct tagIConsole;
// The release console of the audio loaders: a DummyConsole, so their start lines print nowhere.
extern tagIConsole* g_SoundReleaseConsole;
// Writes one formatted message to that console.
void Sound_ReleaseLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Time in microseconds: the audio host's clock, else the monotonic clock.
int64_t Sound_TimeNowMicros();
