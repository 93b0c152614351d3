// The process's console streams: debug, error and release lines, their copies in files, and a test tap.
#pragma once

#include <string>

namespace zb::sys {

enum class ConsoleKind { Debug, Error, Release };

// -output and -debugoutput files (empty: none) and whether -headless keeps lines off stdout.
void ConsoleConfigure(const std::string& outputFile, const std::string& debugOutputFile, bool headless);

// Writes a text of one console. Debug text prints only once a debug-output file is set: it is
// appended to that file, and goes to stdout unless headless; error text goes to stderr and is
// appended to the debug-output file; release text goes to stdout (unless headless) and is
// appended to the output file.
void ConsoleWrite(ConsoleKind kind, const std::string& text);

// Test seam: every console text is also handed here.
using ConsoleTapFn = void (*)(ConsoleKind kind, const std::string& text);
extern ConsoleTapFn g_ConsoleTap;

}  // namespace zb::sys
