// Consoles for debug, error and release text, the no-op console and the text-collecting console.
#include "runner/core/Code/Console.h"

#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/core/Platform/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Formats printf-style text and hands it to a console. The three free functions format first, then
// call whichever console the matching global pointer holds at that moment. A TConsole writes to
// its stream and also feeds the debugger's capture when that service is set, while
// TErrStreamConsole appends to a heap buffer it owns.
TConsole s_DebugConsole(ConsoleKind::Debug);
TConsole s_ErrorConsole(ConsoleKind::Error);
TConsole s_ReleaseConsole(ConsoleKind::Release);

std::string Format(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures, on a copy because a va_list cannot be read twice. "abc" measures
  // 3, so 4 bytes are made for the terminator and the string is then cut back to 3.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::string s(size_t(n) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), format, args);
  s.resize(size_t(n));
  return s;
}
}  // namespace

tagIConsole* g_DebugConsole = &s_DebugConsole;
tagIConsole* g_ErrorConsole = &s_ErrorConsole;
tagIConsole* g_ReleaseConsole = &s_ReleaseConsole;

std::string Console_JoinLineBreakPairs(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A pair is consumed whole, so LF CR LF becomes two breaks: the first two characters join and
    // the last LF stands alone. LF LF and a lone CR stay as they are.
    bool pair = i + 1 < text.size() && ((c == '\r' && text[i + 1] == '\n') || (c == '\n' && text[i + 1] == '\r'));
    out += pair ? '\n' : c;
    if (pair) ++i;
  }
  return out;
}

void TConsole::Output(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  if (g_Header.version2) text = Console_JoinLineBreakPairs(text);
  zb::sys::ConsoleWrite(kind, text);
  if (g_CoreServices.debugConsoleAppend) g_CoreServices.debugConsoleAppend(text.c_str());
}

// The finished text goes through "%s" so that percent signs in it are not taken as format
// directives again.
#define ZB_CONSOLE_BODY(console)            \
  va_list args;                             \
  va_start(args, format);                   \
  std::string text = Format(format, args);  \
  va_end(args);                             \
  (console)->Output("%s", text.c_str());

void DebugConsole(const char* format, ...) { ZB_CONSOLE_BODY(g_DebugConsole) }
void ErrorConsole(const char* format, ...) { ZB_CONSOLE_BODY(g_ErrorConsole) }
void ReleaseConsole(const char* format, ...) { ZB_CONSOLE_BODY(g_ReleaseConsole) }

void Console_Configure(const std::string& outputFile, const std::string& debugOutputFile, bool headless) {
  zb::sys::ConsoleConfigure(outputFile, debugOutputFile, headless);
}

static char s_FormatBuffer[16384];

TErrStreamConsole::TErrStreamConsole() : capacity(102400) {
  text = static_cast<char*>(MemoryManager_SystemAllocOrReport(size_t(capacity)));
  text[0] = 0;
}

TErrStreamConsole::~TErrStreamConsole() { std::free(text); }

void TErrStreamConsole::Output(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(s_FormatBuffer, sizeof s_FormatBuffer, format, args);
  va_end(args);
  if (n < 0) return;
  // The length is measured in the buffer because n is the untruncated length; one call adds at
  // most 16383 characters.
  size_t add = std::strlen(s_FormatBuffer);
  size_t have = std::strlen(text);
  // With 102000 characters held and 500 to add, 102400 <= 102502, so the capacity becomes 103925.
  if (size_t(capacity) <= have + add + 2) {
    capacity += int32_t(add) + 1 + 1024;
    text = static_cast<char*>(MemoryManager_SystemReallocOrReport(text, size_t(capacity)));
  }
  std::memcpy(text + have, s_FormatBuffer, add + 1);
}

void SpineErrorHook(const char* text) { g_DebugConsole->Output("Spine Error:%s\n", text); }
