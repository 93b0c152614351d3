// Console lines and error reports of the renderer.
#include "runner/graphics_api/GraphicsLog.h"

#include "runner/graphics_api/Graphics_DisplayM.h"

#include <cstdio>
#include <string>

namespace {

// Formats printf-style messages and hands them to the window layer's hooks. Without a log hook,
// Output lines go to stderr and Debug lines are dropped.
void Emit(GRConsole console, const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return;
    // One more than the length, for the terminating zero that vsnprintf writes.
    std::string text(size_t(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(n));
    if (g_GRWindow.log) g_GRWindow.log(console, text.c_str());
    else if (console == GRConsole::Output) std::fputs(text.c_str(), stderr);
}

} // namespace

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

void GR_ShowErrorTrace(const char* text) {
    if (g_GRWindow.errorTrace) g_GRWindow.errorTrace(text);
    else std::fprintf(stderr, "%s\n", text);
}
