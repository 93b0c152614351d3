// Debug console output and the microsecond clock shared by the sound code.
#include "runner/sound/SoundDebug.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
std::mutex g_logLock;
std::function<void(const std::string&)> g_sink;
std::mutex g_clockLock;
std::function<int64_t()> g_clock;
}  // namespace

void Sound_Log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        vsnprintf(buf.data(), buf.size(), fmt, ap);
        text.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(ap);
    std::lock_guard<std::mutex> g(g_logLock);
    if (g_sink) {
        g_sink(text);
    } else {
        fputs(text.c_str(), stderr);
    }
}

void Sound_SetLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> g(g_logLock);
    g_sink = std::move(sink);
}

int64_t Sound_TimeNowMicros() {
    {
        std::lock_guard<std::mutex> g(g_clockLock);
        if (g_clock) return g_clock();
    }
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void Sound_SetClock(std::function<int64_t()> clock) {
    std::lock_guard<std::mutex> g(g_clockLock);
    g_clock = std::move(clock);
}
