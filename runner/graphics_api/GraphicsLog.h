// Console and error-trace sinks of the renderer, filled in by the shell.
#pragma once

#include <cstdarg>

enum class GRConsole { Debug, Output };

using GRLogFn = void (*)(GRConsole console, const char* text);
using GRErrorTraceFn = void (*)(const char* text);

// Where console lines go (default: output console to stderr, debug console dropped).
void GR_SetLogHandler(GRLogFn fn);
// The shell's non-fatal error report (default: stderr).
void GR_SetErrorTraceHandler(GRErrorTraceFn fn);

void GR_LogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void GR_LogOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
void GR_ShowErrorTrace(const char* text);
