// Console interface for debug and error text, the no-op console and the runner's debug console.
#include "runner/core/Code/Console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static StderrConsole s_StderrConsole;
tagIConsole* g_DebugConsole = &s_StderrConsole;

void StderrConsole::Output(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

static char s_FormatBuffer[16384];

TErrStreamConsole::TErrStreamConsole() : capacity(102400) {
  text = static_cast<char*>(std::malloc(size_t(capacity)));
  if (!text) std::abort();
  text[0] = 0;
}

TErrStreamConsole::~TErrStreamConsole() { std::free(text); }

void TErrStreamConsole::Output(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(s_FormatBuffer, sizeof s_FormatBuffer, format, args);
  va_end(args);
  if (n < 0) return;
  size_t add = std::strlen(s_FormatBuffer);
  size_t have = std::strlen(text);
  if (size_t(capacity) <= have + add + 2) {
    capacity += int32_t(add) + 1 + 1024;
    text = static_cast<char*>(std::realloc(text, size_t(capacity)));
    if (!text) std::abort();
  }
  std::memcpy(text + have, s_FormatBuffer, add + 1);
}

void SpineErrorHook(const char* text) { g_DebugConsole->Output("Spine Error:%s\n", text); }
