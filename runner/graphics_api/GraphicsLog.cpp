// Console and error-trace sinks of the renderer.
#include "runner/graphics_api/GraphicsLog.h"

#include <cstdio>
#include <string>

namespace {

void DefaultLog(GRConsole console, const char* text) {
    if (console == GRConsole::Output) std::fputs(text, stderr);
}
void DefaultTrace(const char* text) { std::fprintf(stderr, "%s\n", text); }

GRLogFn g_Log = DefaultLog;
GRErrorTraceFn g_Trace = DefaultTrace;

void Emit(GRConsole console, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return;
    std::string text(size_t(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(n));
    g_Log(console, text.c_str());
}

} // namespace

void GR_SetLogHandler(GRLogFn fn) { g_Log = fn ? fn : DefaultLog; }
void GR_SetErrorTraceHandler(GRErrorTraceFn fn) { g_Trace = fn ? fn : DefaultTrace; }

void GR_LogDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(GRConsole::Debug, format, args);
    va_end(args);
}

void GR_LogOutput(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(GRConsole::Output, format, args);
    va_end(args);
}

void GR_ShowErrorTrace(const char* text) { g_Trace(text); }
