// Runs the whole program in this process on a command line, as a new process would start it.
#pragma once

#include <string>
#include <vector>

#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/shell/CommandLine.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/Runner.h"

// Forgets what an earlier command line or run left in the shell's state.
inline void ForgetEarlierRun() {
  g_ErrorReport.abortFlag = false;
  g_CommandLine = CommandLine();
  g_IOState = IOState{};
  g_IOPending = IOPendingState{};
  g_Display = GRDisplay{};
}

// Returns the program's exit code; nothing is kept from an earlier command line or run.
inline int RunWholeProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  ForgetEarlierRun();
  return Shell_Main(int(argv.size()), argv.data());
}

// Starts the program on a command line without running it, so that a test can run its frames one by one
// (Shell_RunFrames) and close it (Shell_Close); false when it did not start.
inline bool OpenWholeProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  ForgetEarlierRun();
  return Shell_Open(int(argv.size()), argv.data());
}
