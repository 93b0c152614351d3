// Start-up of a pass: progress lines, loading, preparing and starting the game.
#include "runner/shell/StartUp.h"

#include "runner/shell/CommandLine.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Platform/Thread.h"
#include "runner/shell/FrameTiming.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/RunState.h"
#include "runner/shell/WindowInput.h"
#include "runner/shell/Shell_Services.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
// Takes a pass from its parsed command line to a game ready for its first frame. StartUp calls the
// hooks in a fixed order, with the window before graphics and graphics before input, then hands
// over to Run_Start, which seeds, loads and prepares the game. Run_StartGame raises g_RunningFlag,
// without which RunMainLoop runs no frames, and Run_EnterMainLoop sets up the timing. A step that
// fails returns false up the chain, and the later ones are not reached.
constexpr int kVersionMajor = 1, kVersionMinor = 0, kVersionBuild = 999, kVersionRevision = 32908;
}  // namespace

std::string Shell_Banner() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Tamsil Runner v%d.%d(%d)[r%d]", kVersionMajor, kVersionMinor, kVersionBuild,
                kVersionRevision);
  return buf;
}

void Shell_PrintBanner() {
  std::printf("\n***************************************\n*     %s    *\n***************************************\t \n",
              Shell_Banner().c_str());
  // Flushed at once so the banner is out even if a later start-up step ends the process.
  std::fflush(stdout);
}

void Run_EnterMainLoop() {
  Timing_EnterMainLoop(g_FrameTiming);
  ProcessMessages();
  DebugConsole("**********************************.\n");
  DebugConsole("Entering main loop.\n");
  DebugConsole("**********************************.\n");
  if (g_ShellServices.startUp.setLastStepTime) g_ShellServices.startUp.setLastStepTime();
}

void Run_StartGame(const CommandLine& cl) {
  const StartUpHooks& h = g_ShellServices.startUp;
  if (g_RunningFlag == 0) {
    // Raised before the hook, so code run while the first room starts already sees the game as
    // running.
    g_RunningFlag = 1;
    if (h.restartGame) h.restartGame();
  }
  g_RunningFlag = 1;
  if (h.setDebuggerPaused) h.setDebuggerPaused(false);
  Run_EnterMainLoop();
  // The profiler starts only when the debug hook is absent or returns false. Without a dump file
  // the count is passed as 0, whatever the switch says.
  if (!(h.debugFlag && h.debugFlag()) && h.profilerStart)
    h.profilerStart(cl.sw.profileDumpFile, cl.sw.profileDumpFile.empty() ? 0 : cl.sw.profileDumpCount);
  // Comes after the pause was cleared above, so this setting stands. While paused, MainLoop still
  // paces and RunMainLoop still pumps messages, but no step runs.
  if (h.debuggerWantsWait && h.debuggerWantsWait()) {
    if (h.setDebuggerPaused) h.setDebuggerPaused(true);
    ReleaseConsole("...Waiting for debugger to connect...\n");
  }
}

bool Run_Start(const CommandLine& cl) {
  const StartUpHooks& h = g_ShellServices.startUp;
  if (h.seedRandom) {
    h.seedRandom();
  } else {
    // Used only when no seeding hook is set. A given test seed makes the rand sequence repeatable;
    // otherwise the current time varies it.
    std::srand(cl.sw.testSeedGiven ? unsigned(cl.sw.testSeed) : unsigned(std::time(nullptr)));
  }
  // A missing load hook counts as a failure here, while a missing prepareGame below counts as
  // success.
  if (!h.loadGameData || !h.loadGameData()) {
    ErrorConsole("Failed to load the game\n");
    return false;
  }
  if (h.allocateGlobals) h.allocateGlobals();
  DebugConsole("PrepareGame()\n");
  if (h.prepareGame && !h.prepareGame()) return false;
  DebugConsole("Run_Start\n");
  Run_StartGame(cl);
  return true;
}

bool StartUp(const CommandLine& cl) {
  const StartUpHooks& h = g_ShellServices.startUp;
  DebugConsole("Create Error Form\n");
  if (h.createErrorForm) h.createErrorForm();
  if (h.pooledAllocation) h.pooledAllocation();
  Shell_PrintBanner();
  // The thread slot marks the main thread (worker threads clear theirs on entry).
  g_RunnerThreadSlot = 1;
  if (h.runnerLoadGame) h.runnerLoadGame(cl.gamePath);
  DebugConsole("Get Resolution\n");
  if (h.getHeaderInformation && !h.getHeaderInformation()) return false;
  DebugConsole("Create Window\n");
  // Without a window nothing could be seen or closed: say so instead of running unseen.
  if (h.createWindow && !h.createWindow() && !cl.sw.headless) {
    ErrorConsole("Cannot open the game's window (is there a display?). Run with -headless to play without one.\n");
    return false;
  }
  DebugConsole("Init Graphics\n");
  if (h.initGraphics && !h.initGraphics()) return false;
  DebugConsole("IO Init\n");
  // Recording, playback and their file come straight from the command-line switches.
  IO_Init(IORecordOptions{cl.sw.recordInput, cl.sw.playbackInput, cl.sw.inputFile});
  DebugConsole("Process Messages\n");
  ProcessMessages();
  DebugConsole("Splash!\n");
  if (!cl.sw.headless && h.showSplash) h.showSplash();
  DebugConsole("Start Frame\n");
  if (h.beginFrame) h.beginFrame();
  DebugConsole("Part Create Textures\n");
  if (h.partCreateTextures) h.partCreateTextures();
  DebugConsole("Debug Init Remote Interface\n");
  DebugConsole("VM Init\n");
  if (h.vmInit) h.vmInit();
  DebugConsole("Create Score Form\n");
  DebugConsole("Create Load Form\n");
  DebugConsole("Do The Work\n");
  return Run_Start(cl);
}
