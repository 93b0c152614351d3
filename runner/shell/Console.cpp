// Console output and its copies in the -output and -debugoutput files.
#include "runner/shell/Console.h"

#include <cstdarg>
#include <cstdio>

// Formats printf-style lines and sends them to the standard streams and the configured files. Each
// of the three console functions builds its text with Format and passes it to Emit, which offers
// it to the tap and then picks the targets by kind. The file names and the headless flag are
// shared state set by Console_Configure; until then both names are empty and no file is written.
ConsoleTapFn g_ConsoleTap = nullptr;

namespace {
std::string g_outputFile;
std::string g_debugOutputFile;
bool g_headless = false;

std::string Format(const char* format, va_list args) {
  // The measuring call uses up an argument list, so it works on a copy and leaves the original for
  // the real formatting.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  // One byte more than the text, as vsnprintf also writes a terminator; the resize below cuts it
  // off again.
  std::string s(size_t(n) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), format, args);
  s.resize(size_t(n));
  return s;
}

void AppendToFile(const std::string& file, const std::string& text) {
  if (file.empty()) return;
  // Opened and closed for each line, so earlier content is kept and the line has left the stdio
  // buffer on return.
  if (FILE* f = std::fopen(file.c_str(), "a+")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

void Emit(ConsoleKind kind, const std::string& text) {
  // Comes before the switch so that the tap also gets debug lines that are dropped below.
  if (g_ConsoleTap) g_ConsoleTap(kind, text);
  switch (kind) {
    case ConsoleKind::Debug:
      if (g_debugOutputFile.empty()) return;
      if (!g_headless) std::fputs(text.c_str(), stdout);
      break;
    case ConsoleKind::Error:
      std::fputs(text.c_str(), stderr);
      AppendToFile(g_debugOutputFile, text);
      break;
    case ConsoleKind::Release:
      if (!g_headless) std::fputs(text.c_str(), stdout);
      AppendToFile(g_outputFile, text);
      break;
  }
}
}  // namespace

void Console_Configure(const std::string& outputFile, const std::string& debugOutputFile, bool headless) {
  g_outputFile = outputFile;
  g_debugOutputFile = debugOutputFile;
  g_headless = headless;
}

// A macro because va_start must run in the variadic function itself; it relies on the last named
// parameter being called format.
#define ZB_CONSOLE_BODY(kind)             \
  va_list args;                           \
  va_start(args, format);                 \
  std::string text = Format(format, args); \
  va_end(args);                           \
  Emit(kind, text);

void DebugConsole(const char* format, ...) { ZB_CONSOLE_BODY(ConsoleKind::Debug) }
void ErrorConsole(const char* format, ...) { ZB_CONSOLE_BODY(ConsoleKind::Error) }
void ReleaseConsole(const char* format, ...) { ZB_CONSOLE_BODY(ConsoleKind::Release) }
