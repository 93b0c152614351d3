// Consoles for debug, error and release text: the console interface, the runner's three consoles,
// the no-op console and the text-collecting console of error reports.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/sys/ConsoleOut.h"

struct tagIConsole {
  virtual ~tagIConsole() {}
  virtual bool Open(void*, void*) { return true; }
  virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

struct DummyConsole : tagIConsole {
  void Output(const char*, ...) override {}
};

using zb::sys::ConsoleKind;

// A printing console: its lines go to the process's console streams as `kind` (where they
// print is set by Console_Configure).
struct TConsole : tagIConsole {
  ConsoleKind kind;
  constexpr explicit TConsole(ConsoleKind k) : kind(k) {}
  void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

// The text with each CR LF or LF CR pair made one line break, as the version-2 runtime's consoles write it.
std::string Console_JoinLineBreakPairs(const std::string& text);

// The runner's consoles: debug (silent unless -debugoutput, then in its file), error and release. Each may be
// replaced by another console (null is not allowed).
extern tagIConsole* g_DebugConsole;
extern tagIConsole* g_ErrorConsole;
extern tagIConsole* g_ReleaseConsole;

// One printf-style text through the console above.
void DebugConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ErrorConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReleaseConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the consoles print: the -output and -debugoutput files (empty: none) and whether
// -headless keeps lines off the standard output. The shell sets it after each parse.
void Console_Configure(const std::string& outputFile, const std::string& debugOutputFile, bool headless);

// Test seam: every line of a printing console is also handed here.
using ConsoleTapFn = zb::sys::ConsoleTapFn;
using zb::sys::g_ConsoleTap;

// The error console: a growable text that the error report writes the call stack into.
struct TErrStreamConsole : tagIConsole {
  int32_t capacity;
  char* text;
  TErrStreamConsole();
  ~TErrStreamConsole() override;
  TErrStreamConsole(const TErrStreamConsole&) = delete;
  TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;
  void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

// The skeleton library's error callback.
void SpineErrorHook(const char* text);
