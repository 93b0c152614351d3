// Process entry of the runner.
#include "runner/core/Code/Code_Error.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/Runner.h"

int main(int argc, char** argv) {
  g_ShowErrorTrace = Shell_ErrorTraceHook;
  return Shell_Main(argc, argv);
}
