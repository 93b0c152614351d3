// The shell's three consoles: debug (silent unless -debugoutput), error and release.
#pragma once

#include <string>

enum class ConsoleKind { Debug, Error, Release };

// -output and -debugoutput files (empty: none) and whether -headless keeps lines off stdout.
void Console_Configure(const std::string& outputFile, const std::string& debugOutputFile, bool headless);

void DebugConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ErrorConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReleaseConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Test seam: every console line is also handed here.
using ConsoleTapFn = void (*)(ConsoleKind kind, const std::string& text);
extern ConsoleTapFn g_ConsoleTap;
