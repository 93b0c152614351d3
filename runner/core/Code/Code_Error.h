// Runtime error reporting of the execution core.
#pragma once

#include <cstdarg>

struct VMExec;

// Set when a runtime error was raised and not shown.
extern bool g_ErrorFlag;
// While set, errors only set g_ErrorFlag (debugger evaluations).
extern bool g_ErrorsIgnored;
// Set while this game was started from another game file.
extern bool g_GameSwitchFlag;

// Reports a runtime error of the runner or generated code; fatal (exit 1)
// unless errors are ignored, a game switch is active, or a test hook is set.
void ShowRuntimeError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ShowRuntimeErrorV(const char* format, va_list args);

// The shell's report (object event, call stack, dialog); the core's default
// logs "ERROR!!! :: %s" on stderr. The shell installs its own.
using ShowErrorTraceFn = void (*)(const char* text, int kind);
extern ShowErrorTraceFn g_ShowErrorTrace;

// Ends the game instead of the process when a game switch is active.
using GameEndFn = void (*)();
extern GameEndFn g_GameEndDirect;

// Test seam: when set, every runtime error text goes here and the reporter
// returns as if errors were set to continue.
using RuntimeErrorHookFn = void (*)(const char* text);
extern RuntimeErrorHookFn g_RuntimeErrorHook;
