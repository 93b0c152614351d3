// Runtime error reporting of the execution core.
#pragma once

#include <cstdarg>
#include "runner/core/Code/Core_Services.h"

struct VMExec;

// Set when a runtime error was raised and not shown.
extern bool g_ErrorFlag;
// The text of the last runtime error (set by the reports, emptied when code starts to run); never null.
const char* Code_PendingError();
void Code_SetPendingError(const char* text);
// While set, errors only set g_ErrorFlag (debugger evaluations).
extern bool g_ErrorsIgnored;
// Set while this game was started from another game file.
extern bool g_GameSwitchFlag;

// Reports a runtime error of the runner or generated code; fatal (exit 1)
// unless errors are ignored, a game switch is active, or a test hook is set.
void ShowRuntimeError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ShowRuntimeErrorV(const char* format, va_list args);

// Reports an error of a bytecode instruction; fatal (exit -1) under the same rules.
void VM_Error(VMExec* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The call-stack text of new script-model error objects (empty).
const char* VM_CallStackText();

// The default report text: the message, then one "called from" line per frame.
void ErrorTrace_Format(const char* text, struct TErrStreamConsole* console);


