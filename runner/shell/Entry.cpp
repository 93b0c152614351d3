// Process entry of the runner: joins the shell to the execution core.
#include "platform/sys/StackTrace.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Console.h"
#include "runner/shell/Console.h"
#include "runner/shell/ErrorReport.h"
#ifdef ZB_SHELL_HAS_GAME
#include "runner/shell/Game/Game_Run.h"
#endif
#include "runner/shell/Runner.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The core's debug console writes through the shell's.
struct ShellDebugConsole : tagIConsole {
  void Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
    char buf[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    DebugConsole("%s", buf);
  }
};
ShellDebugConsole g_shellDebugConsole;

char* CaptureNativeTrace() {
  std::string text;
  for (const auto& name : zb::sys::CaptureStackNames(2, 32)) text += name + "\n";
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

#ifdef ZB_EMBEDDED_GAME_DATA
void Game_UseEmbeddedData();
#endif

int main(int argc, char** argv) {
  g_ShowErrorTrace = Shell_ErrorTraceHook;
  g_DebugConsole = &g_shellDebugConsole;
  g_CaptureNativeTrace = CaptureNativeTrace;
#ifdef ZB_EMBEDDED_GAME_DATA
  Game_UseEmbeddedData();
#endif
#ifdef ZB_SHELL_HAS_GAME
  Game_InstallRunner();
#endif
  return Shell_Main(argc, argv);
}
