// Runtime error reporters of the execution core.
#include "runner/core/Code/Code_Error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runner/core/Code/Console.h"
#include "runner/core/Code/StackTrace.h"

// Formats runtime errors and decides whether they are recorded, handed to a hook or shown as
// fatal. Both reporters first store the text as the pending error, then test g_ErrorsIgnored, then
// the hook, and reach Report last.
bool g_ErrorFlag = false;
bool g_ErrorsIgnored = false;
bool g_GameSwitchFlag = false;

namespace {
std::string s_PendingError;
}  // namespace

const char* Code_PendingError() { return s_PendingError.c_str(); }
void Code_SetPendingError(const char* text) { s_PendingError = text ? text : ""; }

void ErrorTrace_Format(const char* text, TErrStreamConsole* console) {
  console->Output("ERROR!!! :: %s\n", text);
  StackTrace_WriteCalledFrom(console);
}

void ErrorTrace_DefaultShow(const char* text, int /*kind*/) {
  TErrStreamConsole console;
  ErrorTrace_Format(text, &console);
  std::fputs(console.text, stderr);
  std::fflush(stderr);
}

// Shows the text and ends the game (game switch) or the process.
static void Report(const char* text, int exitCode) {
  g_CoreServices.showErrorTrace(text, 1);
  if (g_GameSwitchFlag && g_CoreServices.gameEnd) {
    g_CoreServices.gameEnd();
    // Returns after a game switch, so code that raised an error must be ready to continue.
    return;
  }
  std::exit(exitCode);
}

void ShowRuntimeErrorV(const char* format, va_list args) {
  char text[1024];
  // Longer messages are cut to 1023 characters and stay terminated.
  std::vsnprintf(text, sizeof text, format, args);
  s_PendingError = text;
  if (g_ErrorsIgnored) {
    g_ErrorFlag = true;
    return;
  }
  if (g_CoreServices.runtimeErrorHook) {
    g_ErrorFlag = true;
    g_CoreServices.runtimeErrorHook(text);
    return;
  }
  Report(text, 1);
}

void ShowRuntimeError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowRuntimeErrorV(format, args);
  va_end(args);
}

void VM_Error(VMExec* frame, const char* format, ...) {
  // Set before the paths divide, whereas ShowRuntimeErrorV leaves the flag alone when it goes on
  // to Report.
  g_ErrorFlag = true;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  s_PendingError = text;
  if (g_ErrorsIgnored) {
    // Execution is not stopped by a report here, so the frame is handed to the service, if both
    // exist.
    if (g_CoreServices.vmEndFrame && frame) g_CoreServices.vmEndFrame(frame);
    return;
  }
  if (g_CoreServices.runtimeErrorHook) {
    g_CoreServices.runtimeErrorHook(text);
    return;
  }
  Report(text, -1);
}

const char* VM_CallStackText() { return ""; }
