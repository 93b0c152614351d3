// Console interface for debug and error text, the no-op console and the runner's debug console.
#pragma once

#include <cstdarg>
#include <cstdint>

struct tagIConsole {
  virtual ~tagIConsole() {}
  virtual bool Open(void*, void*) { return true; }
  virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

struct DummyConsole : tagIConsole {
  void Output(const char*, ...) override {}
};

// Writes to the standard error stream.
struct StderrConsole : tagIConsole {
  void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

// The runner's debug console (a standard-error console until the shell sets its own).
extern tagIConsole* g_DebugConsole;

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
