// Debug and loader console output and the microsecond clock shared by the sound code.
#include "runner/sound/SoundDebug.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "runner/core/Code/Console.h"
#include "runner/sound/AudioHost.h"

namespace {
// Formats printf-style messages and sends them to the host's log, to stderr when the host has
// none, or to a separate release console, and reads the host or system clock. Both logging calls
// build the whole string before anything is written, so the lock is held only for the write
// itself.
std::mutex g_logLock;  // the mixer and streaming threads log too
DummyConsole g_soundQuietConsole;

std::string SoundDebug_FormatLine(const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    // Reading an argument list uses it up, so this measuring pass runs on the copy and leaves ap
    // for the real one.
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    vsnprintf(buf.data(), buf.size(), fmt, ap);
    return std::string(buf.data(), static_cast<size_t>(n));
}
}  // namespace

tagIConsole* g_SoundReleaseConsole = &g_soundQuietConsole;

void Sound_ReleaseLog(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = SoundDebug_FormatLine(fmt, ap);
    va_end(ap);
    g_SoundReleaseConsole->Output("%s", text.c_str());
}

void Sound_Log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = SoundDebug_FormatLine(fmt, ap);
    va_end(ap);
    const AudioHost& host = Audio_Host();
    std::lock_guard<std::mutex> g(g_logLock);
    if (host.log) {
        host.log(text);
    } else {
        fputs(text.c_str(), stderr);
    }
}

int64_t Sound_TimeNowMicros() {
    const AudioHost& host = Audio_Host();
    if (host.clock) return host.clock();
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
