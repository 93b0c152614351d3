// Process entry of the runner: joins the shell to the execution core.
#include "platform/sys/StackTrace.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/shell/ErrorReport.h"
#ifdef ZB_SHELL_HAS_GAME
#include "runner/shell/Game/Game_Run.h"
#endif
#include "runner/shell/Runner.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Starts the runner: main gives the execution core its two error hooks, binds the embedded data
// and the game glue where they are compiled in, and then hands control to Shell_Main, whose result
// becomes the exit code.
char* CaptureNativeTrace() {
  std::string text;
  for (const auto& name : zb::sys::CaptureStackNames(2, 32)) text += name + "\n";
  // The caller gets a malloc buffer to keep, or null when allocation fails.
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
  g_CaptureNativeTrace = CaptureNativeTrace;
#ifdef ZB_EMBEDDED_GAME_DATA
  Game_UseEmbeddedData();
#endif
#ifdef ZB_SHELL_HAS_GAME
  Game_InstallRunner();
#endif
  return Shell_Main(argc, argv);
}
