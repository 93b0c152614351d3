// Runtime error reporters of the execution core.
#include "runner/core/Code/Code_Error.h"

#include <cstdio>
#include <cstdlib>

bool g_ErrorFlag = false;
bool g_ErrorsIgnored = false;
bool g_GameSwitchFlag = false;
RuntimeErrorHookFn g_RuntimeErrorHook = nullptr;
GameEndFn g_GameEndDirect = nullptr;

static void DefaultShowErrorTrace(const char* text, int /*kind*/) {
  std::fprintf(stderr, "ERROR!!! :: %s\n", text);
  std::fflush(stderr);
}
ShowErrorTraceFn g_ShowErrorTrace = DefaultShowErrorTrace;

void ShowRuntimeErrorV(const char* format, va_list args) {
  if (g_ErrorsIgnored) {
    g_ErrorFlag = true;
    return;
  }
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  if (g_RuntimeErrorHook) {
    g_ErrorFlag = true;
    g_RuntimeErrorHook(text);
    return;
  }
  g_ShowErrorTrace(text, 1);
  if (g_GameSwitchFlag && g_GameEndDirect) {
    g_GameEndDirect();
    return;
  }
  std::exit(1);
}

void ShowRuntimeError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowRuntimeErrorV(format, args);
  va_end(args);
}
